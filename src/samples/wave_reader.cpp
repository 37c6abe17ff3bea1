/*
 * Loads a WAV file, or bytes at hand, into a PadSample as all or nothing. readWave finds the
 * layout, chooses the frames, decodes them and builds a separate sample that replaces the target
 * at the end. loadWaveFile wraps it with file access and adds the name and path once decoding has
 * succeeded. A failed allocation comes back as outOfMemory rather than as an exception.
 */
#include "samples/wave_reader.h"

#include <new>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "samples/file_names.h"
#include "samples/wave_frames.h"
#include "samples/wave_section.h"

namespace {

// The frames a load reads: where they start, how many, and whether that is only part of the file.
struct FrameChoice {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
  bool sectioned = false;
};

// Compared as doubles before the cast, because converting a value too big for the integer is
// undefined. 16 s at 44100 Hz gives 705600, or most if that is smaller.
std::uint64_t framesOf(double seconds, int rate, std::uint64_t most) {
  const double frames = seconds * rate;
  return frames >= static_cast<double>(most) ? most : static_cast<std::uint64_t>(frames);
}

FrameChoice chooseFrames(const ByteSource& source, const WaveLayout& layout, const WaveSection& section,
                         std::vector<std::uint8_t>& scratch) {
  FrameChoice choice{0, layout.frames, false};
  // Written as a negation so that a NaN limit also takes the whole file.
  if (!(section.maxSeconds > 0.5f)) return choice;
  const std::uint64_t most = framesOf(section.maxSeconds, layout.sampleRate, layout.frames);
  if (layout.frames <= most) return choice;
  // The last start that still leaves a full section. In a 20 s file at 44100 Hz, 882000 - 705600 =
  // 176400, so a requested start of 10 s (441000) is pulled back to 176400.
  const std::uint64_t latest = layout.frames - most;
  if (section.startFrame >= 0)
    choice.first = static_cast<std::uint64_t>(section.startFrame) < latest ? static_cast<std::uint64_t>(section.startFrame) : latest;
  else if (section.startSeconds >= 0.0f)
    choice.first = framesOf(section.startSeconds, layout.sampleRate, latest);
  else
    choice.first = liveliestSectionStart(source, layout, most, scratch);
  choice.count = most;
  choice.sectioned = true;
  return choice;
}

void fillLoadedSample(PadSample& target, std::vector<float>& left, std::vector<float>& right, const WaveLayout& layout,
                      const FrameChoice& choice) {
  const auto rate = static_cast<float>(layout.sampleRate);
  // The pristine copies must come before the moves below, which empty left and right.
  target.pristineLeft = left;
  target.pristineRight = right;
  target.left = std::move(left);
  target.right = std::move(right);
  target.sampleRate = layout.sampleRate;
  target.isLoop = false;
  target.sliceCount = 0;
  target.editCount = 0;
  target.sectionStart = choice.sectioned ? static_cast<float>(choice.first) / rate : 0.0f;
  // Measures the whole file, even when only a section was loaded.
  target.fileDuration = static_cast<float>(layout.frames) / rate;
  target.isSectioned = choice.sectioned;
  // Keeps the exact first frame, which sectionStart, a float in seconds, may not give back.
  target.origin = {choice.first, {}, 0};
  target.fileMissing = false;
}

}  // namespace

// Overwrites the target's sound, but carries its name and path over.
WaveStatus readWave(const ByteSource& source, const WaveSection& section, PadSample& target) {
  WaveLayout layout;
  if (WaveStatus status = readWaveLayout(source, layout); status != WaveStatus::loaded) return status;
  try {
    std::vector<std::uint8_t> scratch;
    const FrameChoice choice = chooseFrames(source, layout, section, scratch);
    // Caps an unsectioned load too, without marking it sectioned. A default section fits even at
    // the highest rate: 16 x 384000 = 6144000 frames.
    const std::uint64_t wanted = choice.count < kMostLoadedFrames ? choice.count : kMostLoadedFrames;
    std::vector<float> left(wanted), right(wanted);
    const std::uint64_t frames = readWaveFrames(source, layout, choice.first, wanted, left.data(), right.data(), scratch);
    if (frames == 0) return WaveStatus::emptyData;
    // A read that ended early leaves a shorter sound, not a tail of zeros.
    left.resize(frames);
    right.resize(frames);
    PadSample loaded;
    fillLoadedSample(loaded, left, right, layout, choice);
    // Only now, with nothing left to fail, does the target change.
    loaded.name = std::move(target.name);
    loaded.sourcePath = std::move(target.sourcePath);
    target = std::move(loaded);
  } catch (const std::bad_alloc&) {
    return WaveStatus::outOfMemory;
  }
  return WaveStatus::loaded;
}

WaveStatus loadWaveFile(PadSample& target, const std::filesystem::path& path, const WaveSection& section) {
  std::string name;
  std::filesystem::path sourcePath;
  try {
    // Prepared before decoding because these copies can run out of memory; after readWave succeeds
    // only moves remain, so the target is not left half updated.
    name = displayFileName(path);
    sourcePath = path;
  } catch (const std::bad_alloc&) {
    return WaveStatus::outOfMemory;
  }
  os::ReadableFile file;
  if (!os::openReadableFile(path, file)) return WaveStatus::cannotOpen;
  // The lambda captures nothing and gets the open file through the context pointer, so file must
  // stay open and in place while source is in use.
  auto read = [](void* context, std::uint64_t offset, void* buffer, std::size_t bytes) {
    return os::readFileAt(*static_cast<os::ReadableFile*>(context), offset, buffer, bytes);
  };
  const ByteSource source{file.size, read, &file};
  const WaveStatus status = readWave(source, section, target);
  // Reached after a refusal or a failed allocation as well, since readWave reports both as a
  // status.
  closeReadableFile(file);
  if (status == WaveStatus::loaded) {
    target.name = std::move(name);
    target.sourcePath = std::move(sourcePath);
  }
  return status;
}
