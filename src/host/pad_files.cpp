/*
 * Loads files onto pads by decoding into a local PadSample and then swapping it in, so a failed
 * decode or a busy pad leaves the old sound playing. Loads with slicing continue into chopToPads,
 * and library.slicerSource carries the file, section and length from one such load to the next
 * section request. Folder steps and random kits use the same swap, and record the folder that
 * later steps browse from.
 */
#include "host/pad_files.h"

#include <new>
#include <random>

#include "engine/editor_strikes.h"
#include "engine/pad_install.h"
#include "host/kit_selection.h"
#include "host/pad_chop.h"
#include "host/pad_voice_presets.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"
#include "samples/pad_folder_browse.h"
#include "samples/random_kit.h"
#include "samples/slicing.h"

namespace {

constexpr float kAuditionVelocity = 0.95f;
constexpr float kSlicerSectionSeconds = 16.0f;
constexpr float kSlicerTailSeconds = 4.0f;  // a section starting this near the end wraps to the start

bool isPad(int pad) { return pad >= 0 && pad < kPadCount; }

// Decoded off the guard, swapped in under it.
WaveStatus putFileOnPad(Engine& engine, int pad, const std::filesystem::path& path, float sectionStart,
                        LoadSlicing slicing, PadSample& sound) {
  WaveStatus status;
  try {
    status = prepareFileSound(path, sectionStart, slicing, sound);
  } catch (const std::bad_alloc&) {
    return WaveStatus::outOfMemory;
  }
  if (status != WaveStatus::loaded) return status;
  // A successful install leaves the pad's former sound in `sound`, which is how chopToPads
  // collects its undo; here it is freed when the caller's local goes out of scope.
  return installLoadedSample(engine, pad, sound) ? WaveStatus::loaded : WaveStatus::padBusy;
}

}  // namespace

// The pad is not checked here; the callers in this file have already passed it through isPad.
void auditionPad(PluginInstance& instance, int pad) {
  VoiceStart start;
  start.velocity = kAuditionVelocity;
  start.hostRate = instance.engine.mix.hostRate;
  triggerPadLocked(instance.engine, pad, start, 0.0f, 0.0);
}

WaveStatus loadSampleIntoPad(PluginInstance& instance, int pad, const std::filesystem::path& path) {
  if (!isPad(pad) || path.empty()) return WaveStatus::cannotOpen;
  PadSample sound;
  const WaveStatus status = putFileOnPad(instance.engine, pad, path, -1.0f, LoadSlicing::none, sound);
  if (status != WaveStatus::loaded) return status;
  notePadFolder(instance.library, instance.engine.pads[pad], pad, path);
  auditionPad(instance, pad);
  return status;
}

WaveStatus loadFileIntoPad(PluginInstance& instance, int pad, const std::filesystem::path& path, float sectionStart,
                           LoadSlicing slicing) {
  // Unlike loadSampleIntoPad, which refuses a bad pad, this falls back to pad 0, for negative
  // numbers too.
  if (!isPad(pad)) pad = 0;
  PadSample sound;
  const WaveStatus status = putFileOnPad(instance.engine, pad, path, sectionStart, slicing, sound);
  if (status != WaveStatus::loaded) return status;
  // Reached only after a successful load, so a failed one leaves the slicer's remembered file
  // usable for the next section.
  SlicerSource& slicer = instance.library.slicerSource;
  slicer.active = slicing != LoadSlicing::none;
  if (slicer.active) {
    // Taken from the pad because `sound` no longer holds the new sample after the swap, and read
    // before chopToPads, which puts a slice on this pad as well.
    const PadSample& loaded = instance.engine.pads[pad].sample;
    slicer.path = path;
    slicer.sectionStart = loaded.sectionStart;
    slicer.duration = loaded.fileDuration;
    chopToPads(instance, pad);
  }
  return status;
}

