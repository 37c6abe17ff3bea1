#include "engine/master/ln_cosh_series.h"

namespace {

// The k-th derivative of tanh is a polynomial in t = tanh(x): p[k+1](t) = p[k]'(t) (1 - t^2).
constexpr int kDegrees = kLnCoshSeriesOrder + 2;
using TanhPolynomial = long double[kDegrees];

void differentiate(const TanhPolynomial& p, TanhPolynomial& next) {
  for (long double& c : next) c = 0.0L;
  for (int j = 1; j < kDegrees; ++j) {
    const long double derivative = j * p[j];  // of t^j: j t^(j-1), times 1 - t^2
    next[j - 1] += derivative;
    if (j + 1 < kDegrees) next[j + 1] -= derivative;
  }
}

long double evaluate(const TanhPolynomial& p, long double t) {
  long double sum = 0.0L;
  for (int j = kDegrees - 1; j >= 0; --j) sum = sum * t + p[j];
  return sum;
}

// Extended precision so every stored coefficient is rounded once.
LnCoshSeriesPoint seriesAt(long double x) {
  LnCoshSeriesPoint point{};
  const long double t = std::tanh(x);
  point.term[0] = static_cast<double>(x + std::log1p(std::exp(-2.0L * x)) - 0.693147180559945309417232121458L);
  TanhPolynomial derivative{};
  derivative[1] = 1.0L;  // tanh itself: the first derivative of ln cosh
  long double scale = 1.0L;
  for (int k = 1; k <= kLnCoshSeriesOrder; ++k) {
    scale = scale / (kLnCoshSeriesPointsPerUnit * k);  // spacing^k / k!
    point.term[k] = static_cast<double>(evaluate(derivative, t) * scale);
    TanhPolynomial next;
    differentiate(derivative, next);
    for (int j = 0; j < kDegrees; ++j) derivative[j] = next[j];
  }
  return point;
}

LnCoshSeriesTable buildSeriesTable() {
  LnCoshSeriesTable table{};
  for (int i = 0; i < kLnCoshSeriesPoints; ++i) table.points[i] = seriesAt(i / static_cast<long double>(kLnCoshSeriesPointsPerUnit));
  return table;
}

}  // namespace

const LnCoshSeriesTable lnCoshSeriesTable = buildSeriesTable();
