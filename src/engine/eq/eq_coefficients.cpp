// Cookbook biquad coefficients with a stability guard, and their magnitude response.
#include <cmath>
#include <complex>
#include <numbers>

#include "engine/eq/eq.h"
#include "shared/limit.h"

namespace {

// Turns a band's settings into five normalised biquad coefficients and evaluates stored
// coefficients as a level in dB. computeCoefficients has designBand work out six raw values,
// divides by a0, checks the result and stores either the whole set or a pass-through, so a band
// never holds half a design. The settings themselves are left as they are, and nothing is shared
// between calls except the band passed in.
void makePassThrough(EqBand& band) {
  band.b0 = 1.0;
  band.b1 = band.b2 = band.a1 = band.a2 = 0.0;
}

struct RawCoefficients {
  double b0, b1, b2, a0, a1, a2;
};

RawCoefficients designBand(const EqBand& band, double fs) {
  // Keeps the design frequency below half the sample rate: at 22050 Hz a 20000 Hz band is designed
  // at 10804.5 Hz, while band.freq still reads 20000.
  const double f = limit(band.freq, 20.0, 0.49 * fs);
  const double w0 = 2.0 * std::numbers::pi * f / fs;
  const double c = std::cos(w0);
  const double s = std::sin(w0);
  const double q = limit(band.q, 0.1, 20.0);
  const double g = limit(band.gainDb, -48.0, 48.0);
  // The square root of the linear gain, because a bell's peak is a * a: 12 dB gives a of about
  // 1.995 and a peak of about 3.98. At 0 dB a is 1 and a bell's b and a terms coincide.
  const double a = std::pow(10.0, g / 40.0);
  const double rootA = std::sqrt(a);
  const double alpha = s / (2.0 * q);
  const double beta = 2.0 * rootA * s * 0.7071067811865476;  // shelf slope 1
  switch (band.type) {
    case EqBell:
      return {1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a};
    case EqLowShelf:
      return {a * ((a + 1.0) - (a - 1.0) * c + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
              a * ((a + 1.0) - (a - 1.0) * c - beta), (a + 1.0) + (a - 1.0) * c + beta,
              -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - beta};
    case EqHighShelf:
      return {a * ((a + 1.0) + (a - 1.0) * c + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
              a * ((a + 1.0) + (a - 1.0) * c - beta), (a + 1.0) - (a - 1.0) * c + beta,
              2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - beta};
    case EqLowPass:
      return {(1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha};
    case EqHighPass:
      return {(1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha};
    // Notch, and also any unknown type code, since setEqType stores codes unchecked.
    default:
      return {1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha};
  }
}

}  // namespace

void computeCoefficients(EqBand& band, float rate) {
  // A NaN rate fails this comparison too and falls back to 44100.
  const double fs = rate > 1.0f ? static_cast<double>(rate) : 44100.0;
  const RawCoefficients raw = designBand(band, fs);
  const double norm = std::fabs(raw.a0) <= 1e-12 ? 1.0 : raw.a0;
  const double b0 = raw.b0 / norm, b1 = raw.b1 / norm, b2 = raw.b2 / norm;
  const double a1 = raw.a1 / norm, a2 = raw.a2 / norm;
  if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(a1) || !std::isfinite(a2)) {
    makePassThrough(band);
    return;
  }
  // Poles kept inside the stability triangle; a band that needed a real correction is unsafe.
  const double a2Safe = limit(a2, -0.999999999, 0.999999999);
  // Stability needs |a1| < 1 + a2, so the bound on a1 comes from the already limited a2: with a2
  // at 0.5, a1 may reach just under 1.5.
  const double m = (a2Safe + 1.0) * 0.9999999999;
  const double a1Safe = limit(a1, -m, m);
  // Corrections up to 1e-8 count as rounding and are kept: an a2 of exactly 1.0 moves by only 1e-9
  // and stays in use.
  if (std::fabs(a2Safe - a2) > 1e-8 || std::fabs(a1Safe - a1) > 1e-8) {
    makePassThrough(band);
    return;
  }
  band.b0 = b0;
  band.b1 = b1;
  band.b2 = b2;
  band.a1 = a1Safe;
  band.a2 = a2Safe;
}

double bandResponseDb(const EqBand& band, double hz, double rate) {
  if (!(rate > 1.0)) return 0.0;
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> n = band.b0 + band.b1 * z1 + band.b2 * z2;
  const std::complex<double> d = 1.0 + band.a1 * z1 + band.a2 * z2;
  // std::norm is the squared magnitude, hence 10 and not 20. The floors keep the logarithm finite
  // where a notch cancels its centre completely.
  const double db = 10.0 * std::log10(std::fmax(std::norm(n), 1e-12) / std::fmax(std::norm(d), 1e-12));
  return std::isfinite(db) ? db : 0.0;
}
