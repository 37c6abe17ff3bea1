// tanhSat on both channels of the drive at once, bit-identical to the scalar form lane by lane.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/double_pair.h"
#include "engine/drive.h"
#include "engine/ln_cosh.h"
#include "engine/tanh_saturators.h"

inline Pair load(const DrivePair& memory) { return std::bit_cast<Pair>(memory); }

inline void store(DrivePair& memory, Pair v) { memory = std::bit_cast<DrivePair>(v); }

// ln cosh of two arguments; the table's tail (|u| >= 10, loud only) lane by lane.
inline Pair lnCoshPair(Pair u) {
  const Pair a = absolute(u);
  if (!bothBelow(a, kLnCoshTableEnd)) return Pair{lnCosh(u[0]), lnCosh(u[1])};
  const Pair steps = a * kLnCoshPointsPerUnit;
  const Pair rounded = steps + kLnCoshRounder;
  const Pair offset = steps - (rounded - kLnCoshRounder);
  const PairBits index = reinterpret_cast<PairBits>(rounded) & static_cast<std::int64_t>(kLnCoshIndexMask);
  const LnCoshPoint& l = lnCoshTable.points[index[0]];
  const LnCoshPoint& r = lnCoshTable.points[index[1]];
  const Pair value{l.value, r.value};
  const Pair slope{l.slope, r.slope};
  const Pair curve{l.curve, r.curve};
  return value + (slope + curve * offset) * offset;
}

// The single-precision tanh of the midpoint form, skipped when the argument repeats.
inline float restingTanh(double argument, float& restArgument, float& restValue) {
  const float u = static_cast<float>(argument);
  if (std::bit_cast<std::uint32_t>(u) != std::bit_cast<std::uint32_t>(restArgument)) {
    restArgument = u;
    restValue = std::tanh(u);
  }
  return restValue;
}

// Non-finite values are rare and repaired by the scalar form; nothing is kept for the next sample.
[[gnu::noinline]] inline Pair tanhSatRepair(Pair x, DriveSaturator& sat, double k) {
  const double left = tanhSat(x[0], sat.previousIn.left, k);
  const double right = tanhSat(x[1], sat.previousIn.right, k);
  sat.lnCoshK = -1.0;
  return Pair{left, right};
}

// ln cosh at the previous input is this sample's other table lookup when the drive k is unchanged.
[[gnu::always_inline]] inline Pair tanhSatPair(Pair x, DriveSaturator& sat, double k) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const Pair p = load(sat.previousIn);
  if (!bothBelow(absolute(x), kInfinity) || !bothBelow(absolute(p), kInfinity)) return tanhSatRepair(x, sat, k);
  k = std::max(k, kSaturatorMinDrive);
  const Pair mid = (x + p) * 0.5;
  const Pair step = x - p;
  const Pair lx = lnCoshPair(x * k);
  const Pair lp = sat.lnCoshK == k ? load(sat.previousLnCosh) : lnCoshPair(p * k);
  // Lanes with a tiny step divide by (nearly) zero here; the midpoint form replaces them.
  Pair y = (lx - lp) * (1.0 / (step * (k * k)));
  const PairBits tiny = absolute(step) < kAdaaMinStep;
  for (int lane = 0; lane < 2; ++lane) {
    if (tiny[lane]) y[lane] = restingTanh(k * mid[lane], sat.restArgument[lane], sat.restValue[lane]) / k;
  }
  store(sat.previousIn, x);
  store(sat.previousLnCosh, lx);
  sat.lnCoshK = k;
  const Pair result = y - mid + x;
  const PairBits finite = absolute(result) < kInfinity;
  return select(finite, result, Pair{0.0, 0.0});
}
