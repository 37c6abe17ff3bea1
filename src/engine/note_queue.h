// Host notes wait here for their own sample of the next block, so a note's timing does
// not depend on the host's block size. A note counts within the block it arrives for.
#pragma once

struct Engine;

constexpr int kQueuedNoteLimit = 256;

struct QueuedNote {
  int frame;  // sample of the coming block
  int pad;
  float velocity;
};

// Kept in frame order; notes of the same frame keep their arrival order.
struct NoteQueue {
  QueuedNote notes[kQueuedNoteLimit] = {};
  int count = 0;
};

// A host note strikes its pad as an immediate trigger: slice 0, no offsets, full gate.
void strikeFromNote(Engine& engine, int pad, float velocity);
// Audio thread: false when the queue is full (the caller then strikes at once).
bool queueNote(NoteQueue& queue, int frame, int pad, float velocity);
// Strikes every note due at sample u of the block.
void playDueNotes(Engine& engine, int u);
// At the start of a block of `frames`: a note placed beyond it (a faulty host, a corrupt clip)
// plays on its last sample, so no note outlives its block and the queue never jams.
void limitQueuedNotes(NoteQueue& queue, int frames);
