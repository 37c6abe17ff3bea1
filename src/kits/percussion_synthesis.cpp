/*
 * Fills both channels of a pad frame by frame: each renderer builds its source from sines, squares
 * or noise, shapes it with exponential decays and, except for the swept sines and the clave,
 * saturates it with softClip. The size of left sets the frame count, and mono sounds are computed
 * there and then copied to right. Oscillator phases are local and start at zero on each call, so
 * the noise stream is the only state carried from one pad to the next. The draw counters must
 * agree with the renderers' loops, because the next pad's place in the stream is worked out from
 * them.
 */
#include "kits/percussion_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kits/soft_clip.h"
#include "kits/synth_primitives.h"
#include "kits/white_noise.h"

namespace {

std::uint32_t frameCountOf(std::span<float> buffer) { return static_cast<std::uint32_t>(buffer.size()); }

// Right must be at least as long as left, since std::copy checks nothing.
void copyToRight(std::span<const float> left, std::span<float> right) {
  std::copy(left.begin(), left.end(), right.begin());
}

constexpr int kHatPartialCount = 6;
constexpr float kHatPartialsHz[kHatPartialCount] = {451.5f, 667.8f, 886.2f, 1184.4f, 1535.1f, 2068.5f};

// Noise over the mean of six inharmonic partials; each channel draws its own noise.
void renderHat(float fs, float noiseMix, float metalMix, float drive, float decayRate, std::span<float> left,
               std::span<float> right, RandomStream& noise) {
  SinePhase partials[kHatPartialCount];
  double increments[kHatPartialCount];
  for (int p = 0; p < kHatPartialCount; ++p) increments[p] = phaseIncrement(kHatPartialsHz[p], fs);
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    float metal = 0.0f;
    for (int p = 0; p < kHatPartialCount; ++p) metal += advanceSineBy(partials[p], increments[p]);
    // The mean keeps metal within -1..1. With mixes that sum to 1 the clipper's input stays within
    // 0.72 * drive, which is 1.08 for the closed hat.
    metal /= static_cast<float>(kHatPartialCount);
    const float envelope = drive * std::exp(-decayRate * t);
    // Left draws before right in every frame, and swapping the two lines would exchange the
    // channels' noise. The metal is common to both, so it stays in the centre.
    const float xL = 0.72f * (noiseMix * whiteNoise(noise) + metalMix * metal);
    const float xR = 0.72f * (noiseMix * whiteNoise(noise) + metalMix * metal);
    left[i] = softClip(envelope * xL);
    right[i] = softClip(envelope * xR);
  }
}

// A sine whose pitch falls exponentially from base + drop to base; no saturation.
void renderSweptSine(float fs, float baseHz, float dropHz, float sweepRate, float decayRate, std::span<float> left,
                     std::span<float> right) {
  SinePhase tone;
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    // The increment is formed anew each frame because the pitch moves. With base 140, drop 110 and
    // sweep rate 32, the tone starts at 250 Hz and has lost half the drop after about 22 ms.
    left[i] = advanceSine(tone, baseHz + dropHz * std::exp(-sweepRate * t), fs) * std::exp(-decayRate * t);
  }
  copyToRight(left, right);
}

constexpr int kClapBurstCount = 4;
constexpr float kClapBurstStarts[kClapBurstCount] = {0.0f, 0.011f, 0.023f, 0.036f};  // seconds

}  // namespace

std::uint64_t noNoiseDraws(float, std::uint32_t) { return 0; }
std::uint64_t oneNoiseDrawPerFrame(float, std::uint32_t frames) { return frames; }
// Widened before doubling, as a 32-bit product would wrap from 2^31 frames on.
std::uint64_t twoNoiseDrawsPerFrame(float, std::uint32_t frames) { return 2 * std::uint64_t{frames}; }

// Two a frame for every burst begun.
std::uint64_t clapNoiseDraws(float fs, std::uint32_t frames) {
  // Counted frame by frame with the same float comparison as renderClap, so rounding cannot make
  // the two disagree. At 44100 Hz the second burst begins at frame 486, so 1000 frames draw 2 *
  // 1000 + 2 * 514 = 3028 values.
  std::uint64_t draws = 0;
  for (std::uint32_t i = 0; i < frames; ++i)
    for (float start : kClapBurstStarts) draws += frameTime(i, fs) < start ? 0 : 2;
  return draws;
}

