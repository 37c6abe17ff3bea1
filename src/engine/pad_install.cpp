/*
 * Puts finished sounds on pads by swapping them in under a PadEditGuard. The install functions all
 * go through changePadSample, which stops the voice before the change runs and returns false
 * without running it when the guard is not acquired. Buffers are exchanged rather than copied, so
 * the old ones leave in the caller's object and are freed outside the guard.
 */
#include "engine/pad_install.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

constexpr int kLoopSliceCount = 16;

// Sixteen equal slices; the last one takes the remainder.
void sliceLoop(PadSample& sample) {
  const auto frames = static_cast<std::uint32_t>(sample.left.size());
  // The division rounds down: 1000 frames give a step of 62, so the last slice runs from 930 to
  // 1000. Under 16 frames the step is 0 and the last slice holds everything.
  const std::uint32_t step = frames / kLoopSliceCount;
  for (int k = 0; k < kLoopSliceCount; ++k) {
    sample.slices[k].start = step * static_cast<std::uint32_t>(k);
    sample.slices[k].end = k == kLoopSliceCount - 1 ? frames : step * static_cast<std::uint32_t>(k + 1);
  }
  sample.sliceCount = kLoopSliceCount;
}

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
  // Cleared first so that a sound that is no loop does not inherit the slice count of the loop it
  // replaces.
  sample.sliceCount = 0;
  if (sample.isLoop) sliceLoop(sample);
  std::copy_n(prepared.editList, prepared.editCount, sample.editList);
  sample.editCount = prepared.editCount;
  sample.sourcePath.clear();
  sample.origin = {};
  sample.fileMissing = false;
}

// The engine's working values return to the factory voice; routing, duck, mute and solo are the
// user's and stay. The voice is stopped, so its glides start from these values at its next start.
void resetVoiceSettings(PadChannel& channel, int chokeGroup) {
  const PadVoice& voice = kFactoryVoice;
  channel.volume.store(voice.volume);
  channel.pan.store(voice.pan);
  channel.pitch.store(voice.pitch);
  channel.fine.store(voice.fine);
  channel.gate.store(voice.gate);
  channel.chokeGroup.store(chokeGroup);
  channel.filterMode.store(voice.filterMode);
  channel.cutoff.store(voice.cutoff);
  channel.resonance.store(voice.resonance);
  channel.attack.store(voice.attack);
  channel.decay.store(voice.decay);
  channel.sustain.store(voice.sustain);
  channel.release.store(voice.release);
}

}  // namespace

void stopPadVoice(PadChannel& channel) {
  channel.playing.store(false);
  // A late start still pending would otherwise fire on the new sound.
  channel.pendingTrigger.store(false);
}

bool installLoadedSample(Engine& engine, int pad, PadSample& loaded) {
  return changePadSample(engine, pad, [&loaded](PadSample& sample) { std::swap(sample, loaded); });
}

bool installPadSound(Engine& engine, int pad, PreparedSample& prepared, int chokeGroup) {
  PadChannel& channel = engine.pads[pad];
  return changePadSample(engine, pad, [&](PadSample& sample) {
    installSample(sample, prepared);
    channel.browseFolder.clear();
    resetVoiceSettings(channel, chokeGroup);
  });
}

bool replacePadSound(Engine& engine, int pad, PreparedSample& prepared, std::uint32_t generation) {
  std::unique_lock<std::mutex> lock;
  // The lock comes first, so no other guard can change the pad between the comparison and the
  // install. The comparison must also come before the guard, which bumps the generation itself.
  if (!lockSampleMutex(engine, lock) || engine.pads[pad].sampleGeneration.load() != generation) return false;
  return changePadSample(engine, pad, std::move(lock), [&](PadSample& sample) { installSample(sample, prepared); });
}
