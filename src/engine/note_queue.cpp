/*
 * Keeps host notes sorted by frame in a fixed array and strikes their pads as playback reaches
 * them. queueNote inserts, limitQueuedNotes pulls late frames into the block, and playDueNotes
 * takes notes off the front. The early stop in playDueNotes depends on that order.
 */
#include "engine/note_queue.h"

#include "engine/pad_strikes.h"
#include "engine/engine.h"

void strikeFromNote(Engine& engine, int pad, float velocity) {
  VoiceStart start;
  start.velocity = velocity;
  start.hostRate = engine.mix.hostRate;
  strikePad(engine, pad, start, 0.0f, 0.0);
}

bool queueNote(NoteQueue& queue, int frame, int pad, float velocity) {
  if (queue.count >= kQueuedNoteLimit) return false;
  int at = queue.count;
  // Only strictly later notes move up, so a note for frame 10 goes behind one already at 10.
  while (at > 0 && queue.notes[at - 1].frame > frame) {
    queue.notes[at] = queue.notes[at - 1];
    --at;
  }
  queue.notes[at] = QueuedNote{frame, pad, velocity};
  ++queue.count;
  return true;
}

void playDueNotes(Engine& engine, int u) {
  NoteQueue& queue = engine.noteQueue;
  int due = 0;
  while (due < queue.count && queue.notes[due].frame <= u) {
    strikeFromNote(engine, queue.notes[due].pad, queue.notes[due].velocity);
    ++due;
  }
  if (due == 0) return;
  for (int i = due; i < queue.count; ++i) queue.notes[i - due] = queue.notes[i];
  queue.count -= due;
}

void limitQueuedNotes(NoteQueue& queue, int frames) {
  // Order is kept: every note beyond the block lands on the same last sample, after the others.
  for (int i = 0; i < queue.count; ++i)
    if (queue.notes[i].frame > frames - 1) queue.notes[i].frame = frames - 1;
}
