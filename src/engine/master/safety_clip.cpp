#include "engine/master/safety_clip.h"

#include <emmintrin.h>

#include <bit>
#include <cfloat>

namespace {

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// The integrals at the previous inputs, and which lanes (bit 0 left, bit 1 right) hold them.
struct KeptIntegrals {
  Pair value;
  int known;
};

// The output limit in every lane, made once per span.
struct OutputLimits {
  __m128 lowest = _mm_set1_ps(-kSafetyOutputLimit), highest = _mm_set1_ps(kSafetyOutputLimit);
};

// Both outputs of a sample, within the output limit.
void storeClipped(Pair y, const OutputLimits& limits, float* left, float* right) {
  const __m128 out = _mm_max_ps(_mm_min_ps(_mm_cvtpd_ps(y.lanes), limits.highest), limits.lowest);
  _mm_store_ss(left, out);
  _mm_store_ss(right, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
}

bool nearLane(double x, double p) { return withinSafetyReach(safetyClipNear.reach, x, p); }

// A polynomial's terms in both lanes, made once per span.
template <int Degree>
struct PairTerms {
  Pair reach;
  Pair term[Degree + 1];
  explicit PairTerms(const SafetyClipPolynomial<Degree>& polynomial) : reach(both(polynomial.reach)) {
    for (int k = 0; k <= Degree; ++k) term[k] = both(polynomial.term[k]);
  }
  PairMask within(Pair x, Pair p) const { return (absolute(x) < reach) & (absolute(p) < reach); }
  Pair deviation(Pair x, Pair p) const { return safetyClipDeviationNear<Degree>(x, p, term); }
};

// A sample the paired forms leave to each lane alone: one lane near and one not, a non-finite
// input or output, or a step too short for the quotient, which then works out only the
// integrals it needs.
void clipLanes(const float (&x)[2], Pair p, KeptIntegrals& atP, float (&state)[2], float (&out)[2]) {
  bool quotient[2];
  for (int c = 0; c < 2; ++c)
    quotient[c] = std::isfinite(x[c]) && !nearLane(x[c], p[c]) && std::fabs(x[c] - p[c]) >= kSafetyMinStep;
  Pair atX = both(0.0);
  if (quotient[0] || quotient[1]) {
    if (atP.known != 3) atP = {safetyClipDeviationIntegral(p), 3};
    // A non-finite input leaves the state at 0, whose integral the next sample then needs.
    atX = safetyClipDeviationIntegral(Pair{std::isfinite(x[0]) ? x[0] : 0.0, std::isfinite(x[1]) ? x[1] : 0.0});
  }
  double kept[2] = {atP.value[0], atP.value[1]};
  int known = 0;
  for (int c = 0; c < 2; ++c) {
    state[c] = static_cast<float>(p[c]);
    if (!std::isfinite(x[c])) {
      state[c] = 0.0f;
      out[c] = 0.0f;
    } else if (nearLane(x[c], p[c])) {
      out[c] = safetyClipOutput(x[c], safetyClipDeviationPolynomial(x[c], p[c]), state[c]);
    } else {
      const double deviation = safetyClipDeviation(x[c], p[c], [&] { return Pair{atX[c], atP.value[c]}; });
      out[c] = safetyClipOutput(x[c], deviation, state[c]);
    }
    if ((quotient[0] || quotient[1]) && bitsOf(state[c]) == bitsOf(std::isfinite(x[c]) ? x[c] : 0.0f)) {
      kept[c] = atX[c];
      known |= 1 << c;
    } else if (static_cast<double>(state[c]) == p[c] && std::signbit(state[c]) == std::signbit(p[c])) {
      known |= atP.known & (1 << c);
    }
  }
  atP = {Pair{kept[0], kept[1]}, known};
}

}  // namespace

// Both channels in the two lanes of a register, each lane through safetyClip's operations. Where
// both are near the polynomial takes them; louder, the integral at each input is worked out with
// the quotient that needs it and kept for the next.
void safetyClipSpan(SafetyClipPair& clip, const float* inL, const float* inR, float* outL, float* outR, int frames) {
  Pair p = Pair{clip.state[0], clip.state[1]};
  KeptIntegrals atP{Pair{clip.integral[0], clip.integral[1]}, 0};
  for (int c = 0; c < 2; ++c)
    if (clip.integralKnown[c] && clip.integralOf[c] == bitsOf(clip.state[c])) atP.known |= 1 << c;
  const PairTerms quietTerms(safetyClipQuiet);
  const PairTerms nearTerms(safetyClipNear);
  const OutputLimits limits;
  for (int i = 0; i < frames; ++i) {
    const Pair xd = Pair(_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i))));
    // Comparisons fail for NaN: a non-finite input or state is never near.
    const PairMask quiet = quietTerms.within(xd, p);
    const int quietLanes = laneMask(quiet);
    if (quietLanes == 3) [[likely]] {
      storeClipped(xd + quietTerms.deviation(xd, p), limits, outL + i, outR + i);
      p = xd;
      atP.known = 0;
      continue;
    }
    const int near = laneMask(nearTerms.within(xd, p));
    if (near == 3) {
      Pair deviation = nearTerms.deviation(xd, p);
      if (quietLanes != 0) deviation = select(quiet, quietTerms.deviation(xd, p), deviation);
      storeClipped(xd + deviation, limits, outL + i, outR + i);
      p = xd;
      atP.known = 0;
      continue;
    }
    const Pair step = xd - p;
    // A non-finite input or step leaves the paired form too.
    if (near == 0 && bothBelow(absolute(xd), both(DBL_MAX)) && laneMask(absolute(step) >= both(kSafetyMinStep)) == 3) {
      if (atP.known != 3) atP = {safetyClipDeviationIntegral(p), 3};
      const Pair inverseStep = both(1.0) / step;
      const Pair atX = safetyClipDeviationIntegral(xd);
      const Pair y = xd + (atX - atP.value) * inverseStep;
      if (bothBelow(absolute(y), both(DBL_MAX))) [[likely]] {
        storeClipped(y, limits, outL + i, outR + i);
        p = xd;
        atP = {atX, 3};
        continue;
      }
    }
    float state[2], out[2];
    const float x[2] = {inL[i], inR[i]};
    clipLanes(x, p, atP, state, out);
    outL[i] = out[0];
    outR[i] = out[1];
    p = Pair{state[0], state[1]};
  }
  for (int c = 0; c < 2; ++c) {
    clip.state[c] = static_cast<float>(p[c]);
    clip.integralOf[c] = bitsOf(clip.state[c]);
    clip.integral[c] = atP.value[c];
    clip.integralKnown[c] = (atP.known >> c) & 1;
  }
}
