// The editor through the image backend: a full paint of the panel with warm caches, and a timer
// tick with nothing to animate.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/editor_timer.h"
#include "editor/panel.h"
#include "host/editor_link.h"
#include "host/plugin_instance.h"

namespace {

struct PaintedInstance {
  PluginInstance* instance = createInstance(nullptr);
  SharedPaint* shared = acquireSharedPaint();
  KnobBodyCache knobBodies;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kCanvasWidth * kCanvasHeight);

  PaintedInstance() { linkEditor(*instance); }
  ~PaintedInstance() {
    knobBodies.bodies.clear();
    releaseSharedPaint();
    destroyInstance(instance);
  }
  void paint() {
    Bitmap target(kCanvasWidth, kCanvasHeight, 4 * kCanvasWidth, pixels.data());
    Graphics graphics(target);
    paintEditor(graphics, instance->editor, *shared, knobBodies, nullptr, nullptr);
  }
};

void BM_EditorFullPaint(benchmark::State& state) {
  PaintedInstance painted;
  painted.paint();  // fills the caches, as the first paint of an open editor does
  for (auto _ : state) {
    painted.paint();
    benchmark::DoNotOptimize(painted.pixels.data());
  }
}
BENCHMARK(BM_EditorFullPaint)->Unit(benchmark::kMillisecond);

void BM_EditorIdleTick(benchmark::State& state) {
  PaintedInstance painted;
  TickRects rects;
  std::uint64_t now = 0;
  for (int i = 0; i < 8; ++i) editorTick(painted.instance->editor, now += 16, rects);
  for (auto _ : state) {
    editorTick(painted.instance->editor, now += 16, rects);
    benchmark::DoNotOptimize(rects.count);
  }
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
