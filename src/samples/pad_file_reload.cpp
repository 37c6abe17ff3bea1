/*
 * Carries the pads' file records between the engine and the project's text. Saving builds a record
 * from each pad's sample and appends them as text. Restoring parses the text and, pad by pad,
 * decodes the recorded section, cuts it, sets its slices and installs the result. When that fails,
 * the record goes to library.missingFiles and the pad is flagged, and the next save takes the
 * record from there, so a file that is absent for now isn't forgotten.
 */
#include "samples/pad_file_reload.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "engine/pad_install.h"
#include "samples/chop.h"
#include "samples/file_names.h"
#include "samples/wave_reader.h"

namespace {

PadFileRecord recordOf(const PadSample& sample) {
  PadFileRecord record;
  if (sample.sourcePath.empty()) return record;
  record.path = utf8Path(sample.sourcePath);
  record.sectionFrame = sample.origin.sectionFrame;
  record.isLoop = sample.isLoop;
  record.cut = sample.origin.cut;
  record.fadeFrames = sample.origin.fadeFrames;
  record.sliceCount = std::clamp(sample.sliceCount, 0, kMaxSlices);
  std::copy(sample.slices, sample.slices + record.sliceCount, record.slices);
  return record;
}

// The recorded cut of a loaded section, kept inside the frames the file gave this time.
void applyCut(PadSample& sound, const PadFileRecord& record, int pad) {
  const auto frames = static_cast<std::uint32_t>(sound.left.size());
  // If the file has become so short that the cut starts past its end, the whole section is kept.
  if (record.cut.end == 0 || record.cut.start >= frames) return;
  // With 3000 frames loaded, a cut of 1000..5000 becomes 1000..3000.
  const SliceRange cut{record.cut.start, std::min(record.cut.end, frames)};
  // The section is moved aside because `sound` is both the source and the target. The fresh sample
  // then needs its path, rate and section details set again.
  PadSample whole = std::move(sound);
  sound = PadSample{};
  copyFadedCut(whole, cut, record.fadeFrames, sound);
  sound.name = chopSliceName(pad, whole.name);
  sound.sourcePath = std::move(whole.sourcePath);
  sound.sampleRate = whole.sampleRate;
  // In seconds: a cut starting at frame 22050 of a 44100 Hz file adds 0.5.
  sound.sectionStart = whole.sectionStart + static_cast<float>(cut.start) / static_cast<float>(whole.sampleRate);
  sound.fileDuration = whole.fileDuration;
  sound.isSectioned = whole.isSectioned;
  sound.origin = {whole.origin.sectionFrame, cut, std::min(record.fadeFrames, (cut.end - cut.start) / 4)};
}

void applySlices(PadSample& sound, const PadFileRecord& record) {
  const auto frames = static_cast<std::uint32_t>(sound.left.size());
  sound.isLoop = record.isLoop;
  sound.sliceCount = 0;
  for (int k = 0; k < record.sliceCount; ++k) {
    const SliceRange& slice = record.slices[k];
    // Slices count from the start of the cut sound, so this must run after applyCut. With 3000
    // frames, 0..1000 stays, 2000..4000 ends at 3000, and 4000..5000 is dropped without leaving a
    // gap.
    if (slice.start < frames) sound.slices[sound.sliceCount++] = {slice.start, std::min(slice.end, frames)};
  }
}

bool loadRecordedSound(const PadFileRecord& record, int pad, PadSample& sound) {
  std::filesystem::path path;
  if (!pathFromUtf8(record.path, path)) return false;
  WaveSection section;
  section.startFrame = static_cast<std::int64_t>(record.sectionFrame);
  if (loadWaveFile(sound, path, section) != WaveStatus::loaded) return false;
  // A cut too large for the memory left counts as a file that could not be loaded.
  try {
    applyCut(sound, record, pad);
  } catch (const std::bad_alloc&) {
    return false;
  }
  applySlices(sound, record);
  return true;
}

// The kit sound stays; its name says which file is missing.
void markMissing(Engine& engine, int pad, std::string name) {
  changePadSample(engine, pad, [&name](PadSample& sample) {
    // Swapped rather than assigned, so the change itself allocates nothing; the old name is freed
    // when markMissing returns.
    sample.name.swap(name);
    sample.fileMissing = true;
  });
}

void restorePad(Engine& engine, SampleLibrary& library, int pad, const PadFileRecord& record) {
  // Cleared first, so a record from an earlier restore cannot outlive this one.
  library.missingFiles[pad] = PadFileRecord{};
  if (record.path.empty()) return;
  PadSample sound;
  if (loadRecordedSound(record, pad, sound)) {
    installLoadedSample(engine, pad, sound);
    return;
  }
  std::filesystem::path path;
  // A recorded text that is no valid path here is shown as it stands.
  const std::string fileName = pathFromUtf8(record.path, path) ? displayFileName(path) : record.path;
  library.missingFiles[pad] = record;
  markMissing(engine, pad, kMissingFilePrefix + fileName);
}

}  // namespace

void collectPadFileRecords(Engine& engine, const SampleLibrary& library, PadFileRecord (&records)[kRecordPads]) {
  // One lock over the whole loop, so the records describe the pads at one moment.
  std::lock_guard<std::mutex> lock(engine.sampleMutex);
  for (int pad = 0; pad < kRecordPads; ++pad) {
    const PadSample& sample = engine.pads[pad].sample;
    records[pad] = sample.fileMissing ? library.missingFiles[pad] : recordOf(sample);
  }
}

void restorePadFiles(Engine& engine, SampleLibrary& library, const PadFileRecord (&records)[kRecordPads]) {
  for (int pad = 0; pad < kRecordPads; ++pad) restorePad(engine, library, pad, records[pad]);
}

void appendPadFilesText(Engine& engine, const SampleLibrary& library, std::string& text) {
  PadFileRecord records[kRecordPads];
  collectPadFileRecords(engine, library, records);
  writePadFileRecords(records, text);
}

void restorePadFilesText(Engine& engine, SampleLibrary& library, const char* text, std::size_t length) {
  PadFileRecord records[kRecordPads];
  readPadFileRecords(text, length, records);
  restorePadFiles(engine, library, records);
}
