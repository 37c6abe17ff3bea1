// A kit change synthesises sixteen pads in about 17 ms, while the reader takes microseconds: the
// fuzzers link this short sound, made from the kit and pad numbers alone, instead of the kits'
// synthesis, and keep the rest of a kit change (the guarded install, the parameters following the
// voices), so that a run reaches millions of inputs. The kit number is all a chunk hands to
// synthesis; the kit tests cover what it makes.
#include <cmath>

#include "kits/pad_synthesis.h"

namespace {

constexpr int kQuickFrames = 256;

}  // namespace

float synthesisRate(float) { return 44100.0f; }

std::uint32_t padSoundFrames(std::uint32_t pad, int, float) { return pad < kKitPadCount ? kQuickFrames : 0; }

std::uint64_t padNoiseDraws(std::uint32_t, int, float) { return 0; }

PadSound renderPadSound(std::uint32_t pad, int kit, float, RandomStream&) {
  PadSound sound;
  if (pad >= kKitPadCount) return sound;
  sound.name = "quick";
  sound.left.resize(kQuickFrames);
  for (int i = 0; i < kQuickFrames; ++i)
    sound.left[i] = 0.5f * std::sin(0.01f * static_cast<float>(i * static_cast<int>(pad + 1) + kit));
  sound.right = sound.left;
  sound.isLoop = pad >= 14;
  sound.sampleRate = static_cast<int>(synthesisRate(0.0f));
  return sound;
}