WaveStatus nextSlicerSection(PluginInstance& instance, int pad) {
  // A copy, because loadFileIntoPad rewrites slicerSource while still using the path passed to it.
  const SlicerSource slicer = instance.library.slicerSource;
  if (!slicer.active || slicer.path.empty() || slicer.duration <= kSlicerSectionSeconds + 0.5f)
    return WaveStatus::noData;
  // With a 60 s file, a section at 32 moves to 48, since 48 is below 56; from 48 the next would be
  // 64, so it wraps to 0. Files of 16.5 s or less were turned away above, having no useful second
  // section.
  const float start = slicer.sectionStart + kSlicerSectionSeconds >= slicer.duration - kSlicerTailSeconds
                          ? 0.0f
                          : slicer.sectionStart + kSlicerSectionSeconds;
  return loadFileIntoPad(instance, pad, slicer.path, start, LoadSlicing::transients);
}

bool stepPadSound(PluginInstance& instance, int pad, int direction) {
  if (!isPad(pad)) return false;
  PadChannel& channel = instance.engine.pads[pad];
  const PadStep step = choosePadStep(instance.library, channel, pad, direction);
  if (step.kind == PadStep::nothing) return false;
  if (step.kind == PadStep::nextStudioKit) {
    // Adding kKitCount - 1 steps back without a negative remainder, so kit 0 wraps to the last
    // kit. A direction of 0 counts as back.
    const int kit = (instance.padKit[pad] + (direction > 0 ? 1 : kKitCount - 1)) % kKitCount;
    synthesizePad(instance, static_cast<std::uint32_t>(pad), kit);
    return true;
  }
  PadSample sound;
  if (putFileOnPad(instance.engine, pad, step.path, -1.0f, LoadSlicing::none, sound) != WaveStatus::loaded)
    return false;
  // Noted only after the load succeeded, so a file that fails does not move the pad to another
  // folder.
  channel.browseFolder = step.folder;
  instance.library.lastFolder = step.folder;
  return true;
}

bool stepPadSample(PluginInstance& instance, int pad, int direction) {
  if (!stepPadSound(instance, pad, direction)) return false;
  auditionPad(instance, pad);
  return true;
}

UserScanResult scanUserFolderIntoKit(PluginInstance& instance, const std::filesystem::path& folder) {
  const UserScanResult result = scanUserFolder(instance.library, folder);
  // An empty pool leaves the pads alone; the scan result is returned either way.
  buildRandomKit(instance);
  return result;
}

bool buildRandomKit(PluginInstance& instance) {
  SampleLibrary& library = instance.library;
  if (library.folderList.empty()) return false;
  std::random_device seed;
  std::mt19937 random(seed());
  const KitFiles files = chooseRandomKit(library.folderList, random);
  for (int pad = 0; pad < kPadCount; ++pad) {
    PadSample sound;
    // A file that fails to load leaves the pad's sound; its folder and voice are still reset.
    if (putFileOnPad(instance.engine, pad, files[pad], -1.0f, LoadSlicing::none, sound) == WaveStatus::padBusy)
      continue;
    // Points the pad at the root of the pool instead of the folder its previous sound came from.
    instance.engine.pads[pad].browseFolder = library.folderListRoot;
    applyRandomKitVoice(instance, pad);
  }
  return true;
}

bool slicerOneShot(PluginInstance& instance, int pad) {
  return changePadSample(instance.engine, pad, [](PadSample& sample) { sample.sliceCount = 0; });
}

bool slicerSixteenSlices(PluginInstance& instance, int pad) {
  // The slices are set first because chopToPads plans from the pad's sample as it then stands. If
  // the chop fails, the pad keeps its equal slices.
  if (!changePadSample(instance.engine, pad, makeEqualSlices)) return false;
  return chopToPads(instance, pad);
}

bool slicerAutoTransient(PluginInstance& instance, int pad) {
  // Only marks the slices on this pad; unlike the sixteen-slice command, it does not spread them
  // over the others.
  return changePadSample(instance.engine, pad, detectTransients);
}
