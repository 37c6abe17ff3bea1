/*
 * Turns a kit into a fixed set of snare settings and renders the sound from them. snareSettings
 * picks the recipe row and scales it by the kit's pitch, decay and drive; snareNoiseDraws and
 * renderSnare then both rely on the resulting frame count. Settings hold lengths in frames, so
 * renderSnare needs the same rate they were made with.
 */
#include "kits/snare_synthesis.h"

#include <algorithm>
#include <cmath>

#include "kits/soft_clip.h"
#include "kits/synth_primitives.h"
#include "kits/white_noise.h"

namespace {

struct SnareRecipe {
  const char* name;
  float lengthFactor;
  float bodyHz;
  float secondRatio;
  float toneDecay;
  float noiseDecay;
  float gain;
};

// The row position is the recipe number, so moving a row also means changing the two recipe
// constants below.
constexpr SnareRecipe kSnareRecipes[kRecipeCount] = {
    {"SD: 808 Trap Snap", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Classic Analog Body", 0.38f, 195.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Punch Crack Tight", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Cyber Gated Noise", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Lo-Fi Brush Muted", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Studio Snare Wire", 0.38f, 185.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Ind Metal Crunch", 0.38f, 210.0f, 1.72f, 22.0f, 14.0f, 2.1f},
    {"SD: Drill Crisp Rim", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Liquid Tight Pop", 0.24f, 235.0f, 1.55f, 28.0f, 22.0f, 1.5f},
    {"SD: Hyperpop Bit Snap", 0.38f, 260.0f, 1.55f, 22.0f, 14.0f, 2.1f},
    {"SD: 12-Bit Boom Smack", 0.38f, 210.0f, 1.55f, 22.0f, 14.0f, 1.5f},
    {"SD: Dark 80s Gated SD", 0.44f, 175.0f, 1.55f, 22.0f, 7.5f, 1.5f},
};

constexpr int kQuantiseRecipe = 9;   // 48-step quantiser
constexpr int kGatedRecipe = 11;
constexpr float kGateTime = 0.24f;   // seconds

}  // namespace

SnareSettings snareSettings(const StudioKit& kit, float fs) {
  const int recipe = kitRecipe(kit);
  const SnareRecipe& r = kSnareRecipes[recipe];
  SnareSettings settings{};
  settings.name = r.name;
  settings.recipe = recipe;
  // With a decay of 1, a factor of 0.38 at 44100 Hz gives 16758 frames.
  settings.frames = static_cast<std::uint32_t>(r.lengthFactor * fs * kit.decay);
  settings.bodyHz = kit.pitch * r.bodyHz;
  settings.secondRatio = r.secondRatio;
  settings.toneDecay = r.toneDecay;
  settings.noiseDecay = r.noiseDecay;
  // The floor limits how fast short kits lose their noise: a decay of 0.4 turns a rate of 14 into
  // 23.3 instead of 35.
  settings.noiseDivisor = std::max(kit.decay, 0.6f);
  settings.gated = recipe == kGatedRecipe;
  settings.gain = r.gain * relativeDrive(kit);
  settings.clickSpan = 0.004f * fs;
  // Truncated, 176.4 becoming 176 at 44100 Hz, so the click's ramp stays above zero on its last
  // frame.
  settings.clickFrames = static_cast<std::uint32_t>(settings.clickSpan);
  settings.crush = kitCrushes(kit);
  return settings;
}

std::uint64_t snareNoiseDraws(const SnareSettings& settings) { return 2 * std::uint64_t{settings.frames}; }

// Writes settings.frames frames without looking at the span sizes, so both spans must hold at
// least that many.
void renderSnare(const SnareSettings& settings, float fs, std::span<float> left, std::span<float> right, RandomStream& noise) {
  SinePhase body;
  SinePhase overtone;
  const double overtoneIncrement = phaseIncrement(settings.secondRatio * settings.bodyHz, fs);
  float heldL = 0.0f;
  float heldR = 0.0f;
  for (std::uint32_t i = 0; i < settings.frames; ++i) {
    const float t = frameTime(i, fs);
    // The pitch starts 80 Hz above the body and falls to it, while the overtone keeps a fixed
    // pitch.
    const float bodySine = advanceSine(body, 80.0f * std::exp(-30.0f * t) + settings.bodyHz, fs);
    const float overtoneSine = advanceSineBy(overtone, overtoneIncrement);
    const float tone = (0.7f * bodySine + 0.3f * overtoneSine) * std::exp(-settings.toneDecay * t);
    const float noiseL = whiteNoise(noise);
    const float noiseR = whiteNoise(noise);
    float envelope = std::exp(-settings.noiseDecay * t / settings.noiseDivisor) * env4(i);
    // The factor is 1 at the gate time, so the cut begins without a step; the tone is not gated.
    if (settings.gated && t > kGateTime) envelope *= std::exp(-60.0f * (t - kGateTime));
    float l = softClip((0.8f * noiseL * envelope + 0.6f * tone) * settings.gain);
    float r = softClip((0.8f * noiseR * envelope + 0.6f * tone) * settings.gain);
    if (i < settings.clickFrames) {
      // Added after softClip, so the click is not saturated and can lift the peak.
      const float step = (1.0f - static_cast<float>(i) / settings.clickSpan) * 0.6f * env4(i);
      l += step;
      r += step;
    }
    // Crushing takes precedence, so a crushed kit skips the 48-step grid even with that recipe.
    if (settings.crush) {
      l = crushed(heldL, l, i);
      r = crushed(heldR, r, i);
    } else if (settings.recipe == kQuantiseRecipe) {
      l = quantised(l, 48.0f);
      r = quantised(r, 48.0f);
    }
    left[i] = l;
    right[i] = r;
  }
}
