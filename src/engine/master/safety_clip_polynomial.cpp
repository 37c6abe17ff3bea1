#include "engine/master/safety_clip_polynomial.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// dG/dw at w = u^2: the clip's deviation ceiling * tanh(u / ceiling) - u over 2u.
long double deviationSlope(long double w) {
  const long double u = std::sqrt(w);
  return (static_cast<long double>(kSafetyCeiling) * std::tanh(u / static_cast<long double>(kSafetyCeiling)) - u) /
         (2.0L * u);
}

// Chebyshev interpolation of dG/dw over 0..reach^2, turned into powers of w and integrated. The
// Chebyshev coefficients fall by a factor of about 8 per degree (the nearest singularity, at
// w = -(pi ceiling / 2)^2, is far from the interval), so the change of basis loses little of the
// extended precision.
template <int Degree>
SafetyClipPolynomial<Degree> fitPolynomial(double reachOfFit) {
  constexpr int kNodes = Degree;  // of the derivative, one degree lower
  const long double reach = reachOfFit;
  const long double span = reach * reach;
  long double chebyshev[kNodes] = {};
  for (int j = 0; j < kNodes; ++j) {
    long double sum = 0.0L;
    for (int k = 0; k < kNodes; ++k) {
      const long double angle = kPi * (k + 0.5L) / kNodes;
      sum += deviationSlope(span * (std::cos(angle) + 1.0L) / 2.0L) * std::cos(angle * j);
    }
    chebyshev[j] = sum * (j == 0 ? 1.0L : 2.0L) / kNodes;
  }
  // Powers of t = 2w / span - 1 by T(j+1) = 2t T(j) - T(j-1).
  long double inT[kNodes] = {}, previous[kNodes] = {}, current[kNodes] = {};
  previous[0] = 1.0L;
  current[1] = 1.0L;
  inT[0] = chebyshev[0];
  for (int i = 0; i < kNodes; ++i) inT[i] += chebyshev[1] * current[i];
  for (int j = 2; j < kNodes; ++j) {
    long double next[kNodes] = {};
    for (int i = 0; i < kNodes; ++i) next[i] = (i > 0 ? 2.0L * current[i - 1] : 0.0L) - previous[i];
    for (int i = 0; i < kNodes; ++i) {
      previous[i] = current[i];
      current[i] = next[i];
      inT[i] += chebyshev[j] * next[i];
    }
  }
  // (2w / span - 1)^i expanded in powers of w, then integrated term by term.
  long double inW[kNodes] = {};
  for (int i = 0; i < kNodes; ++i) {
    long double binomial = 1.0L;
    for (int k = 0; k <= i; ++k) {
      inW[k] += inT[i] * binomial * std::pow(2.0L / span, static_cast<long double>(k)) * ((i - k) % 2 ? -1.0L : 1.0L);
      binomial = binomial * (i - k) / (k + 1);
    }
  }
  SafetyClipPolynomial<Degree> polynomial{reachOfFit, {}};
  for (int k = 0; k < kNodes; ++k) polynomial.term[k + 1] = static_cast<double>(inW[k] / (k + 1));
  return polynomial;
}

}  // namespace

const SafetyClipPolynomial<10> safetyClipQuiet = fitPolynomial<10>(0.6);
const SafetyClipPolynomial<15> safetyClipNear = fitPolynomial<15>(1.25);
