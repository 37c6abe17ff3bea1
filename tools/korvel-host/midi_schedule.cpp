#include "midi_schedule.h"

#include <cstring>

namespace {

VstMidiEvent midiEvent(const NoteEvent& note, int deltaFrames) {
  VstMidiEvent event;
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  event.midiData[0] = static_cast<char>(note.status);
  event.midiData[1] = static_cast<char>(note.note);
  event.midiData[2] = static_cast<char>(note.velocity);
  return event;
}

}  // namespace

void prepareMidiSchedule(MidiSchedule& schedule, std::vector<NoteEvent> notes) {
  schedule.notes = std::move(notes);
  schedule.next = 0;
  schedule.blockEvents.clear();
  schedule.blockEvents.reserve(schedule.notes.size());
  reserveEventList(schedule.list, schedule.notes.size());
}

VstEvents* eventsForBlock(MidiSchedule& schedule, long long blockStart, int frames) {
  schedule.blockEvents.clear();
  long long blockEnd = blockStart + frames;
  while (schedule.next < schedule.notes.size() && schedule.notes[schedule.next].frame < blockEnd) {
    const NoteEvent& note = schedule.notes[schedule.next++];
    long long delta = note.frame < blockStart ? 0 : note.frame - blockStart;
    schedule.blockEvents.push_back(midiEvent(note, static_cast<int>(delta)));
  }
  if (schedule.blockEvents.empty()) return nullptr;
  VstEvents* list = eventListHeader(schedule.list);
  list->numEvents = static_cast<VstInt32>(schedule.blockEvents.size());
  list->reserved = 0;
  VstEvent** slots = eventListPointers(schedule.list);
  for (size_t index = 0; index < schedule.blockEvents.size(); ++index)
    slots[index] = reinterpret_cast<VstEvent*>(&schedule.blockEvents[index]);
  return list;
}
