/*
 * Turns a kit row into one mono kick, written identically to both channels. The kit's recipe picks
 * a row of constants, kickSettings scales them by the kit's pitch, decay and drive, and renderKick
 * runs the result frame by frame: swept sine, recipe colour, click, soft clip, then bit reduction.
 * The noise count is taken from the same settings, so it has to follow the render loop whenever
 * that changes.
 */
#include "kits/kick_synthesis.h"

#include <algorithm>
#include <cmath>

#include "kits/soft_clip.h"
#include "kits/synth_primitives.h"
#include "kits/white_noise.h"

namespace {

struct KickRecipe {
  const char* name;
  float lengthFactor;  // seconds at decay 1
  float startHz;
  float endHz;
  float sweepRate;
  float amplitudeDecay;
  float driveMultiplier;
};

constexpr KickRecipe kKickRecipes[kRecipeCount] = {
    {"BD: 808 Sub Boom", 0.72f, 190.0f, 46.0f, 35.0f, 4.0f, 1.6f},
    {"BD: Classic House Punch", 0.42f, 230.0f, 52.0f, 40.0f, 7.0f, 1.6f},
    {"BD: Hard Snap Transient", 0.42f, 260.0f, 48.0f, 45.0f, 7.0f, 1.6f},
    {"BD: Industrial Wavefold", 0.42f, 260.0f, 48.0f, 45.0f, 7.0f, 2.5f},
    {"BD: Warm Lo-Fi Thump", 0.42f, 260.0f, 48.0f, 45.0f, 7.0f, 1.6f},
    {"BD: Studio Maple Kick", 0.5f, 175.0f, 54.0f, 45.0f, 7.0f, 1.6f},
    {"BD: Ind Crunch Drive", 0.42f, 290.0f, 48.0f, 45.0f, 7.0f, 2.5f},
    {"BD: UK Drill Deep Sub", 0.72f, 165.0f, 41.0f, 32.0f, 3.5f, 1.85f},
    {"BD: Liquid DnB Punch", 0.28f, 245.0f, 58.0f, 52.0f, 9.5f, 1.6f},
    {"BD: Hyper Crushed Kck", 0.42f, 310.0f, 55.0f, 48.0f, 7.0f, 2.8f},
    {"BD: 12-Bit Boom Thump", 0.5f, 185.0f, 49.0f, 45.0f, 5.5f, 1.6f},
    {"BD: Dark 80s Syn Kick", 0.42f, 210.0f, 47.0f, 45.0f, 7.0f, 1.6f},
};

constexpr int kHarmonicRecipe = 6;   // adds a decaying second harmonic
constexpr int kFoldRecipe = 9;       // sine fold and a 64-step quantiser

}  // namespace

KickSettings kickSettings(const StudioKit& kit, float fs) {
  const int recipe = kitRecipe(kit);
  const KickRecipe& r = kKickRecipes[recipe];
  KickSettings settings{};
  settings.name = r.name;
  settings.recipe = recipe;
  settings.frames = static_cast<std::uint32_t>(r.lengthFactor * kit.decay * fs);
  settings.startHz = kit.pitch * r.startHz;
  settings.endHz = kit.pitch * r.endHz;
  settings.sweepRate = r.sweepRate;
  // The floor limits how fast a very short kit can fade: decay 0.40 with recipe 0 gives 4.0 /
  // 0.55, about 7.3, instead of 10.
  settings.amplitudeRate = r.amplitudeDecay / std::max(kit.decay, 0.55f);
  settings.driveGain = r.driveMultiplier * relativeDrive(kit);
  settings.clickSpan = 0.005f * fs;
  settings.clickFrames = static_cast<std::uint32_t>(settings.clickSpan);
  settings.crush = kitCrushes(kit);
  return settings;
}

// Mirrors the loop in renderKick, which draws only while i is below both limits, so a kick shorter
// than its click draws fewer values.
std::uint64_t kickNoiseDraws(const KickSettings& settings) { return std::min(settings.frames, settings.clickFrames); }

void renderKick(const KickSettings& settings, float fs, std::span<float> left, std::span<float> right,
                RandomStream& noise) {
  SinePhase body;
  float held = 0.0f;
  const float sweepSpan = settings.startHz - settings.endHz;
  for (std::uint32_t i = 0; i < settings.frames; ++i) {
    const float t = frameTime(i, fs);
    const float hz = sweepSpan * std::exp(-settings.sweepRate * t) + settings.endHz;
    float s = advanceSine(body, hz, fs) * std::exp(-settings.amplitudeRate * t);
    if (settings.recipe == kHarmonicRecipe) {
      s += 0.35f * static_cast<float>(oscillatorSine(2.0 * body.phase)) * std::exp(-14.0f * t);
    } else if (settings.recipe == kFoldRecipe) {
      // The sine peaks near s = 0.714 and then turns back down, which folds a louder body: s = 1
      // gives about 0.81.
      s = std::sin(2.2f * s);
    }
    if (i < settings.clickFrames) {
      // Dividing by the unrounded span keeps u below 1: at 44100 Hz the span is 220.5 and the last
      // click frame, 219, gives about 0.993.
      const float u = static_cast<float>(i) / settings.clickSpan;
      const float click = whiteNoise(noise) * (1.0f - u) * 0.9f * env4(i);
      s += click + std::sin(static_cast<float>(2.0 * kTwoPi) * u) * (1.0f - u) * 0.7f;
    }
    float y = softClip(settings.driveGain * s);
    // Crush takes precedence, so a crushed kit with recipe 9 skips the 64-step quantiser. held has
    // to outlive the frame for the sample-and-hold.
    if (settings.crush) {
      y = crushed(held, y, i);
    } else if (settings.recipe == kFoldRecipe) {
      y = quantised(y, 64.0f);
    }
    left[i] = y;
  }
  std::copy(left.begin(), left.begin() + settings.frames, right.begin());
}
