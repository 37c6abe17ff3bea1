// Hands the notes due in each block to the plug-in as one VstEvents list with
// deltaFrames relative to the block start.
#pragma once

#include <vector>

#include "event_list.h"
#include "note_list.h"
#include "vst2/vst2.h"

struct MidiSchedule {
  std::vector<NoteEvent> notes;  // sorted by frame
  size_t next = 0;
  std::vector<VstMidiEvent> blockEvents;
  EventListStorage list;  // room for every note
};

void prepareMidiSchedule(MidiSchedule& schedule, std::vector<NoteEvent> notes);
// The events in [blockStart, blockStart + frames), or null when there are none.
VstEvents* eventsForBlock(MidiSchedule& schedule, long long blockStart, int frames);
