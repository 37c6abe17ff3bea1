// The WAV reader on arbitrary bytes: it must never crash, leak or run long, a file it loads must
// hold sound a pad can play, and a file it refuses must leave the pad's sound as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "samples/wave_reader.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "wave reader: %s\n", what);
  std::abort();
}

// The sound the pad held before: whatever a refused file does, it must still be this.
PadSample sentinel() {
  PadSample sample;
  sample.name = "kept";
  sample.sourcePath = "kept.wav";
  sample.left.assign(3, 0.25f);
  sample.right.assign(3, -0.25f);
  sample.sampleRate = 12345;
  sample.sliceCount = 2;
  return sample;
}

void checkUnchanged(const PadSample& sample) {
  const PadSample kept = sentinel();
  if (sample.name != kept.name || sample.sourcePath != kept.sourcePath || sample.left != kept.left ||
      sample.right != kept.right || sample.sampleRate != kept.sampleRate || sample.sliceCount != kept.sliceCount)
    fail("a refused file changed the pad's sound");
}

void checkPlayable(const PadSample& sample) {
  if (sample.left.empty() || sample.left.size() != sample.right.size() || sample.left.size() > kMostLoadedFrames)
    fail("the channels are empty, unequal or too long");
  if (sample.sampleRate < kLowestWaveRate || sample.sampleRate > kHighestWaveRate) fail("a rate out of range");
  if (sample.pristineLeft != sample.left || sample.pristineRight != sample.right) fail("no pristine copies");
  for (std::size_t i = 0; i < sample.left.size(); ++i)
    if (!(std::fabs(sample.left[i]) <= 1.0f) || !(std::fabs(sample.right[i]) <= 1.0f)) fail("a value outside -1..1");
}

// The input's size picks the request, so short files are sectioned and started too.
WaveSection sectionFor(std::size_t size) {
  WaveSection section;
  switch (size % 4) {
    case 0: break;
    case 1: section.maxSeconds = 0.6f; break;
    case 2: section.maxSeconds = 0.6f, section.startSeconds = 0.3f; break;
    default: section.maxSeconds = 0.0f; break;
  }
  return section;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryBytes bytes{data, size};
  PadSample sample = sentinel();
  const WaveStatus status = readWave(memoryByteSource(bytes), sectionFor(size), sample);
  if (status == WaveStatus::loaded) checkPlayable(sample);
  else checkUnchanged(sample);
  return 0;
}
