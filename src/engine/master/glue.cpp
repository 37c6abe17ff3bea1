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

// The stages without memory, after the low lift: soft saturation and the soft limiter. Every lane
// alone, so two frames can share a register.
Lanes saturateAndLimit(Lanes y, const GlueShape& shape) {
  y += shape.saturation * y / (magnitude(y) + 1.0f);
  return y / _mm_sqrt_ps(shape.limiter * y * y + 1.0f);
}

// The low lane pair of v moved up beside the low pair of `low`, and the high pair moved down.
Lanes joinLow(Lanes low, Lanes high) { return _mm_movelh_ps(low, high); }
Lanes highHalf(Lanes v) { return _mm_movehl_ps(v, v); }

// The memories of both channels in lanes 0 and 1, and the span's constants.
struct GlueRun {
  Lanes low, dc;
  GlueShape shape;
  float dcCoef;
};

// The output of one frame (lanes 0 and 1) from the limiter's output; steps the DC blocker.
Lanes blockDc(GlueRun& run, Lanes y) {
  Lanes out = y - run.dc;
  run.dc = y - out * run.dcCoef;
  return out;
}

Lanes limitOutput(Lanes out) {
  return _mm_max_ps(_mm_min_ps(zeroBeyond(out, FLT_MAX), _mm_set1_ps(kGlueOutputLimit)), _mm_set1_ps(-kGlueOutputLimit));
}

// Frames i and i + 1 in one register, both channels each: (L i, R i, L i+1, R i+1). The low lift's
// and the DC blocker's memories step frame after frame; the stages between run on both at once.
void glueTwoFrames(GlueRun& run, float* left, float* right) {
  // Two floats each, read as a pair without assuming more than a float's alignment.
  const Lanes pairs = _mm_unpacklo_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(left)),
                                      _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(right)));
  const Lanes x = zeroBeyond(pairs, kGlueInputLimit);
  const Lanes input = x * (1.0f - kLowPole);
  const Lanes first = run.low * kLowPole + input;
  run.low = first * kLowPole + highHalf(input);
  const Lanes y = saturateAndLimit(x + run.shape.lowLift * joinLow(first, run.low), run.shape);
  const Lanes firstOut = blockDc(run, y);
  const Lanes out = limitOutput(joinLow(firstOut, blockDc(run, highHalf(y))));
  const Lanes byChannel = _mm_shuffle_ps(out, out, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_pi(reinterpret_cast<__m64*>(left), byChannel);
  _mm_storeh_pi(reinterpret_cast<__m64*>(right), byChannel);
}

void glueFrame(GlueRun& run, float* left, float* right) {
  const Lanes x = zeroBeyond(lanes(*left, *right), kGlueInputLimit);
  run.low = run.low * kLowPole + x * (1.0f - kLowPole);
  const Lanes out = limitOutput(blockDc(run, saturateAndLimit(x + run.shape.lowLift * run.low, run.shape)));
  *left = out[0];
  *right = out[1];
}

}  // namespace

void resetGlue(GlueState& state) {
  state.left = GlueChannel{};
  state.right = GlueChannel{};
}

void setGlueRate(GlueState& state, float hostRate) {
  state.dcCoef = 1.0f - 31.415926f / workingRate(hostRate);
}

void glueSpan(GlueState& state, float* left, float* right, int frames, float amount) {
  // Memory that was damaged restarts from 0; bounded inputs keep it finite from then on.
  GlueRun run{zeroBeyond(lanes(state.left.low, state.right.low), FLT_MAX),
              zeroBeyond(lanes(state.left.dc, state.right.dc), FLT_MAX), glueShape(amount), state.dcCoef};
  int i = 0;
  for (; i + 2 <= frames; i += 2) glueTwoFrames(run, left + i, right + i);
  if (i < frames) glueFrame(run, left + i, right + i);
  state.left.low = run.low[0];
  state.right.low = run.low[1];
  state.left.dc = run.dc[0];
  state.right.dc = run.dc[1];
}

void glueProcess(GlueState& state, float& left, float& right, float amount) {
  glueSpan(state, &left, &right, 1, amount);
}
