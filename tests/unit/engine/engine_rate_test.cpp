// The host's rate reaches every unit through one rule: a rate no audio runs at works as 44100 Hz.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/pad_strikes.h"
#include "instance_fixture.h"

namespace {

class EngineRate : public InstanceFixture {
 protected:
  // The kit's snare and hat struck at `rate`, master pair, 1.5 s.
  std::vector<float> renderHits(float rate) {
    SetUp();
    setEngineRate(instance->engine, rate);
    VoiceStart start;
    start.velocity = 1.0f;
    start.hostRate = instance->engine.mix.hostRate;
    triggerPad(instance->engine, 1, start, 0.0f, 0.0);
    triggerPad(instance->engine, 4, start, 0.0f, 0.0);
    std::vector<float> out;
    for (int block = 0; block < 130; ++block) {
      render();
      out.insert(out.end(), buffers[0].begin(), buffers[0].end());
    }
    return out;
  }
};

TEST_F(EngineRate, UnusableRatesWorkAs44100) {
  const std::vector<float> reference = renderHits(44100.0f);
  const float inf = std::numeric_limits<float>::infinity();
  for (float rate : {0.0f, -48000.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e9f}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(renderHits(rate), reference) << "the hits decay as at 44100 Hz";
    EXPECT_EQ(instance->engine.mix.hostRate, 44100.0f);
  }
  EXPECT_EQ(reference.back(), 0.0f) << "the hits have died away";
}

}  // namespace
