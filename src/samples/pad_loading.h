// A file's sound made ready for a pad, and what a pad remembers of the folder it came from.
#pragma once

#include <filesystem>

#include "engine/voice/pad_channel.h"
#include "samples/sample_library.h"
#include "samples/wave_reader.h"

// How a loaded file is cut up: not at all, or, to be chopped onto the pads, as a loop of sixteen
// slices at its attacks or of equal length.
enum class LoadSlicing { none, transients, equal };

// Decodes the file's 16-second section from sectionStart (negative: the liveliest one) into the
// caller's private `sound`, sliced as asked. The disk is read here, never under a pad's guard.
WaveStatus prepareFileSound(const std::filesystem::path& path, float sectionStart, LoadSlicing slicing,
                            PadSample& sound);

// After a file reached the pad from the browser, a drop or a dialog: the pad browses the file's
// folder, which becomes the last folder, and the pad's folder list is read afresh.
void notePadFolder(SampleLibrary& library, PadChannel& pad, int index, const std::filesystem::path& file);
