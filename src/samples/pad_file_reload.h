// Keeping the pads' files with the project and loading them again when it is reopened.
#pragma once

#include <cstddef>
#include <string>

#include "engine/engine.h"
#include "samples/pad_file_record.h"
#include "samples/sample_library.h"

constexpr const char* kMissingFilePrefix = "MISSING: ";

// What the project keeps of each pad: the file its sound came from, or, for a pad whose file was
// missing when the project was opened, the record it was opened with. Takes sampleMutex.
void collectPadFileRecords(Engine& engine, const SampleLibrary& library, PadFileRecord (&records)[kRecordPads]);

// Loads each recorded file onto its pad, decoded before the pad's guard is taken: the same section,
// cut, fades, slices and loop flag. A file that cannot be loaded leaves the pad's kit sound, names
// the pad "MISSING: " and the file's name, and keeps the record for the next save. Pads without a
// record keep their sounds.
void restorePadFiles(Engine& engine, SampleLibrary& library, const PadFileRecord (&records)[kRecordPads]);

// The same through the records' text form (pad_file_record.h), for a section of the state chunk.
void appendPadFilesText(Engine& engine, const SampleLibrary& library, std::string& text);
void restorePadFilesText(Engine& engine, SampleLibrary& library, const char* text, std::size_t length);
