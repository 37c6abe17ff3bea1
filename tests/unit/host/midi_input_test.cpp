/*
 * Sends note-ons through playMidiEvents into a fixture instance and checks at which sample of the
 * rendered block each one becomes audible. A note at frame 0 starts its pad at once, while a later
 * one waits in the engine's queue until render reaches its frame. Each test therefore sends first,
 * renders next, and then looks for the first non-zero sample on the pad's own output.
 */
#include "host/midi_input.h"

#include <limits>

#include "instance_fixture.h"

namespace {

class MidiInputTest : public InstanceFixture {
 protected:
  // One note-on per entry, in list order.
  void sendNotes(std::initializer_list<std::pair<int, int>> notesAndFrames) {
    std::vector<VstMidiEvent> midi;
    for (auto [note, frame] : notesAndFrames) {
      VstMidiEvent event{};
      event.type = kVstMidiType;
      event.byteSize = sizeof(VstMidiEvent);
      event.deltaFrames = frame;
      event.midiData[0] = static_cast<char>(0x90);
      event.midiData[1] = static_cast<char>(note);
      event.midiData[2] = 100;
      midi.push_back(event);
    }
    // Pointers are taken only once the vector is complete, since push_back may move the events it
    // holds.
    std::vector<VstEvent*> eventPointers;
    for (auto& event : midi) eventPointers.push_back(reinterpret_cast<VstEvent*>(&event));
    // The event list ends in an array of pointers longer than its declared size, so raw storage
    // holds the struct plus one pointer for each event.
    std::vector<char> storage(sizeof(VstEvents) + eventPointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(eventPointers.size());
    for (std::size_t i = 0; i < eventPointers.size(); ++i) list->events[i] = eventPointers[i];
    playMidiEvents(*instance, list);
  }

  int firstSoundingFrame(int channel) const {
    for (int i = 0; i < kBlock; ++i)
      if (buffers[channel][i] != 0.0f) return i;
    // No frame can be -1, so a silent channel fails any comparison with an expected frame.
    return -1;
  }
};

TEST_F(MidiInputTest, NotesSoundAtTheirOwnSampleOfTheBlock) {
  installSteadyPad(0, 0.5f);
  installSteadyPad(1, 0.5f);
  // The later note comes first in the list, so timing has to follow the frame and not the list
  // order.
  sendNotes({{37, 300}, {36, 0}});
  EXPECT_TRUE(instance->engine.pads[0].playing);
  EXPECT_FALSE(instance->engine.pads[1].playing);
  render();
  // Mode 2: pad k also sounds on pair k + 1.
  EXPECT_EQ(firstSoundingFrame(2), 0);
  EXPECT_EQ(firstSoundingFrame(4), 300);
}

TEST_F(MidiInputTest, ANotePlacedBeyondTheBlockPlaysOnItsLastSample) {
  installSteadyPad(1, 0.5f);
  sendNotes({{37, kBlock + 40}});
  render();
  EXPECT_EQ(firstSoundingFrame(4), kBlock - 1);
  EXPECT_EQ(instance->engine.noteQueue.count, 0);
}

// A faulty host or a corrupt clip: notes at INT_MAX once filled the queue for good, after which
// every note struck at frame 0 and the engine never slept.
TEST_F(MidiInputTest, NotesFarBeyondTheBlockNeverJamTheQueue) {
  installSteadyPad(1, 0.5f);
  installSteadyPad(2, 0.5f);
  for (int n = 0; n < 300; ++n) sendNotes({{37, std::numeric_limits<int>::max()}});
  render();
  EXPECT_EQ(instance->engine.noteQueue.count, 0);
  // Note 36 is pad 0, so 38 is pad 2, heard on channel 2 * (2 + 1) = 6.
  sendNotes({{38, 100}});
  render();
  EXPECT_EQ(firstSoundingFrame(6), 100) << "a later note keeps its own sample";
  instance->engine.pads[1].playing = false;
  instance->engine.pads[2].playing = false;
  // The delay's tail fades within seconds; then the engine sleeps.
  for (int block = 0; block < 2000 && instance->engine.mix.idleBlocks < kIdleBlocksBeforeSleep; ++block) render();
  EXPECT_EQ(instance->engine.mix.idleBlocks, kIdleBlocksBeforeSleep);
}

TEST_F(MidiInputTest, AWaitingNoteKeepsTheEngineAwake) {
  installSteadyPad(1, 0.5f);
  // Renders past the sleep threshold with nothing played, so the note has to reach an engine that
  // has been idle.
  for (int block = 0; block < kIdleBlocksBeforeSleep + 5; ++block) render();
  sendNotes({{37, 100}});
  render();
  EXPECT_EQ(firstSoundingFrame(4), 100);
}

}  // namespace
