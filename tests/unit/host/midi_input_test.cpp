#include "host/midi_input.h"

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
    std::vector<VstEvent*> eventPointers;
    for (auto& event : midi) eventPointers.push_back(reinterpret_cast<VstEvent*>(&event));
    std::vector<char> storage(sizeof(VstEvents) + eventPointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(eventPointers.size());
    for (std::size_t i = 0; i < eventPointers.size(); ++i) list->events[i] = eventPointers[i];
    playMidiEvents(*instance, list);
  }

  int firstSoundingFrame(int channel) const {
    for (int i = 0; i < kBlock; ++i)
      if (buffers[channel][i] != 0.0f) return i;
    return -1;
  }
};

TEST_F(MidiInputTest, NotesSoundAtTheirOwnSampleOfTheBlock) {
  installSteadyPad(0, 0.5f);
  installSteadyPad(1, 0.5f);
  sendNotes({{37, 300}, {36, 0}});
  EXPECT_TRUE(instance->pads[0].playing);
  EXPECT_FALSE(instance->pads[1].playing);
  render();
  // Mode 2: pad k also sounds on pair k + 1.
  EXPECT_EQ(firstSoundingFrame(2), 0);
  EXPECT_EQ(firstSoundingFrame(4), 300);
}

TEST_F(MidiInputTest, NotesPlacedBeyondTheBlockSoundInTheNext) {
  installSteadyPad(1, 0.5f);
  sendNotes({{37, kBlock + 40}});
  render();
  EXPECT_EQ(firstSoundingFrame(4), -1);
  render();
  EXPECT_EQ(firstSoundingFrame(4), 40);
}

TEST_F(MidiInputTest, AWaitingNoteKeepsTheEngineAwake) {
  installSteadyPad(1, 0.5f);
  for (int block = 0; block < kIdleBlocksBeforeSleep + 5; ++block) render();
  sendNotes({{37, 100}});
  render();
  EXPECT_EQ(firstSoundingFrame(4), 100);
}

}  // namespace