void renderClap(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    float sumL = 0.0f;
    float sumR = 0.0f;
    for (float start : kClapBurstStarts) {
      // A burst that has not begun draws nothing, so a frame takes two values at first and eight
      // once all four bursts sound.
      if (t < start) continue;
      const float envelope = std::exp(-32.0f * (t - start));
      sumL += whiteNoise(noise) * envelope;
      sumR += whiteNoise(noise) * envelope;
    }
    left[i] = softClip(1.3f * sumL);
    right[i] = softClip(1.3f * sumR);
  }
}

void renderRim(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  SinePhase low;
  SinePhase high;
  const double lowIncrement = phaseIncrement(520.0f, fs);
  const double highIncrement = phaseIncrement(1740.0f, fs);
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    const float lowSine = advanceSineBy(low, lowIncrement);
    const float highSine = advanceSineBy(high, highIncrement);
    // The input cannot exceed 1.7 * 1.6 = 2.72, below the 3 at which softClip reaches 1.
    left[i] = softClip(1.7f * std::exp(-50.0f * t) * (lowSine + 0.6f * highSine));
  }
  copyToRight(left, right);
}

void renderClosedHat(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  renderHat(fs, 0.45f, 0.55f, 1.5f, 52.0f, left, right, noise);
}

// The slower decay makes the long tail: 60 dB down after about 0.92 s, against 0.13 s for the
// closed hat.
void renderOpenHat(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  renderHat(fs, 0.5f, 0.5f, 1.4f, 7.5f, left, right, noise);
}

void renderCrash(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float envelope = 0.85f * std::exp(-3.2f * frameTime(i, fs));
    left[i] = softClip(envelope * whiteNoise(noise));
    right[i] = softClip(envelope * whiteNoise(noise));
  }
}

void renderRide(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  SinePhase bell;
  SinePhase overtone;
  const double bellIncrement = phaseIncrement(2640.0f, fs);
  const double overtoneIncrement = phaseIncrement(4250.0f, fs);
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    const float bellSine = advanceSineBy(bell, bellIncrement);
    const float overtoneSine = advanceSineBy(overtone, overtoneIncrement);
    const float tone = (0.7f * bellSine + 0.3f * overtoneSine) * std::exp(-4.5f * t);
    // One value serves both channels, so the ride takes half as many draws per frame as the crash.
    // The noise fades faster than the tone and leaves the bell ringing.
    left[i] = softClip(1.2f * (0.3f * whiteNoise(noise) * std::exp(-6.0f * t) + tone));
  }
  copyToRight(left, right);
}

void renderHighTom(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  renderSweptSine(fs, 140.0f, 110.0f, 32.0f, 11.0f, left, right);
}

void renderLowTom(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  renderSweptSine(fs, 75.0f, 85.0f, 26.0f, 9.0f, left, right);
}

void renderCowbell(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  SinePhase low;
  SinePhase high;
  const double lowIncrement = phaseIncrement(kit.pitch * 587.0f, fs);
  const double highIncrement = phaseIncrement(kit.pitch * 845.0f, fs);
  const float drive = relativeDrive(kit);
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    // The sum is -2, 0 or 2, so halving it gives full swing where the squares agree and silence
    // where they oppose.
    const float squares = advanceSquare(low, lowIncrement) + advanceSquare(high, highIncrement);
    left[i] = softClip(0.5f * squares * std::exp(-15.0f * frameTime(i, fs)) * 1.5f * drive);
  }
  copyToRight(left, right);
}

void renderClave(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  SinePhase wood;
  const double increment = phaseIncrement(2400.0f, fs);
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    left[i] = advanceSineBy(wood, increment) * std::exp(-75.0f * frameTime(i, fs));
  }
  copyToRight(left, right);
}

// The slide is linear and has no floor: it would reach 0 Hz at 3.4 s, where the envelope is down
// to about 0.0006.
void renderBass(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  SinePhase sub;
  for (std::uint32_t i = 0; i < frameCountOf(left); ++i) {
    const float t = frameTime(i, fs);
    // Slides from 68 Hz through 48 Hz at one second.
    left[i] = softClip(2.1f * advanceSine(sub, 48.0f + 20.0f * (1.0f - t), fs) * std::exp(-2.2f * t));
  }
  copyToRight(left, right);
}

void renderLaser(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream&) {
  renderSweptSine(fs, 70.0f, 3200.0f, 28.0f, 14.0f, left, right);
}
