// Parameter automation heard in rendered audio: pad volume, pan and a filter sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/voice/voice.h"
#include "host/parameters.h"
#include "instance_fixture.h"

namespace {

// In the default output mode pad 1 is also heard, unscaled by the master chain, on channels 2 and 3.
constexpr int kPadLeft = 2;
constexpr int kPadRight = 3;

class ParameterAutomation : public InstanceFixture {
 protected:
  void strike(int pad) { triggerPad(instance->engine, pad, VoiceStart{1.0f, 44100.0f, 0, false, 0, 0, 0, 0, 1.0f, 0}, 0, 0.0); }

  void renderBlocks(int count) {
    for (int i = 0; i < count; ++i) render();
  }

  double rms(int channel) const {
    double sum = 0.0;
    for (float x : buffers[channel]) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / kBlock);
  }

  // A 5 kHz tone: well inside the open filter, far above a closed one.
  void installBrightPad(int pad) {
    installSteadyPad(pad, 0.0f);
    std::vector<float>& left = instance->engine.pads[pad].sample.left;
    for (std::size_t i = 0; i < left.size(); ++i)
      left[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 5000.0 * static_cast<double>(i) / 44100.0));
    instance->engine.pads[pad].sample.right = left;
    applyParameter(*instance, padParameterIndex(kPadFltM, pad), 0.0f, false);  // low-pass
  }
};

}  // namespace

TEST_F(ParameterAutomation, VolumeAutomationScalesTheSoundingPad) {
  installSteadyPad(0, 0.5f);
  applyParameter(*instance, padParameterIndex(kPadVol, 0), 1.0f / 1.5f, false);  // gain 1
  strike(0);
  renderBlocks(4);
  const float before = peak(kPadLeft);
  EXPECT_NEAR(before, 0.5f, 0.005f);

  applyParameter(*instance, padParameterIndex(kPadVol, 0), 1.0f / 3.0f, false);  // gain 0.5, glides in 5 ms
  renderBlocks(4);
  // Voice and mixer both apply the glided volume, so the level follows its square.
  EXPECT_NEAR(peak(kPadLeft), 0.5f * 0.25f, 0.00125f);
  EXPECT_NEAR(peak(kPadRight), 0.5f * 0.25f, 0.00125f);
}

TEST_F(ParameterAutomation, PanAutomationMovesThePadToOneSide) {
  installSteadyPad(0, 0.5f);
  applyParameter(*instance, padParameterIndex(kPadVol, 0), 1.0f / 1.5f, false);
  applyParameter(*instance, padParameterIndex(kPadPan, 0), 0.0f, false);  // hard left
  strike(0);
  renderBlocks(4);
  EXPECT_NEAR(peak(kPadLeft), 0.5f, 0.005f);
  EXPECT_LT(peak(kPadRight), 0.001f);
}

TEST_F(ParameterAutomation, CutoffSweepDarkensEachNextHit) {
  installBrightPad(0);
  applyParameter(*instance, padParameterIndex(kPadVol, 0), 1.0f / 1.5f, false);
  const float sweep[] = {1.0f, 0.8f, 0.6f, 0.4f};  // 20 kHz, 5 kHz, 1.26 kHz, 320 Hz
  double levels[4] = {};
  for (int i = 0; i < 4; ++i) {
    applyParameter(*instance, padParameterIndex(kPadCut, 0), sweep[i], false);
    strike(0);
    renderBlocks(4);
    levels[i] = rms(kPadLeft);
  }
  const double open = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(levels[0], open, 0.1 * open);
  for (int i = 1; i < 4; ++i) EXPECT_LT(levels[i], levels[i - 1] * 0.9) << "sweep step " << i;
  EXPECT_LT(levels[3], 0.05 * open);
}

TEST_F(ParameterAutomation, CutoffChangeWaitsForTheNextHit) {
  installBrightPad(0);
  applyParameter(*instance, padParameterIndex(kPadVol, 0), 1.0f / 1.5f, false);
  applyParameter(*instance, padParameterIndex(kPadCut, 0), 1.0f, false);
  strike(0);
  renderBlocks(4);
  const double open = rms(kPadLeft);
  applyParameter(*instance, padParameterIndex(kPadCut, 0), 0.0f, false);
  renderBlocks(2);
  EXPECT_NEAR(rms(kPadLeft), open, 0.02 * open);
}
