#include "engine/master/glue.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>

#include "shared/sample_rate.h"

namespace {

constexpr float kLowPole = 0.992f;

struct GlueShape {
  float saturation;  // e
  float lowLift;     // f
  float limiter;     // h
};

GlueShape glueShape(float amount) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  return {(a + 0.2f) * 0.032f, (a + 0.2f) * 0.06f, 0.28f * a + 0.06f};
}

// Both channels share one SSE register (lanes 0 and 1; the others carry zeros). Lane arithmetic is
// plain IEEE single precision, so each channel rounds exactly as it would alone.
using Lanes = __m128;

Lanes lanes(float left, float right) { return _mm_setr_ps(left, right, 0.0f, 0.0f); }

Lanes magnitude(Lanes v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// v where |v| <= limit, 0 elsewhere (NaN included).
Lanes zeroBeyond(Lanes v, float limit) { return _mm_and_ps(v, _mm_cmple_ps(magnitude(v), _mm_set1_ps(limit))); }

}  // namespace

void resetGlue(GlueState& state) {
  state.left = GlueChannel{};
  state.right = GlueChannel{};
}

void setGlueRate(GlueState& state, float hostRate) {
  state.dcCoef = 1.0f - 31.415926f / workingRate(hostRate);
}

void glueSpan(GlueState& state, float* left, float* right, int frames, float amount) {
  const GlueShape shape = glueShape(amount);
  const float dcCoef = state.dcCoef;
  // Memory that was damaged restarts from 0; bounded inputs keep it finite from then on.
  Lanes low = zeroBeyond(lanes(state.left.low, state.right.low), FLT_MAX);
  Lanes dc = zeroBeyond(lanes(state.left.dc, state.right.dc), FLT_MAX);
  for (int i = 0; i < frames; ++i) {
    const Lanes x = zeroBeyond(lanes(left[i], right[i]), kGlueInputLimit);
    low = low * kLowPole + x * (1.0f - kLowPole);
    Lanes y = x + shape.lowLift * low;
    y += shape.saturation * y / (magnitude(y) + 1.0f);
    y /= _mm_sqrt_ps(shape.limiter * y * y + 1.0f);
    Lanes out = y - dc;
    dc = y - out * dcCoef;
    out = _mm_max_ps(_mm_min_ps(zeroBeyond(out, FLT_MAX), _mm_set1_ps(kGlueOutputLimit)), _mm_set1_ps(-kGlueOutputLimit));
    left[i] = out[0];
    right[i] = out[1];
  }
  state.left.low = low[0];
  state.right.low = low[1];
  state.left.dc = dc[0];
  state.right.dc = dc[1];
}

void glueProcess(GlueState& state, float& left, float& right, float amount) {
  glueSpan(state, &left, &right, 1, amount);
}
