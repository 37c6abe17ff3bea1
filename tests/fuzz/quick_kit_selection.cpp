// A kit change synthesises sixteen pads in about 17 ms, while the reader takes microseconds: the
// fuzzers install a short sound instead, made from the kit and pad numbers alone, through the same
// guarded install and parameter adoption, so that a run reaches millions of inputs. The kit
// number is the only thing a chunk hands to synthesis, and the kit tests cover what it makes.
#include <cmath>

#include "engine/pad_install.h"
#include "host/kit_selection.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"
#include "kits/pad_synthesis.h"

namespace {

constexpr int kQuickFrames = 256;

void installQuickSound(PluginInstance& instance, std::uint32_t pad, int kit) {
  PreparedSample prepared;
  prepared.name = "quick";
  prepared.left.resize(kQuickFrames);
  for (int i = 0; i < kQuickFrames; ++i)
    prepared.left[i] = 0.5f * std::sin(0.01f * static_cast<float>(i * (static_cast<int>(pad) + 1) + kit));
  prepared.right = prepared.left;
  prepared.pristineLeft = prepared.left;
  prepared.pristineRight = prepared.right;
  prepared.sampleRate = 44100;
  prepared.isLoop = pad >= 14;
  const int index = static_cast<int>(pad);
  if (!installPadSound(instance.engine, index, prepared, factoryChokeGroup(pad))) return;
  instance.padKit[index] = kit;
  adoptPadParameters(instance, index);
}

}  // namespace

void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit) {
  if (pad < kPadCount) installQuickSound(instance, pad, clampKit(kit));
}

void selectKit(PluginInstance& instance, int kit) {
  instance.currentKit = clampKit(kit);
  for (std::uint32_t pad = 0; pad < kPadCount; ++pad) installQuickSound(instance, pad, instance.currentKit);
}
