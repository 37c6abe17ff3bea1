// A whole instance painted into a 1280 x 860 picture through the image backend.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/panel.h"
#include "host/editor_link.h"
#include "instance_fixture.h"
#include "png_writer.h"

// Paints the editor of a real instance into memory and lets a test ask about single pixels or the
// amount of ink in a box. Each test starts with a linked instance and the shared paint; it changes
// the editor or engine state, calls paint, then reads pixels. freshInstance swaps the instance
// alone, while the shared paint, the knob cache and the pixels carry on.
class EditorCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    freshInstance();
    shared = acquireSharedPaint();
    ASSERT_NE(shared, nullptr);
  }
  void freshInstance() {
    instance.reset(createInstance(nullptr));
    ASSERT_TRUE(instance);
    linkEditor(*instance);
  }
  void TearDown() override {
    // Emptied before the shared paint is released, since the cache is a member and would otherwise
    // outlive it.
    knobBodies.bodies.clear();
    releaseSharedPaint();
  }

  EditorState& editor() { return instance->editor; }
  Engine& engine() { return instance->engine; }

  void paint(const Region* clip = nullptr) {
    // The bitmap draws straight into pixels, with a stride given in bytes. Nothing is cleared
    // first, so a clipped paint leaves the earlier content around its region.
    Bitmap target(kCanvasWidth, kCanvasHeight, 4 * kCanvasWidth, pixels.data());
    Graphics graphics(target);
    paintEditor(graphics, instance->editor, *shared, knobBodies, clip, nullptr);
  }

  // 0xRRGGBB of a canvas pixel.
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kCanvasWidth + x)] & 0xFFFFFF; }

  // Pixels in a box that differ from the box's most common colour by more than `tolerance`.
  int inkIn(int left, int top, int width, int height, int tolerance = 40) const;

  // Into the build tree, for looking at.
  void save(const std::string& name) const {
    Picture picture{kCanvasWidth, kCanvasHeight, pixels};
    std::string error;
    EXPECT_TRUE(writePicture(picture, std::string(KORVEL_PICTURE_FOLDER) + "/" + name, error)) << error;
  }

  InstancePtr instance;
  SharedPaint* shared = nullptr;
  KnobBodyCache knobBodies;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kCanvasWidth * kCanvasHeight, 0);
};

// The largest difference of the three channels, not their sum, with the top byte ignored: 0x0A0D15
// against 0x0C0D11 differs by 2, 0 and 4, giving 4.
inline int channelDistance(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift : {16, 8, 0}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    largest = std::max(largest, d < 0 ? -d : d);
  }
  return largest;
}

// The box must not be empty and must lie on the canvas. Its most frequent colour counts as the
// background, so a flat box yields 0 whatever its colour, and faint antialiased edges within the
// tolerance are left out.
inline int EditorCanvas::inkIn(int left, int top, int width, int height, int tolerance) const {
  std::vector<std::pair<std::uint32_t, int>> counts;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      std::uint32_t colour = at(x, y);
      auto found = std::find_if(counts.begin(), counts.end(), [&](auto& entry) { return entry.first == colour; });
      if (found == counts.end()) counts.emplace_back(colour, 1);
      else ++found->second;
    }
  auto ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
  int ink = 0;
  for (auto& [colour, count] : counts)
    if (channelDistance(colour, ground->first) > tolerance) ink += count;
  return ink;
}
