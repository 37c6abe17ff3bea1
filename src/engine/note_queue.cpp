#include "engine/note_queue.h"

#include "engine/pad_strikes.h"
#include "host/plugin_instance.h"

void strikeFromNote(PluginInstance& instance, int pad, float velocity) {
  strikePad(instance, pad, VoiceStart{velocity, instance.mix.hostRate, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
            0.0f, 0.0);
}

bool queueNote(NoteQueue& queue, int frame, int pad, float velocity) {
  if (queue.count >= kQueuedNoteLimit) return false;
  int at = queue.count;
  while (at > 0 && queue.notes[at - 1].frame > frame) {
    queue.notes[at] = queue.notes[at - 1];
    --at;
  }
  queue.notes[at] = QueuedNote{frame, pad, velocity};
  ++queue.count;
  return true;
}

void playDueNotes(PluginInstance& instance, int u) {
  NoteQueue& queue = instance.noteQueue;
  int due = 0;
  while (due < queue.count && queue.notes[due].frame <= u) {
    strikeFromNote(instance, queue.notes[due].pad, queue.notes[due].velocity);
    ++due;
  }
  if (due == 0) return;
  for (int i = due; i < queue.count; ++i) queue.notes[i - due] = queue.notes[i];
  queue.count -= due;
}

void carryQueuedNotes(NoteQueue& queue, int frames) {
  for (int i = 0; i < queue.count; ++i) queue.notes[i].frame -= frames;
}
