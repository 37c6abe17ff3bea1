/*
 * Shapes each stereo channel sample by sample: low lift, soft saturation, level-dependent gain,
 * then DC removal. Both channels share one shape per call but keep separate memories.
 */
#include "engine/glue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLowPole = 0.992f;

struct GlueShape {
  float saturation;  // e
  float lowLift;     // f
  float limiter;     // h
};

// Amount 0 still shapes: 0.0064, 0.012 and 0.06; amount 1 gives 0.0384, 0.072 and 0.34.
GlueShape glueShape(float amount) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  return {(a + 0.2f) * 0.032f, (a + 0.2f) * 0.06f, 0.28f * a + 0.06f};
}

float glueChannel(GlueChannel& channel, float x, const GlueShape& shape, float dcCoef) {
  if (!std::isfinite(x) || std::fabs(x) > kGlueInputLimit) x = 0.0f;
  if (!std::isfinite(channel.low)) channel.low = 0.0f;
  if (!std::isfinite(channel.dc)) channel.dc = 0.0f;
  channel.low = channel.low * kLowPole + x * (1.0f - kLowPole);
  float y = x + shape.lowLift * channel.low;
  y += shape.saturation * y / (std::fabs(y) + 1.0f);
  // Keeps |y| below 1 / sqrt(limiter), about 1.71 at full amount.
  y /= std::sqrt(shape.limiter * y * y + 1.0f);
  const float out = y - channel.dc;
  // Makes the next output y - previous y + dcCoef * previous output, so a constant input decays to
  // zero.
  channel.dc = y - out * dcCoef;
  if (!std::isfinite(out)) return 0.0f;
  return std::clamp(out, -kGlueOutputLimit, kGlueOutputLimit);
}

}  // namespace

void resetGlue(GlueState& state) {
  state.left = GlueChannel{};
  state.right = GlueChannel{};
}

void setGlueRate(GlueState& state, float hostRate) {
  // A NaN rate also fails this test and takes 44100, giving dcCoef near 0.99929.
  const float fs = hostRate > 1000.0f ? hostRate : 44100.0f;
  state.dcCoef = 1.0f - 31.415926f / fs;
}

void glueProcess(GlueState& state, float& left, float& right, float amount) {
  const GlueShape shape = glueShape(amount);
  left = glueChannel(state.left, left, shape, state.dcCoef);
  right = glueChannel(state.right, right, shape, state.dcCoef);
}
