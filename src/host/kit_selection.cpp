#include "host/kit_selection.h"

#include <new>
#include <utility>

#include "engine/pad_install.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"
#include "kits/pad_synthesis.h"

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

// Synthesis runs on the caller's thread before the guard is taken; the commit only swaps.
void synthesizeWith(PluginInstance& instance, std::uint32_t pad, int kit, RandomStream& noise) {
  PreparedSample prepared;
  try {
    PadSound sound = renderPadSound(pad, kit, instance.engine.mix.hostRate, noise);
    prepared = prepareSample(sound);
  } catch (const std::bad_alloc&) {
    return;  // out of memory: the pad keeps the sound it has
  }
  const int index = static_cast<int>(pad);
  if (!installPadSound(instance.engine, index, prepared, factoryChokeGroup(pad))) return;
  instance.padKit[index] = kit;
  adoptPadParameters(instance, index);
}

}  // namespace

void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit) {
  if (pad >= kPadCount) return;
  RandomStream noise;
  synthesizeWith(instance, pad, clampKit(kit), noise);
}

void selectKit(PluginInstance& instance, int kit) {
  const int selected = clampKit(kit);
  instance.currentKit = selected;
  RandomStream noise;
  for (std::uint32_t pad = 0; pad < kPadCount; ++pad) synthesizeWith(instance, pad, selected, noise);
}
