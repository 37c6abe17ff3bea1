// The wide EQ group, written once over a vector of 2 x kBandsPerRegister doubles and compiled
// once per instruction set (eq_wide_avx.cpp, eq_wide_avx512.cpp); everything here has internal
// linkage, so each copy keeps to its own file and is reached only through its CPU check. The
// including file gives, in its own unnamed namespace, kBandsPerRegister, the vector types Lanes
// and LaneMask, and the two shuffles: enteringWith (the group's input in the first lane pair,
// then every lane pair of a register but its top one) and topPair.
//
// A register holds one stereo pair of several bands: register J holds bands J, J + R, J + 2R...
// (R registers), and band b works on sample i - b at step i. Each band then takes its input from
// the register before it as that stood after the step before, lane for lane, and only the first
// register needs a shuffle. Every lane rounds exactly as filteredStep does: the same products,
// differences and sums in the same order, no fused multiply-add (the project builds with
// -ffp-contract=off), so the outputs and the memory are those of the SSE2 groups bit for bit.
#pragma once

#include <emmintrin.h>

#include <utility>

#include "engine/eq/eq.h"

namespace {

constexpr int kRegisters = 3;  // in a group
constexpr int kDoubles = 2 * kBandsPerRegister;
constexpr int kGroupBands = kRegisters * kBandsPerRegister;
constexpr int kLag = kGroupBands - 1;  // steps from a sample's entry into the first band to its leaving the last

using Pair = __m128d;
static_assert(sizeof(Lanes) == 8 * kDoubles && sizeof(LaneMask) == sizeof(Lanes));

template <int... I, typename F>
[[gnu::always_inline]] inline void forEachIndex(std::integer_sequence<int, I...>, F&& f) {
  (f.template operator()<I>(), ...);
}

template <int N, typename F>
[[gnu::always_inline]] inline void forEach(F&& f) {
  forEachIndex(std::make_integer_sequence<int, N>{}, f);
}

// The band of register J in lane pair k.
constexpr int bandOf(int J, int k) { return J + k * kRegisters; }

// Each register's coefficients: loop constants, which the compiler may leave in memory as operands.
struct WideCoefficients {
  Lanes b0[kRegisters], b1[kRegisters], b2[kRegisters], a1[kRegisters], a2[kRegisters];
};

// The memory, apart from the coefficients so that it stays in registers.
struct WideMemory {
  Lanes x1[kRegisters], x2[kRegisters], y1[kRegisters], y2[kRegisters];
};

// A field's left/right pair of each band of register J, side by side; `pair` gives a band's.
template <int J, typename Band, typename PairOf>
[[gnu::always_inline]] inline Lanes gathered(Band* bands, PairOf pair) {
  Lanes v;
  forEach<kBandsPerRegister>([&]<int k>() {
    const double* lanes = pair(bands[bandOf(J, k)]);
    v[2 * k] = lanes[0], v[2 * k + 1] = lanes[1];
  });
  return v;
}

template <int J, typename PairOf>
[[gnu::always_inline]] inline void scatter(Lanes v, EqRunningBand* bands, PairOf pair) {
  forEach<kBandsPerRegister>([&]<int k>() {
    double* lanes = pair(bands[bandOf(J, k)]);
    lanes[0] = v[2 * k], lanes[1] = v[2 * k + 1];
  });
}

// The running band's fields: each coefficient twice, once per lane, and the memory as left/right pairs.
constexpr auto kB0 = [](auto& band) { return band.b0; };
constexpr auto kB1 = [](auto& band) { return band.b1; };
constexpr auto kB2 = [](auto& band) { return band.b2; };
constexpr auto kA1 = [](auto& band) { return band.a1; };
constexpr auto kA2 = [](auto& band) { return band.a2; };
constexpr auto kX1 = [](auto& band) { return &band.x1L; };
constexpr auto kX2 = [](auto& band) { return &band.x2L; };
constexpr auto kY1 = [](auto& band) { return &band.y1L; };
constexpr auto kY2 = [](auto& band) { return &band.y2L; };

[[gnu::always_inline]] inline void loadGroup(const EqRunningBand* bands, WideCoefficients& c, WideMemory& m) {
  forEach<kRegisters>([&]<int J>() {
    c.b0[J] = gathered<J>(bands, kB0), c.b1[J] = gathered<J>(bands, kB1), c.b2[J] = gathered<J>(bands, kB2);
    c.a1[J] = gathered<J>(bands, kA1), c.a2[J] = gathered<J>(bands, kA2);
    m.x1[J] = gathered<J>(bands, kX1), m.x2[J] = gathered<J>(bands, kX2);
    m.y1[J] = gathered<J>(bands, kY1), m.y2[J] = gathered<J>(bands, kY2);
  });
}

[[gnu::always_inline]] inline void keepGroup(EqRunningBand* bands, const WideMemory& m) {
  forEach<kRegisters>([&]<int J>() {
    scatter<J>(m.x1[J], bands, kX1), scatter<J>(m.x2[J], bands, kX2);
    scatter<J>(m.y1[J], bands, kY1), scatter<J>(m.y2[J], bands, kY2);
  });
}

// The band of each lane of register J.
template <int J>
constexpr LaneMask laneBands() {
  LaneMask bands{};
  for (int lane = 0; lane < kDoubles; ++lane) bands[lane] = bandOf(J, lane / 2);
  return bands;
}

// Which lanes of register J have their sample inside the run at this step.
template <int J>
[[gnu::always_inline]] inline LaneMask movingLanes(int step, int frames) {
  const LaneMask sample = static_cast<long long>(step) - laneBands<J>();
  return sample >= 0 && sample < frames;
}

// One step of every band, each register's inputs as the step before left its neighbour.
// Masked: only the lanes whose sample lies in the run move on.
template <bool Masked>
[[gnu::always_inline]] inline Pair wideStep(const WideCoefficients& c, WideMemory& m, Pair input, int step,
                                            int frames) {
  Lanes x[kRegisters];
  forEach<kRegisters>([&]<int J>() {
    if constexpr (J == 0)
      x[J] = enteringWith(input, m.y1[kRegisters - 1]);
    else
      x[J] = m.y1[J - 1];
  });
  forEach<kRegisters>([&]<int J>() {
    const Lanes forward1 = c.b1[J] * m.x1[J];
    const Lanes back1 = c.a1[J] * m.y1[J];
    const Lanes term1 = forward1 - back1;
    const Lanes forward2 = c.b2[J] * m.x2[J];
    const Lanes back2 = c.a2[J] * m.y2[J];
    const Lanes term2 = forward2 - back2;
    const Lanes direct = c.b0[J] * x[J];
    const Lanes terms = term1 + term2;
    const Lanes y = direct + terms;
    if constexpr (Masked) {
      const LaneMask moves = movingLanes<J>(step, frames);
      m.x2[J] = moves ? m.x1[J] : m.x2[J];
      m.x1[J] = moves ? x[J] : m.x1[J];
      m.y2[J] = moves ? m.y1[J] : m.y2[J];
      m.y1[J] = moves ? y : m.y1[J];
    } else {
      m.x2[J] = m.x1[J], m.x1[J] = x[J], m.y2[J] = m.y1[J], m.y1[J] = y;
    }
  });
  return topPair(m.y1[kRegisters - 1]);
}

// kGroupBands filtering bands from `bands` over `frames` pairs from `in` into `out`; false,
// leaving the memory as it was, where some output is not finite.
[[gnu::always_inline]] inline bool runWideBands(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames) {
  WideCoefficients c;
  WideMemory m;
  loadGroup(bands, c, m);
  const Pair silence = _mm_setzero_pd();
  const auto input = [&](int step) { return step < frames ? in[step] : silence; };
  const int steps = frames + kLag;
  int step = 0;
  // Filling: the later bands have no sample yet. Draining: the earlier ones have none left.
  for (; step < kLag; ++step) wideStep<true>(c, m, input(step), step, frames);
  for (; step < frames; ++step) out[step - kLag] = wideStep<false>(c, m, input(step), step, frames);
  for (; step < steps; ++step) out[step - kLag] = wideStep<true>(c, m, silence, step, frames);
  // x - x is +0 for a finite x and NaN otherwise; or-ing the bits keeps any NaN a NaN.
  __m128d unheard = _mm_setzero_pd();
  for (int i = 0; i < frames; ++i) unheard = _mm_or_pd(unheard, _mm_sub_pd(out[i], out[i]));
  if (_mm_movemask_pd(_mm_cmpord_pd(unheard, unheard)) != 3) return false;
  keepGroup(bands, m);
  return true;
}

}  // namespace
