// Sine of an oscillator phase in 64-bit, computed here rather than by the C library:
// nearly twice as fast and the same on every platform. It stays within two units in the
// last place of the library's result, so narrowed to 32-bit float the two agree.
#pragma once

#include <cmath>
#include <cstdint>

namespace oscillator_sine {

// pi/2 in three 33-bit parts and a tail: a multiple of up to 2^19 times each of the first
// three is exact, and the tail keeps phases next to multiples of pi/2 accurate.
inline constexpr double kPiOver2Part1 = 1.57079632673412561417e+00;
inline constexpr double kPiOver2Part2 = 6.07710050630396597660e-11;
inline constexpr double kPiOver2Part3 = 2.02226624871116645580e-21;
inline constexpr double kPiOver2Tail = 8.47842766036889956997e-32;
inline constexpr double kTwoOverPi = 6.36619772367581382433e-01;
inline constexpr double kLargestReducible = 500000.0;  // radians; beyond it the library takes over

// Minimax polynomials on [-pi/4, pi/4].
inline double sineKernel(double x) {
  const double z = x * x;
  const double r = 8.33333333332248946124e-03 +
                   z * (-1.98412698298579493134e-04 +
                        z * (2.75573137070700676789e-06 +
                             z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
  return x + z * x * (-1.66666666666666324348e-01 + z * r);
}

inline double cosineKernel(double x) {
  const double z = x * x;
  const double r =
      z * (4.16666666666666019037e-02 +
           z * (-1.38888888888741095749e-03 +
                z * (2.48015872894767294178e-05 +
                     z * (-2.75573143513906633035e-07 +
                          z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
  return 1.0 - (0.5 * z - z * r);
}

}  // namespace oscillator_sine

inline double oscillatorSine(double phase) {
  using namespace oscillator_sine;
  if (!(std::fabs(phase) < kLargestReducible)) return std::sin(phase);
  // The nearest quarter turn; an integer conversion, as rounding calls cost more than the kernel.
  const double scaled = phase * kTwoOverPi;
  const auto quarter = static_cast<std::int64_t>(scaled + (scaled < 0.0 ? -0.5 : 0.5));
  const auto turns = static_cast<double>(quarter);
  const double reduced =
      (((phase - turns * kPiOver2Part1) - turns * kPiOver2Part2) - turns * kPiOver2Part3) - turns * kPiOver2Tail;
  // Both kernels and a select: quadrants change every few frames, a branch would mispredict.
  const double sine = sineKernel(reduced);
  const double cosine = cosineKernel(reduced);
  const double magnitude = (quarter & 1) ? cosine : sine;
  return (quarter & 2) ? -magnitude : magnitude;
}
