/*
 * Adds blocks of samples to a channel's running peak, sum of squares and counts, from which
 * rmsLevel and decibelText make the figures to print. Blocks of finite samples take an SSE2 path;
 * a block with NaN or infinity is measured one sample at a time.
 */
#include "channel_levels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Whether every sample is finite, and the largest magnitude, four samples at a time.
bool finitePeak(const float* samples, int frames, float& peak) {
  // The mask clears the sign bit, giving the absolute value. Infinity and NaN both fail the
  // comparison with FLT_MAX.
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), largest = _mm_set1_ps(FLT_MAX);
  __m128 loudest = _mm_setzero_ps();
  int finite = 0xf;
  int index = 0;
  for (; index + 4 <= frames; index += 4) {
    const __m128 magnitude = _mm_and_ps(_mm_loadu_ps(samples + index), magnitudeBits);
    // A lane that fails once keeps its bit cleared to the end.
    finite &= _mm_movemask_ps(_mm_cmple_ps(magnitude, largest));
    loudest = _mm_max_ps(loudest, magnitude);
  }
  float lanes[4];
  _mm_storeu_ps(lanes, loudest);
  peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  for (; index < frames; ++index) {
    const float magnitude = std::fabs(samples[index]);
    // Written as a negation so that NaN is caught too. The peak is then incomplete, and
    // measureLevels does not use it.
    if (!(magnitude <= FLT_MAX)) return false;
    peak = std::max(peak, magnitude);
  }
  return finite == 0xf;
}

}  // namespace

void measureLevels(ChannelLevels& levels, const float* samples, int frames) {
  // Non-finite samples count as frames as well, so they weigh as silence in the RMS.
  levels.frames += static_cast<std::uint64_t>(frames);
  float peak = 0.0f;
  if (finitePeak(samples, frames, peak)) {
    // The same sum in the same order as sample by sample.
    double sum = levels.sumOfSquares;
    int index = 0;
    for (; index + 2 <= frames; index += 2) {
      // Loads just two floats, so nothing past the block is read.
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + index));
      const __m128d values = _mm_cvtps_pd(_mm_castsi128_ps(two));
      const __m128d squares = _mm_mul_pd(values, values);
      sum += _mm_cvtsd_f64(squares);
      sum += _mm_cvtsd_f64(_mm_unpackhi_pd(squares, squares));
    }
    for (; index < frames; ++index) sum += static_cast<double>(samples[index]) * samples[index];
    levels.sumOfSquares = sum;
    levels.peak = std::max(levels.peak, static_cast<double>(peak));
    return;
  }
  for (int index = 0; index < frames; ++index) {
    double sample = samples[index];
    if (!std::isfinite(sample)) {
      ++levels.nonFinite;
      continue;
    }
    double magnitude = std::fabs(sample);
    if (magnitude > levels.peak) levels.peak = magnitude;
    levels.sumOfSquares += sample * sample;
  }
}

double rmsLevel(const ChannelLevels& levels) {
  return levels.frames ? std::sqrt(levels.sumOfSquares / static_cast<double>(levels.frames)) : 0.0;
}

std::string decibelText(double linear) {
  // The negated test sends NaN here too, before the logarithm.
  if (!(linear > 0.0)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", 20.0 * std::log10(linear));
  return text;
}
