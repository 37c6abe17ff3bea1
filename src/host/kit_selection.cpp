#include "host/kit_selection.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#include "engine/pad_install.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"
#include "kits/pad_synthesis.h"
#include "engine/pad_edit_guard.h"

namespace {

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

// The pads one pass of a rate change installs, as they stood when looked at.
struct RemakePlan {
  bool remake[kPadCount] = {};
  std::uint32_t generation[kPadCount] = {};  // a pad changed since keeps what it has
  bool replaced[kPadCount] = {};
};

// Where a pad's noise begins: on its kit's stream, after the pads before it (a kit change), or
// on a stream of its own (one pad's sound from a kit).
enum class PadNoise { kitStream, fresh };

// A kit's sounds. Synthesis runs on the caller's thread before the guard is taken; the install
// only swaps.
class KitSounds final : public PadSoundSource {
 public:
  // `remaking`: only the pads it plans take their sound, made again at the host rate, and keep
  // their settings; null: every pad takes its sound as a kit change gives it.
  KitSounds(PluginInstance& instance, int kit, PadNoise noise, RemakePlan* remaking = nullptr)
      : instance_(instance), kit_(kit), noise_(noise), remaking_(remaking) {}

  int sampleRate() const override { return static_cast<int>(synthesisRate(hostRate())); }
  std::size_t frames(int pad) const override { return padSoundFrames(static_cast<std::uint32_t>(pad), kit_, hostRate()); }

  bool make(int pad, PreparedSample& prepared) override {
    RandomStream noise = noiseBefore(pad);
    try {
      PadSound sound = renderPadSound(static_cast<std::uint32_t>(pad), kit_, hostRate(), noise);
      prepared = prepareSample(sound);
    } catch (const std::bad_alloc&) {
      return false;  // out of memory: the pad keeps the sound it has
    }
    noiseAfter_[pad] = noise;
    madeAfter_[pad] = true;
    return true;
  }

  void install(int pad, PreparedSample& prepared) override {
    if (remaking_) {
      if (remaking_->remake[pad])
        remaking_->replaced[pad] = replacePadSound(instance_.engine, pad, prepared, remaking_->generation[pad]);
      return;
    }
    if (!installPadSound(instance_.engine, pad, prepared, factoryChokeGroup(static_cast<std::uint32_t>(pad)))) return;
    instance_.padKit[pad] = kit_;
    adoptPadParameters(instance_, pad);
  }

 private:
  float hostRate() const { return instance_.engine.mix.hostRate; }

  // Where the pad before left the stream when it was made just now, else counted from the start.
  RandomStream noiseBefore(int pad) {
    if (noise_ == PadNoise::fresh || pad == 0) return {};
    if (madeAfter_[pad - 1]) return noiseAfter_[pad - 1];
    std::uint64_t draws = 0;
    for (int before = 0; before < pad; ++before) {
      if (!counted_[before]) draws_[before] = padNoiseDraws(static_cast<std::uint32_t>(before), kit_, hostRate());
      counted_[before] = true;
      draws += draws_[before];
    }
    return randomStreamAfter(draws);
  }

  PluginInstance& instance_;
  int kit_;
  PadNoise noise_;
  RemakePlan* remaking_;
  RandomStream noiseAfter_[kPadCount];
  bool madeAfter_[kPadCount] = {};
  std::uint64_t draws_[kPadCount] = {};  // each pad's noise, counted once when first needed
  bool counted_[kPadCount] = {};
};

void makeAndInstall(KitSounds& sounds, int pad) {
  PreparedSample prepared;
  if (sounds.make(pad, prepared)) sounds.install(pad, prepared);
}

// A studio kit's sound, edited or not: no file, no chop, no stand-in for a missing file.
bool isKitSound(const PadSample& sample) {
  return sample.sourcePath.empty() && sample.origin.cut.end == 0 && !sample.fileMissing && !sample.left.empty();
}

// When the pad still sounds a kit's sound made at another rate: its chain and generation as they
// stand, `chain` present.
void lookForRemake(Engine& engine, int pad, int rate, PadEditRecords& chain, std::uint32_t& generation) {
  std::unique_lock<std::mutex> lock;
  if (!lockSampleMutex(engine, lock)) return;
  const PadSample& sample = engine.pads[pad].sample;
  if (!isKitSound(sample) || sample.sampleRate == rate) return;
  chain.present = true;
  chain.count = sample.editCount;
  std::copy_n(sample.editList, sample.editCount, chain.edits);
  generation = engine.pads[pad].sampleGeneration.load();
}

}  // namespace

void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit) {
  if (pad >= kPadCount) return;
  KitSounds sounds(instance, clampKit(kit), PadNoise::fresh);
  makeAndInstall(sounds, static_cast<int>(pad));
}

int padOwnKit(PluginInstance& instance, int pad) {
  if (pad < 0 || pad >= kPadCount || instance.padKit[pad] == instance.currentKit) return -1;
  std::unique_lock<std::mutex> lock;
  if (!lockSampleMutex(instance.engine, lock)) return -1;
  return isKitSound(instance.engine.pads[pad].sample) ? instance.padKit[pad].load() : -1;
}

void selectKit(PluginInstance& instance, int kit) {
  const int selected = clampKit(kit);
  instance.currentKit = selected;
  KitSounds sounds(instance, selected, PadNoise::kitStream);
  for (int pad = 0; pad < kPadCount; ++pad) makeAndInstall(sounds, pad);
}

void selectKitWithEdits(PluginInstance& instance, int kit, const PadEditRecords (&edits)[kPadCount]) {
  const int selected = clampKit(kit);
  instance.currentKit = selected;
  KitSounds sounds(instance, selected, PadNoise::kitStream);
  installSoundsWithEdits(edits, sounds);
}

void remakeKitSoundsAtHostRate(PluginInstance& instance) {
  Engine& engine = instance.engine;
  const int rate = static_cast<int>(synthesisRate(engine.mix.hostRate));
  const int kit = instance.currentKit;
  PadEditRecords chains[kPadCount], kitPassChains[kPadCount];
  RemakePlan kitPass;
  bool replaced[kPadCount] = {};
  for (int pad = 0; pad < kPadCount; ++pad) {
    std::uint32_t generation = 0;
    lookForRemake(engine, pad, rate, chains[pad], generation);
    if (!chains[pad].present) continue;
    if (instance.padKit[pad] == kit) {
      kitPassChains[pad] = chains[pad];
      kitPass.remake[pad] = true;
      kitPass.generation[pad] = generation;
      continue;
    }
    // Stepped to another kit's sound, which was made alone.
    RemakePlan alone;
    alone.remake[pad] = true;
    alone.generation[pad] = generation;
    KitSounds sounds(instance, instance.padKit[pad], PadNoise::fresh, &alone);
    makeAndInstall(sounds, pad);
    replaced[pad] = alone.replaced[pad];
  }
  if (std::find(std::begin(kitPass.remake), std::end(kitPass.remake), true) != std::end(kitPass.remake)) {
    KitSounds sounds(instance, kit, PadNoise::kitStream, &kitPass);
    installSoundsWithEdits(kitPassChains, sounds);
  }
  // The chains of the pads made alone, and of any the kit pass could not finish.
  for (int pad = 0; pad < kPadCount; ++pad) chains[pad].present = replaced[pad] || kitPass.replaced[pad];
  restorePadEdits(engine, chains);
}
