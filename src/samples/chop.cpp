/*
 * Cuts one sound into sixteen faded pad sounds. planChop works on a trimmed copy, so picking
 * slices never alters the source; chooseSlices leaves that copy with a full set of ranges, and
 * makeSliceSound turns each range into a sound that records its place in the file. copyFadedCut
 * does the actual cutting and also fills the pristine buffers, which therefore hold the faded
 * frames.
 */
#include "samples/chop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "samples/slicing.h"

namespace {

constexpr std::size_t kBaseNameLength = 10;

// The part of the source a chop reads: its audio, rate, name and where it came from.
PadSample chopSource(const PadSample& source) {
  PadSample copy;
  // Both channels are cut to the shorter one, so a frame index valid in one is valid in the other.
  const std::size_t frames = std::min(source.left.size(), source.right.size());
  copy.left.assign(source.left.begin(), source.left.begin() + static_cast<std::ptrdiff_t>(frames));
  copy.right.assign(source.right.begin(), source.right.begin() + static_cast<std::ptrdiff_t>(frames));
  copy.name = source.name;
  copy.sourcePath = source.sourcePath;
  copy.sampleRate = slicingRate(source);
  copy.sectionStart = source.sectionStart;
  copy.fileDuration = source.fileDuration;
  copy.isSectioned = source.isSectioned;
  copy.origin = source.origin;
  std::copy(std::begin(source.slices), std::end(source.slices), std::begin(copy.slices));
  copy.sliceCount = source.sliceCount;
  return copy;
}

// The source's own sixteen slices, else those of its attacks or equal parts, else sixteen parts
// snapped to zero crossings within 4 ms.
void chooseSlices(PadSample& copy) {
  if (copy.sliceCount == kMaxSlices) return;
  const auto frames = static_cast<std::uint32_t>(copy.left.size());
  if (static_cast<double>(frames) / copy.sampleRate >= 1.2) detectTransients(copy);
  else makeEqualSlices(copy);
  if (copy.sliceCount == kMaxSlices) return;
  // At 1610 frames q is 100: the starts lie near 100, 200 and so on, and the last slice runs to
  // 1610, taking the 10 left over.
  const std::uint32_t q = frames / kMaxSlices;
  const auto window = static_cast<std::uint32_t>(std::trunc(0.004 * copy.sampleRate));
  std::uint32_t starts[kMaxSlices] = {0};
  for (int k = 1; k < kMaxSlices; ++k) starts[k] = snapToZeroCrossing(copy, q * static_cast<std::uint32_t>(k), window);
  for (int k = 0; k < kMaxSlices; ++k) copy.slices[k] = {starts[k], k + 1 < kMaxSlices ? starts[k + 1] : frames};
  copy.sliceCount = kMaxSlices;
}

// The gain rises from 0 at the outermost frame: with a fade of 88, frame 44 from either end is
// halved. A fade of 0 changes nothing.
void fadeEnds(std::vector<float>& channel, std::uint32_t fade) {
  const std::size_t last = channel.size() - 1;
  for (std::uint32_t j = 0; j < fade; ++j) {
    const float gain = static_cast<float>(j) / static_cast<float>(fade);
    channel[j] *= gain;
    channel[last - j] *= gain;
  }
}

void makeSliceSound(const PadSample& copy, int pad, SliceRange slice, PadSample& sound) {
  const auto d = static_cast<std::uint32_t>(copy.left.size());
  const std::uint32_t q = d / kMaxSlices;
  const std::uint32_t t = std::min(slice.start, d - 1);
  std::uint32_t u = std::min(slice.end, d);
  // A slice without length gets an equal part's length: {500, 500} of 1600 frames becomes {500,
  // 600}.
  if (t >= u) u = std::min(t + q, d);
  const auto rate = static_cast<float>(copy.sampleRate);
  // 88 frames at 44100 Hz, but 25 for a slice of 100. Limited here as well as in copyFadedCut, so
  // that the origin records the fade really applied.
  const std::uint32_t fade = std::min(static_cast<std::uint32_t>(std::trunc(0.002 * copy.sampleRate)), (u - t) / 4);
  copyFadedCut(copy, {t, u}, fade, sound);
  sound.name = chopSliceName(pad, copy.name);
  sound.sourcePath = copy.sourcePath;
  sound.sampleRate = copy.sampleRate;
  sound.sectionStart = static_cast<float>(t) / rate + copy.sectionStart;
  sound.fileDuration = copy.fileDuration;
  sound.isSectioned = copy.isSectioned;
  // A slice of a slice is cut from the same section of the file.
  const std::uint32_t offset = copy.origin.cut.end > 0 ? copy.origin.cut.start : 0;
  // With a source cut from frame 1000, a slice at 200 to 450 is recorded as 1200 to 1450.
  sound.origin = {copy.origin.sectionFrame, {offset + t, offset + u}, fade};
}

}  // namespace

void copyFadedCut(const PadSample& from, SliceRange cut, std::uint32_t fade, PadSample& to) {
  fade = std::min(fade, (cut.end - cut.start) / 4);
  to.left.assign(from.left.begin() + cut.start, from.left.begin() + cut.end);
  to.right.assign(from.right.begin() + cut.start, from.right.begin() + cut.end);
  fadeEnds(to.left, fade);
  fadeEnds(to.right, fade);
  to.pristineLeft = to.left;
  to.pristineRight = to.right;
}

std::string chopSliceName(int pad, const std::string& sourceName) {
  // Without a dot the whole name is kept; ".wav" leaves nothing and becomes "Slice".
  std::string base = sourceName.substr(0, sourceName.rfind('.'));
  base.resize(std::min(base.size(), kBaseNameLength));
  char name[32];
  std::snprintf(name, sizeof(name), "%02d_%s", pad + 1, base.empty() ? "Slice" : base.c_str());
  return name;
}

bool planChop(const PadSample& source, ChopPlan& plan) {
  // Sixteen frames make an equal part at least one frame long, so no pad's cut can come out empty.
  if (std::min(source.left.size(), source.right.size()) < kMaxSlices) return false;
  PadSample copy = chopSource(source);
  chooseSlices(copy);
  for (int pad = 0; pad < kPadCount; ++pad) {
    PadSample& sound = plan.sounds[pad];
    sound = PadSample{};
    makeSliceSound(copy, pad, copy.slices[pad], sound);
    plan.sliceSeconds[pad] = static_cast<float>(sound.left.size()) / static_cast<float>(copy.sampleRate);
  }
  return true;
}
