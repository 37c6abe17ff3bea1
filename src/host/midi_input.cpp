#include "host/midi_input.h"

#include "engine/note_queue.h"
#include "engine/pad_edit_guard.h"
#include "host/plugin_instance.h"

namespace {

constexpr int kFirstPadNote = 36;

// A note placed later in the block waits for its sample there; hosts place notes within
// the block, so a drum hit lands where it was played whatever the block size.
void playNoteOn(PluginInstance& instance, int note, int velocity, int frame) {
  int pad = note - kFirstPadNote;
  float padVelocity = instance.editor.midiVelocity.load() ? static_cast<float>(velocity) / 127.0f : 1.0f;
  instance.editor.padHitVelocity[pad].store(padVelocity);
  if (frame > 0 && queueNote(instance.engine.noteQueue, frame, pad, padVelocity)) return;
  strikeFromNote(instance.engine, pad, padVelocity);
}

}  // namespace

void playMidiEvents(PluginInstance& instance, const VstEvents* events) {
  enterAudioPass(instance.engine, AudioPass::midiEvents);
  // Some hosts pass a negative count for an empty list.
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = events->events[i];
    if (!event || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    int status = static_cast<unsigned char>(midi->midiData[0]);
    int note = static_cast<unsigned char>(midi->midiData[1]);
    int velocity = static_cast<unsigned char>(midi->midiData[2]);
    if ((status & 0xF0) != 0x90 || velocity == 0 || velocity > 127) continue;
    if (note < kFirstPadNote || note - kFirstPadNote >= kPadCount) continue;
    playNoteOn(instance, note, velocity, midi->deltaFrames);
  }
  leaveAudioPass(instance.engine, AudioPass::midiEvents);
}
