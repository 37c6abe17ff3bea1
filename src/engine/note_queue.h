// Host notes wait here for their own sample of the next block, so a note's timing does
// not depend on the host's block size.
#pragma once

struct PluginInstance;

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
void strikeFromNote(PluginInstance& instance, int pad, float velocity);
// Audio thread: false when the queue is full (the caller then strikes at once).
bool queueNote(NoteQueue& queue, int frame, int pad, float velocity);
// Strikes every note due at sample u of the block.
void playDueNotes(PluginInstance& instance, int u);
// After a block of `frames`: notes the host placed beyond it move into the next block.
void carryQueuedNotes(NoteQueue& queue, int frames);
