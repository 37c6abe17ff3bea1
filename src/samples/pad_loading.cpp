/*
 * Loads a section of a file into the caller's sample, sliced as a loop on request, and separately
 * records a file's folder for later browsing.
 */
#include "samples/pad_loading.h"

#include "samples/slicing.h"

WaveStatus prepareFileSound(const std::filesystem::path& path, float sectionStart, LoadSlicing slicing,
                            PadSample& sound) {
  WaveSection section;
  section.startSeconds = sectionStart;
  const WaveStatus status = loadWaveFile(sound, path, section);
  if (status != WaveStatus::loaded || slicing == LoadSlicing::none) return status;
  sound.isLoop = true;
  if (slicing == LoadSlicing::transients) detectTransients(sound);
  else makeEqualSlices(sound);
  return status;
}

void notePadFolder(SampleLibrary& library, PadChannel& pad, int index, const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  pad.browseFolder = folder;
  library.lastFolder = folder;
  FolderCache& cache = library.folderCache[index];
  // Cleared first, so the call below lists the folder again even if the cache already held it.
  cache.listed = false;
  cachedAudioFiles(cache, folder, false);
}
