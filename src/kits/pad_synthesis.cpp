/*
 * Renders any pad of a kit into a pair of buffers, and reports its length and noise use without
 * rendering. Pads 0 and 1 take their settings from the kit row; the rest look up a fixed recipe by
 * pad number minus two. The three entry points clamp the kit and the rate in the same way, so
 * their answers agree for the same arguments.
 */
#include "kits/pad_synthesis.h"

#include <cmath>

#include "kits/kick_synthesis.h"
#include "kits/kit_table.h"
#include "kits/loop_synthesis.h"
#include "kits/percussion_synthesis.h"
#include "kits/snare_synthesis.h"

namespace {

// One signature serves all fixed pads, so a new sound needs only a table row. noiseDraws has to
// count exactly what render draws.
struct FixedPadRecipe {
  const char* name;
  float lengthFactor;  // seconds
  PadRenderer render;
  NoiseDrawCount noiseDraws;
};

constexpr std::uint32_t kFirstFixedPad = 2;
constexpr std::uint32_t kFirstLoopPad = 14;

// Pads 2..15: the same length in every kit.
constexpr FixedPadRecipe kFixedPads[kKitPadCount - kFirstFixedPad] = {
    {"CP: Multi-Burst Layer", 0.42f, renderClap, clapNoiseDraws},
    {"RS: Maple Rim Click", 0.12f, renderRim, noNoiseDraws},
    {"CH: Analog Metallic Hat", 0.085f, renderClosedHat, twoNoiseDrawsPerFrame},
    {"OH: Classic Shimmer Hat", 0.48f, renderOpenHat, twoNoiseDrawsPerFrame},
    {"CR: Studio Brass Crash", 1.3f, renderCrash, twoNoiseDrawsPerFrame},
    {"RD: Pure Bell Ping", 0.9f, renderRide, oneNoiseDrawPerFrame},
    {"TM: Resonant Tom Hi", 0.3f, renderHighTom, noNoiseDraws},
    {"TM: Floor Tom Low", 0.38f, renderLowTom, noNoiseDraws},
    {"PC: 808 Cowbell", 0.28f, renderCowbell, noNoiseDraws},
    {"PC: Clave Rosewood", 0.08f, renderClave, noNoiseDraws},
    {"BS: Analog 808 Slide", 1.1f, renderBass, noNoiseDraws},
    {"FX: Cyber Laser Zap", 0.22f, renderLaser, noNoiseDraws},
    {"LP: 140bpm Break A", 1.714f, renderBreakLoop, breakLoopNoiseDraws},
    {"LP: 140bpm Perc Loop", 1.714f, renderPercLoop, percLoopNoiseDraws},
};

void sizeBuffers(PadSound& sound, std::uint32_t frames) {
  sound.left.assign(frames, 0.0f);
  sound.right.assign(frames, 0.0f);
}

}  // namespace

// NaN, infinities and rates that are too low get the fallback, while finite rates that are too
// high are capped. Testing isfinite first matters because NaN would pass both comparisons.
float synthesisRate(float hostRate) {
  if (!std::isfinite(hostRate) || hostRate < kLowestSynthesisRate) return kFallbackSynthesisRate;
  return hostRate > kHighestSynthesisRate ? kHighestSynthesisRate : hostRate;
}

std::uint32_t padSoundFrames(std::uint32_t pad, int kit, float hostRate) {
  if (pad >= kKitPadCount) return 0;
  const StudioKit& row = kitRow(kit);
  const float fs = synthesisRate(hostRate);
  if (pad == 0) return kickSettings(row, fs).frames;
  if (pad == 1) return snareSettings(row, fs).frames;
  // The product is truncated to whole frames: the 0.42 s clap takes about 20160 frames at 48000
  // Hz.
  return static_cast<std::uint32_t>(kFixedPads[pad - kFirstFixedPad].lengthFactor * fs);
}

std::uint64_t padNoiseDraws(std::uint32_t pad, int kit, float hostRate) {
  if (pad >= kKitPadCount) return 0;
  const StudioKit& row = kitRow(kit);
  const float fs = synthesisRate(hostRate);
  if (pad == 0) return kickNoiseDraws(kickSettings(row, fs));
  if (pad == 1) return snareNoiseDraws(snareSettings(row, fs));
  return kFixedPads[pad - kFirstFixedPad].noiseDraws(fs, padSoundFrames(pad, kit, hostRate));
}

PadSound renderPadSound(std::uint32_t pad, int kit, float hostRate, RandomStream& noise) {
  PadSound sound;
  // An unknown pad returns a default sound and leaves the noise stream untouched.
  if (pad >= kKitPadCount) return sound;
  const StudioKit& row = kitRow(kit);
  const float fs = synthesisRate(hostRate);
  // Drops any fraction, though rendering still uses the exact fs: 44100.5 is stored as 44100.
  sound.sampleRate = static_cast<int>(fs);
  sound.isLoop = pad >= kFirstLoopPad;
  // Sizing has to come first, since the renderers write in place and the loop renderers take their
  // frame count from the buffer's size.
  sizeBuffers(sound, padSoundFrames(pad, kit, hostRate));
  if (pad == 0) {
    const KickSettings settings = kickSettings(row, fs);
    sound.name = settings.name;
    renderKick(settings, fs, sound.left, sound.right, noise);
  } else if (pad == 1) {
    const SnareSettings settings = snareSettings(row, fs);
    sound.name = settings.name;
    renderSnare(settings, fs, sound.left, sound.right, noise);
  } else {
    const FixedPadRecipe& recipe = kFixedPads[pad - kFirstFixedPad];
    sound.name = recipe.name;
    recipe.render(row, fs, sound.left, sound.right, noise);
  }
  return sound;
}
