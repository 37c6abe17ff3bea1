// A host's threads at once, as hosts drive a plug-in: the audio thread renders in real time with
// the transport playing and notes arriving, another thread automates every parameter and changes
// programs every 20 ms, a third reads values and display texts. Under TSan every shared field
// must go through its hand-over; in any build the output must stay finite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "host/effect_record.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"

namespace {

constexpr int kBlock = 512;
constexpr int kBlocks = 80;  // about a second of audio at 44.1 kHz

VstIntPtr playingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  static VstTimeInfo time = [] {
    VstTimeInfo info{};
    info.sampleRate = 44100.0;
    info.tempo = 128.0;
    info.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid;
    return info;
  }();
  return opcode == audioMasterGetTime ? reinterpret_cast<VstIntPtr>(&time) : 0;
}

// Note-ons for four pads at different offsets of the block.
struct NoteBlock {
  VstMidiEvent midi[4] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[4];
  } list{};

  NoteBlock() {
    for (int k = 0; k < 4; ++k) {
      midi[k].type = kVstMidiType;
      midi[k].byteSize = sizeof(VstMidiEvent);
      midi[k].deltaFrames = 100 * k;
      midi[k].midiData[0] = static_cast<char>(0x90);
      midi[k].midiData[1] = static_cast<char>(36 + 3 * k);
      midi[k].midiData[2] = 100;
      list.events[k] = reinterpret_cast<VstEvent*>(&midi[k]);
    }
    list.numEvents = 4;
  }
};

TEST(InstanceConcurrency, RendersWhileAnotherThreadAutomatesAndSwitchesPrograms) {
  PluginInstance* instance = createInstance(playingHost);
  ASSERT_NE(instance, nullptr);
  AEffect* effect = createEffectRecord(*instance);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

  std::atomic<bool> done{false};
  std::vector<std::vector<float>> buffers(kMaxOutputs, std::vector<float>(kBlock));
  float* outputs[kMaxOutputs];
  for (int c = 0; c < kMaxOutputs; ++c) outputs[c] = buffers[static_cast<std::size_t>(c)].data();
  bool allFinite = true;

  std::thread audio([&] {
    NoteBlock notes;
    const auto blockTime = std::chrono::microseconds(1000000 * kBlock / 44100);
    auto next = std::chrono::steady_clock::now();
    for (int block = 0; block < kBlocks; ++block) {
      if (block % 3 == 0) effect->dispatcher(effect, effProcessEvents, 0, 0, &notes.list, 0.0f);
      effect->processReplacing(effect, nullptr, outputs, kBlock);
      for (const auto& channel : buffers)
        for (float sample : channel) allFinite = allFinite && std::isfinite(sample);
      next += blockTime;
      std::this_thread::sleep_until(next);
    }
    done = true;
  });

  int lastProgram = 0;
  std::thread automation([&] {
    auto nextProgram = std::chrono::steady_clock::now();
    for (int round = 0; !done; ++round) {
      for (int index = 0; index < kParameterCount; ++index)
        effect->setParameter(effect, index, static_cast<float>((index * 7 + round) % 11) / 10.0f);
      if (std::chrono::steady_clock::now() >= nextProgram) {
        lastProgram = (lastProgram + 37) % kKitCount;
        effect->dispatcher(effect, effSetProgram, 0, lastProgram, nullptr, 0.0f);
        nextProgram += std::chrono::milliseconds(20);
      }
    }
  });

  std::thread reader([&] {
    char text[64];
    while (!done)
      for (int index = 0; index < kParameterCount; ++index) {
        (void)effect->getParameter(effect, index);
        effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
      }
  });

  audio.join();
  automation.join();
  reader.join();
  EXPECT_TRUE(allFinite);
  EXPECT_EQ(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f), lastProgram);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  delete effect;
}

}  // namespace
