#include "host/pad_chop.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "engine/pad_install.h"
#include "host/pad_voice_presets.h"
#include "host/plugin_instance.h"
#include "samples/chop.h"

namespace {

constexpr float kChopVelocity = 0.92f;

// The plan, copied from the source pad while no other writer can replace it.
bool planFromPad(Engine& engine, int pad, ChopPlan& plan) {
  std::lock_guard<std::mutex> lock(engine.sampleMutex);
  return planChop(engine.pads[pad].sample, plan);
}

void keepParametersAndBar(const PluginInstance& instance, ChopUndo& undo) {
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    for (int pad = 0; pad < kPadCount; ++pad) undo.padParameters[kind][pad] = instance.params[padParameterIndex(kind, pad)];
  undo.pattern = instance.engine.sequencer.currentPattern;
  const Pattern& pattern = instance.engine.patterns[undo.pattern];
  for (int lane = 0; lane < kLaneCount; ++lane) undo.bars[lane] = pattern.lanes[lane].bars[0];
}

// Bar 0 of every lane: lane J has one hit, on step J (velocity 0.92, full gate, nothing else set);
// its other steps are switched off and keep their values.
void writeChopBar(Pattern& pattern) {
  for (int lane = 0; lane < kLaneCount; ++lane) {
    Bar& bar = writableBar(pattern.lanes[lane], 0);
    for (int step = 0; step < kStepCount; ++step) {
      StepCell& cell = bar.steps[step];
      if (step != lane) {
        cell.velocity = 0.0f;
        continue;
      }
      cell = StepCell{};
      cell.velocity = kChopVelocity;
      cell.gate = 1.0f;
    }
  }
}

}  // namespace

bool chopToPads(PluginInstance& instance, int pad) {
  Engine& engine = instance.engine;
  const int source = pad < 0 || pad >= kPadCount ? 0 : pad;
  std::unique_ptr<ChopPlan> plan;
  std::unique_ptr<ChopUndo> undo;
  try {
    plan = std::make_unique<ChopPlan>();
    undo = std::make_unique<ChopUndo>();
    if (!planFromPad(engine, source, *plan)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  keepParametersAndBar(instance, *undo);
  for (int target = 0; target < kPadCount; ++target) {
    // A busy pad keeps its sound; the others and the pattern are still written.
    if (!installLoadedSample(engine, target, plan->sounds[target])) continue;
    undo->sounds[target] = std::move(plan->sounds[target]);
    undo->replaced[target] = true;
    applyChopVoice(instance, target, plan->sliceSeconds[target]);
  }
  writeChopBar(engine.patterns[undo->pattern]);
  instance.chopUndo = std::move(undo);
  return true;
}

bool undoChop(PluginInstance& instance) {
  std::unique_ptr<ChopUndo> undo = std::move(instance.chopUndo);
  if (!undo) return false;
  Engine& engine = instance.engine;
  for (int pad = 0; pad < kPadCount; ++pad)
    if (undo->replaced[pad]) installLoadedSample(engine, pad, undo->sounds[pad]);
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    for (int pad = 0; pad < kPadCount; ++pad)
      applyParameter(instance, padParameterIndex(kind, pad), undo->padParameters[kind][pad], true);
  Pattern& pattern = engine.patterns[undo->pattern];
  for (int lane = 0; lane < kLaneCount; ++lane) writableBar(pattern.lanes[lane], 0) = undo->bars[lane];
  return true;
}
