#include "kits/loop_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kits/soft_clip.h"
#include "kits/synth_primitives.h"
#include "kits/white_noise.h"

namespace {

// Hit times in seconds, ascending; a hit sounds while start <= t < start + window.
constexpr float kBreakKicks[] = {0.0f, 0.428f, 0.857f, 1.285f};
constexpr float kBreakSnares[] = {0.428f, 1.285f};
constexpr float kBreakHats[] = {0.107f, 0.214f, 0.321f, 0.535f, 0.642f, 0.75f,
                                0.964f, 1.071f, 1.178f, 1.392f, 1.5f,  1.607f};
constexpr float kPercHits[] = {0.0f, 0.214f, 0.428f, 0.642f, 0.857f, 1.071f, 1.285f, 1.5f};

constexpr float kKickWindow = 0.2f;
constexpr float kSnareWindow = 0.25f;
constexpr float kHatWindow = 0.06f;
constexpr float kPercWindow = 0.1f;

// One list of hits sharing a window. Time only moves forward and the hits' ends ascend
// with their starts, so hits that have ended are skipped for good; the hits still looked
// at are exactly those with start <= t < start + window.
struct HitList {
  std::span<const float> starts;
  float window;
  std::size_t firstUnfinished = 0;
};

template <typename OnHit>
void forActiveHits(HitList& list, float t, OnHit onHit) {
  const std::size_t count = list.starts.size();
  while (list.firstUnfinished < count && !(t < list.starts[list.firstUnfinished] + list.window)) {
    ++list.firstUnfinished;
  }
  for (std::size_t k = list.firstUnfinished; k < count && list.starts[k] <= t; ++k) {
    if (t < list.starts[k] + list.window) onHit(t - list.starts[k]);
  }
}

// Noise bursts; noise is drawn only for hits that sound.
void addNoiseHits(float& sum, HitList& list, float t, float decayRate, float level, RandomStream& noise) {
  forActiveHits(list, t, [&](float d) { sum += whiteNoise(noise) * std::exp(-decayRate * d) * level; });
}

// One per frame and hit sounding in any of `lists`.
template <std::size_t Lists>
std::uint64_t hitFrames(float fs, std::uint32_t frames, HitList (&&lists)[Lists]) {
  std::uint64_t draws = 0;
  for (std::uint32_t i = 0; i < frames; ++i)
    for (HitList& list : lists) forActiveHits(list, frameTime(i, fs), [&](float) { ++draws; });
  return draws;
}

}  // namespace

std::uint64_t breakLoopNoiseDraws(float fs, std::uint32_t frames) {
  return hitFrames(fs, frames, {HitList{kBreakSnares, kSnareWindow}, HitList{kBreakHats, kHatWindow}});
}

std::uint64_t percLoopNoiseDraws(float fs, std::uint32_t frames) {
  return hitFrames(fs, frames, {HitList{kPercHits, kPercWindow}});
}

void renderBreakLoop(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  HitList kicks{kBreakKicks, kKickWindow};
  HitList snares{kBreakSnares, kSnareWindow};
  HitList hats{kBreakHats, kHatWindow};
  // One kick oscillator for the whole bar: it rests between kicks and carries on where it stopped.
  SinePhase kick;
  for (std::uint32_t i = 0; i < left.size(); ++i) {
    const float t = frameTime(i, fs);
    float s = 0.0f;
    forActiveHits(kicks, t, [&](float d) {
      s += advanceSine(kick, 60.0f + 120.0f * std::exp(-30.0f * d), fs) * std::exp(-15.0f * d) * 0.85f;
    });
    addNoiseHits(s, snares, t, 20.0f, 0.75f, noise);
    addNoiseHits(s, hats, t, 50.0f, 0.45f, noise);
    left[i] = softClip(s);
  }
  std::copy(left.begin(), left.end(), right.begin());
}

void renderPercLoop(const StudioKit&, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  HitList hits{kPercHits, kPercWindow};
  for (std::uint32_t i = 0; i < left.size(); ++i) {
    float s = 0.0f;
    addNoiseHits(s, hits, frameTime(i, fs), 30.0f, 0.55f, noise);
    left[i] = softClip(s);
  }
  std::copy(left.begin(), left.end(), right.begin());
}
