// The safety clipper's form for inputs within reach of silence: the quotient of the clip's
// integrals from polynomials instead of ln cosh.
#pragma once

#include <cmath>

constexpr double kSafetyCeiling = 0.985;

// A polynomial G in w = u^2 with G(u^2) the antiderivative of the clip's deviation from the
// identity, ceiling * tanh(u / ceiling) - u, for |u| below `reach`; term[k] multiplies w^k.
template <int Degree>
struct SafetyClipPolynomial {
  static constexpr int degree = Degree;
  double reach;
  double term[Degree + 1];
};

// Two fits, each within 1e-13 of the exact quotient over its reach: the glue's output limit
// lies within the wider one, most of a mix within the narrower, cheaper one. Built when the
// module is loaded.
extern const SafetyClipPolynomial<10> safetyClipQuiet;
extern const SafetyClipPolynomial<15> safetyClipNear;

// The deviation over the step from p to x, both within the polynomial's reach: the quotient of
// the integrals is (x + p) G[x^2, p^2], and the divided difference of a polynomial needs no
// division and holds for any step, a zero step included. Synthetic division by (w - x^2) gives
// its coefficients, which Horner's scheme sums at p^2 in the same pass. D: double, or a Pair of
// them; g: the polynomial's terms as D.
template <int Degree, typename D>
inline D safetyClipDeviationNear(D x, D p, const D* g) {
  const D a = x * x, b = p * p;
  D partial = a * g[Degree] + g[Degree - 1];
  D sum = partial + b * g[Degree];
#pragma GCC unroll 16
  for (int k = Degree - 2; k >= 1; --k) {
    partial = a * partial + g[k];
    sum = partial + b * sum;
  }
  return (x + p) * sum;
}

inline bool withinSafetyReach(double reach, double x, double p) { return std::fabs(x) < reach && std::fabs(p) < reach; }

// x and p within the near reach: the deviation from the cheapest polynomial that reaches them.
inline double safetyClipDeviationPolynomial(double x, double p) {
  if (withinSafetyReach(safetyClipQuiet.reach, x, p))
    return safetyClipDeviationNear<safetyClipQuiet.degree>(x, p, safetyClipQuiet.term);
  return safetyClipDeviationNear<safetyClipNear.degree>(x, p, safetyClipNear.term);
}
