#include "kits/pad_synthesis.h"

#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_instance.h"
#include "kits/kick_synthesis.h"
#include "kits/kit_table.h"
#include "kits/loop_synthesis.h"
#include "engine/pad_edit_guard.h"
#include "kits/percussion_synthesis.h"
#include "kits/snare_synthesis.h"

namespace {

struct FixedPadRecipe {
  const char* name;
  float lengthFactor;  // seconds
  PadRenderer render;
};

constexpr int kFirstFixedPad = 2;
constexpr int kFirstLoopPad = 14;
constexpr int kHatChokeGroup = 1;

// Pads 2..15: the same length in every kit.
constexpr FixedPadRecipe kFixedPads[kPadCount - kFirstFixedPad] = {
    {"CP: Multi-Burst Layer", 0.42f, renderClap},
    {"RS: Maple Rim Click", 0.12f, renderRim},
    {"CH: Analog Metallic Hat", 0.085f, renderClosedHat},
    {"OH: Classic Shimmer Hat", 0.48f, renderOpenHat},
    {"CR: Studio Brass Crash", 1.3f, renderCrash},
    {"RD: Pure Bell Ping", 0.9f, renderRide},
    {"TM: Resonant Tom Hi", 0.3f, renderHighTom},
    {"TM: Floor Tom Low", 0.38f, renderLowTom},
    {"PC: 808 Cowbell", 0.28f, renderCowbell},
    {"PC: Clave Rosewood", 0.08f, renderClave},
    {"BS: Analog 808 Slide", 1.1f, renderBass},
    {"FX: Cyber Laser Zap", 0.22f, renderLaser},
    {"LP: 140bpm Break A", 1.714f, renderBreakLoop},
    {"LP: 140bpm Perc Loop", 1.714f, renderPercLoop},
};

void sizeBuffers(PadSound& sound, std::uint32_t frames) {
  sound.left.assign(frames, 0.0f);
  sound.right.assign(frames, 0.0f);
}

// A finished sound laid out as the pad will hold it, so the commit only swaps.
struct PreparedSample {
  std::string name;
  std::vector<float> left;
  std::vector<float> right;
  std::vector<float> pristineLeft;
  std::vector<float> pristineRight;
  int sampleRate = 0;
  bool isLoop = false;
};

PreparedSample prepareSample(PadSound& sound) {
  PreparedSample prepared;
  prepared.name = sound.name;
  prepared.left = std::move(sound.left);
  prepared.right = std::move(sound.right);
  prepared.pristineLeft = prepared.left;
  prepared.pristineRight = prepared.right;
  prepared.sampleRate = sound.sampleRate;
  prepared.isLoop = sound.isLoop;
  return prepared;
}

// Sixteen equal slices; the last one takes the remainder.
void sliceLoop(PadSample& sample) {
  const auto frames = static_cast<std::uint32_t>(sample.left.size());
  const std::uint32_t step = frames / kLoopSliceCount;
  for (int k = 0; k < kLoopSliceCount; ++k) {
    sample.slices[k].start = step * static_cast<std::uint32_t>(k);
    sample.slices[k].end = k == kLoopSliceCount - 1 ? frames : step * static_cast<std::uint32_t>(k + 1);
  }
  sample.sliceCount = kLoopSliceCount;
}

// Swaps the prepared buffers in; the pad's old buffers leave in `prepared` and are
// freed after the guard is released.
void installSample(PadSample& sample, PreparedSample& prepared) {
  sample.name.swap(prepared.name);
  sample.left.swap(prepared.left);
  sample.right.swap(prepared.right);
  sample.pristineLeft.swap(prepared.pristineLeft);
  sample.pristineRight.swap(prepared.pristineRight);
  sample.sampleRate = prepared.sampleRate;
  sample.isLoop = prepared.isLoop;
  // A computed sound is no section of any file.
  sample.sectionStart = 0.0f;
  sample.fileDuration = 0.0f;
  sample.isSectioned = false;
  sample.sliceCount = 0;
  if (sample.isLoop) sliceLoop(sample);
  sample.editCount = 0;
  sample.sourcePath.clear();
}

// Nothing may go on playing the old buffers.
void stopVoice(PadChannel& channel) {
  channel.playing.store(false);
  channel.pendingTrigger.store(false);
}

// The engine's working values return to the factory voice; routing, duck, mute and
// solo are the user's and stay.
void resetVoiceSettings(PadChannel& channel, std::uint32_t pad) {
  channel.volume = 0.9f;
  channel.pan = 0.0f;
  channel.smoothedVol = 0.9f;  // no glide from the previous sound's level
  channel.smoothedPan = 0.0f;
  channel.pitch = 0;
  channel.fine = 0.0f;
  channel.gate = 0.5f;
  channel.chokeGroup = pad == 4 || pad == 5 ? kHatChokeGroup : 0;
  channel.filterMode = 0;
  channel.cutoff = 20000.0f;
  channel.resonance = 0.0f;
  channel.attack = 0.001f;
  channel.decay = 0.4f;
  channel.sustain = 0.0f;
  channel.release = 0.05f;
}

}  // namespace

float synthesisRate(float hostRate) {
  if (!std::isfinite(hostRate) || hostRate < kLowestSynthesisRate) return kFallbackSynthesisRate;
  return hostRate > kHighestSynthesisRate ? kHighestSynthesisRate : hostRate;
}

PadSound renderPadSound(std::uint32_t pad, int kit, float hostRate) {
  PadSound sound;
  if (pad >= kPadCount) return sound;
  const StudioKit& row = kitRow(kit);
  const float fs = synthesisRate(hostRate);
  sound.sampleRate = static_cast<int>(fs);
  sound.isLoop = pad >= kFirstLoopPad;
  if (pad == 0) {
    const KickSettings settings = kickSettings(row, fs);
    sound.name = settings.name;
    sizeBuffers(sound, settings.frames);
    renderKick(settings, fs, sound.left, sound.right);
  } else if (pad == 1) {
    const SnareSettings settings = snareSettings(row, fs);
    sound.name = settings.name;
    sizeBuffers(sound, settings.frames);
    renderSnare(settings, fs, sound.left, sound.right);
  } else {
    const FixedPadRecipe& recipe = kFixedPads[pad - kFirstFixedPad];
    sound.name = recipe.name;
    sizeBuffers(sound, static_cast<std::uint32_t>(recipe.lengthFactor * fs));
    recipe.render(row, fs, sound.left, sound.right);
  }
  return sound;
}

void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit) {
  if (pad >= kPadCount) return;
  const int clampedKit = clampKit(kit);
  PreparedSample prepared;
  try {
    PadSound sound = renderPadSound(pad, clampedKit, instance.mix.hostRate);
    prepared = prepareSample(sound);
  } catch (const std::bad_alloc&) {
    return;  // out of memory: the pad keeps the sound it has
  }
  const int index = static_cast<int>(pad);
  PadEditGuard guard(instance, index);
  if (!guard.acquired()) return;
  PadChannel& channel = instance.pads[index];
  stopVoice(channel);
  installSample(channel.sample, prepared);
  channel.browseFolder.clear();
  resetVoiceSettings(channel, pad);
  instance.padKit[index] = clampedKit;
}

void selectKit(PluginInstance& instance, int kit) {
  instance.currentKit = clampKit(kit);
  for (std::uint32_t pad = 0; pad < kPadCount; ++pad) synthesizePad(instance, pad, instance.currentKit);
}
