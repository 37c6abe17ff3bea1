// Files onto pads: from the browser, a dialog or a drop, stepping through a folder, a random kit
// from the pool, the slicer's loads and commands. Every file is decoded before the pad's guard is
// taken; the guard covers only the swap.
#pragma once

#include <filesystem>

#include "samples/pad_loading.h"
#include "samples/user_folder_scan.h"

struct PluginInstance;

// A library item clicked for the pad: loaded whole or at its liveliest 16 s, the pad browses its
// folder from now on, and it is auditioned.
WaveStatus loadSampleIntoPad(PluginInstance& instance, int pad, const std::filesystem::path& path);

// "LOAD WAV", a dropped file, the slicer and the host's requests (a pad of 16 or more is pad 0).
// With slicing, the file's section becomes a sliced loop that is chopped onto all sixteen pads, and
// the slicer remembers it for "NEXT SEC >"; without, the slicer forgets its file.
WaveStatus loadFileIntoPad(PluginInstance& instance, int pad, const std::filesystem::path& path, float sectionStart,
                           LoadSlicing slicing);
// "NEXT SEC >": the next 16 s of the slicer's file (back to its start near the end), chopped again.
WaveStatus nextSlicerSection(PluginInstance& instance, int pad);

// "<" and ">" of the sample bay, without the audition (for the host's requests), and with it.
bool stepPadSound(PluginInstance& instance, int pad, int direction);
bool stepPadSample(PluginInstance& instance, int pad, int direction);

// "LOAD DIR" or a dropped folder: the pool from the folder, then a random kit from it.
UserScanResult scanUserFolderIntoKit(PluginInstance& instance, const std::filesystem::path& folder);
// A file for every pad from the pool, each with the random kit's voice; false for an empty pool.
bool buildRandomKit(PluginInstance& instance);

// The slicer bay's commands on the pad's own sound: whole sound, sixteen equal slices chopped onto
// the pads, slices at its attacks.
bool slicerOneShot(PluginInstance& instance, int pad);
bool slicerSixteenSlices(PluginInstance& instance, int pad);
bool slicerAutoTransient(PluginInstance& instance, int pad);

// Strikes the pad as the editor does when a sound arrives, at velocity 0.95.
void auditionPad(PluginInstance& instance, int pad);
