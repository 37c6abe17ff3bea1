// The --notes list: "TIME:NOTE:VELOCITY[:LENGTH],..." with times as in
// song_time.h, turned into note-on and note-off frames.
#pragma once

#include <string>
#include <vector>

#include "song_time.h"

struct NoteEvent {
  long long frame;
  unsigned char status;  // 0x90 note on, 0x80 note off, channel 1
  unsigned char note;
  unsigned char velocity;
};

constexpr double kDefaultNoteSeconds = 0.25;

// Appends the notes of text to events, sorted by frame (note-offs first at
// equal frames, so a retrigger sounds). False with error for a bad item.
bool parseNoteList(const std::string& text, const SongTempo& tempo, std::vector<NoteEvent>& events,
                   std::string& error);
