/*
 * Checks what the host sees when a plug-in routine throws: the guards run an injected routine in
 * place of the real one, turn its exception into an answer of 0 or a silent block, and trip the
 * instance's shield. A fault goes first into a limited set of pending slots and from there into a
 * text log. Dispatcher faults reach the log by the time the guard returns, while audio faults wait
 * for a later idle call. The fixture gives each case its own log folder and reads the log back as
 * entries.
 */
#include "resilience/host_shield.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/pad_edit_guard.h"
#include "hosted_effect.h"
#include "private_app_data.h"
#include "resilience/shield_log.h"

namespace {

// Routines injected in place of the plug-in's own: each counts itself in like the real one would
// and then fails.
VstIntPtr throwingDispatcher(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
  // Opens no audio pass, so a fault here involves only the answer, the shield and the log.
  throw std::runtime_error("injected");
}

VstIntPtr throwingEventList(AEffect* effect, VstInt32, VstInt32, VstIntPtr, void*, float) {
  // Opened and never left, as the throw skips any closing call: the guard has to take this pass
  // off the count.
  enterAudioPass(static_cast<PluginInstance*>(effect->object)->engine, AudioPass::midiEvents);
  throw std::runtime_error("injected");
}

void throwingRender(AEffect* effect, float** outputs, int outputCount, VstInt32 frames) {
  enterAudioPass(static_cast<PluginInstance*>(effect->object)->engine, AudioPass::render);
  // Fills the block with sound before failing, so silence afterwards can only come from the guard
  // clearing it.
  for (int channel = 0; channel < outputCount; ++channel)
    for (int i = 0; i < frames; ++i) outputs[channel][i] = 0.5f;
  throw std::runtime_error("injected");
}

// Each case logs under its own APPDATA.
class HostShieldTest : public HostedEffectFixture {
 protected:
  void SetUp() override {
    appData = std::make_unique<PrivateAppData>("korvel-shield");
    HostedEffectFixture::SetUp();
  }
  void TearDown() override {
    HostedEffectFixture::TearDown();
    // Pending faults belong to no instance, as recordShieldFault takes none, so they outlive it.
    // They must be written while the private folder still exists.
    writeRecordedShieldFaults();  // nothing carries over into the next case's log
    appData.reset();
  }

  // Splits the log at its blank lines, one entry per fault. A missing log gives no entries.
  std::vector<std::vector<std::string>> logEntries() const {
    std::ifstream file(appData->folder() / "KorvelAudio" / "CrashReports" / "host_shield_log.txt");
    std::vector<std::vector<std::string>> entries(1);
    for (std::string line; std::getline(file, line);) {
      if (line.empty()) entries.emplace_back();
      else entries.back().push_back(line);
    }
    // A blank line opens a new entry, so a log ending in one leaves an empty entry at the back; so
    // does an empty or missing log.
    if (entries.back().empty()) entries.pop_back();
    return entries;
  }

  // One block of a struck kick into 32 outputs; true when any sample is not zero.
  bool blockSounds() {
    std::vector<std::vector<float>> buffers(kMaxOutputs, std::vector<float>(512, 0.0f));
    float* outputs[kMaxOutputs];
    for (int c = 0; c < kMaxOutputs; ++c) outputs[c] = buffers[c].data();
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    // A note-on for the first channel, key 36 at velocity 100. The cast is needed because the data
    // bytes are plain char, which may be signed.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 36;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    // The events go in before the render call, so the note is struck within the block that is
    // examined.
    effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
    effect->processReplacing(effect, nullptr, outputs, 512);
    for (const std::vector<float>& channel : buffers)
      for (float sample : channel)
        if (sample != 0.0f) return true;
    return false;
  }

  std::unique_ptr<PrivateAppData> appData;
};

// "[YYYY-MM-DD hh:mm:ss] [KORVEL HOST SHIELD ACTIVE]"
bool stampedHeading(const std::string& line) {
  // A 'd' stands for any digit and all else must match as written. This works because the fixed
  // text has no small d of its own.
  const std::string pattern = "[dddd-dd-dd dd:dd:dd] [KORVEL HOST SHIELD ACTIVE]";
  if (line.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
  return true;
}

void expectEntry(const std::vector<std::string>& entry, const std::string& component, const std::string& exception) {
  // Ends this helper early if lines are missing, since the checks below index up to entry[6]. The
  // calling test carries on.
  ASSERT_EQ(entry.size(), 7u);
  EXPECT_TRUE(stampedHeading(entry[0])) << entry[0];
  EXPECT_EQ(entry[1], "  Plugin:    KorvelVesko");
  EXPECT_EQ(entry[2], "  Component: " + component);
  EXPECT_EQ(entry[3], "  Exception: " + exception);
  EXPECT_EQ(entry[4], "  Address:   0x0000000000000000");  // a C++ throw has no fault address
  unsigned long decimal = 0, hex = 0;
  char tail = 0;
  // The final %c takes the character right after the hex digits, so three conversions mean the
  // closing bracket was there to read. Both numbers must be the same id, as in "7 (0x7)".
  ASSERT_EQ(std::sscanf(entry[5].c_str(), "  Thread ID: %lu (0x%lX%c", &decimal, &hex, &tail), 3) << entry[5];
  EXPECT_EQ(tail, ')');
  EXPECT_EQ(decimal, hex);
  EXPECT_EQ(entry[6], "  Action:    DAW SHIELDED. Auto-bypassed cleanly without host crash.");
}

TEST_F(HostShieldTest, DispatcherFaultAnswersZeroSilencesAndKeepsTheDispatcherAnswering) {
  // Proves that the note sounds before the fault, so the silence after it is the shield's doing.
  ASSERT_TRUE(blockSounds());
  EXPECT_EQ(guardDispatcher(throwingDispatcher, effect, effGetParamDisplay, 0, 0, nullptr, 0.0f), 0);
  EXPECT_TRUE(instance->host.shieldTripped.load());
  EXPECT_FALSE(blockSounds());
  const char* chunk = nullptr;
  // Even with the shield tripped, the host can still fetch the state to save it, and parameters
  // can still be set and read.
  EXPECT_GT(effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f), 0);
  effect->setParameter(effect, 0, 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 0), 0.25f);
  std::string display;
  EXPECT_EQ(textRequest(effGetParamName, 0, display), 1);
  EXPECT_EQ(display, "MstrVol");
  // No idle call is needed here, unlike after an audio fault.
  const auto entries = logEntries();
  ASSERT_EQ(entries.size(), 1u);
  expectEntry(entries[0], "VeskoDispatcher", "0x20474343 (CPP_EXCEPTION)");
}

TEST_F(HostShieldTest, AudioFaultSilencesTheBlockAndIsLoggedOffTheAudioThread) {
  // Starting at 7 and overwritten with 0.5, the buffers pass only if every sample is cleared after
  // the throw.
  std::vector<std::vector<float>> buffers(6, std::vector<float>(64, 7.0f));
  // Six channels and a closing null: the guard is passed no channel count, so the list itself has
  // to show where it ends.
  float* outputs[7] = {};
  for (int c = 0; c < 6; ++c) outputs[c] = buffers[c].data();
  guardProcessReplacing(throwingRender, effect, outputs, 64);
  for (const std::vector<float>& channel : buffers) EXPECT_EQ(channel, std::vector<float>(64, 0.0f));
  EXPECT_TRUE(instance->host.shieldTripped.load());
  EXPECT_TRUE(logEntries().empty());  // the audio thread touches no file
  // The idle call, made off the audio path, is what moves the pending fault into the log.
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
  const auto entries = logEntries();
  ASSERT_EQ(entries.size(), 1u);
  expectEntry(entries[0], "VeskoProcessReplacing", "0x20474343 (CPP_EXCEPTION)");
}

TEST_F(HostShieldTest, FaultDuringCloseIsLoggedAndLeavesTheInstanceAlone) {
  EXPECT_EQ(guardDispatcher(throwingDispatcher, effect, effClose, 0, 0, nullptr, 0.0f), 0);
  // A close that fails midway may have freed part of the instance, so the guard doesn't mark it.
  // Reading the flag works here because the injected routine threw without freeing anything.
  EXPECT_FALSE(instance->host.shieldTripped.load());
  EXPECT_EQ(effect->object, nullptr);  // later calls find a closed effect, not a half-freed one
  EXPECT_EQ(effect->dispatcher(effect, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
  ASSERT_EQ(logEntries().size(), 1u);
}

// What a fault leaves counted in inRenderCount, with another pass open on another thread.
struct CountCase {
  const char* name;
  AudioPass otherPass;
  bool audioFault;  // else an event list through the dispatcher
  bool expectRelease;
};

TEST_F(HostShieldTest, FaultClosesOnlyThePassItsOwnCallOpened) {
  const CountCase cases[] = {
      {"audio fault beside an event list", AudioPass::midiEvents, true, true},
      {"event list fault beside a render", AudioPass::render, false, false},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fault leaves its marks on the engine, so each case gets a new instance by running the
    // fixture's steps by hand.
    TearDown();
    SetUp();
    Engine& engine = instance->engine;
    // Stands in for the other thread's pass. The count goes to 1 here, to 2 inside the failing
    // routine, and must be back at 1 after the guard.
    enterAudioPass(engine, c.otherPass);
    if (c.audioFault) {
      std::vector<float> left(64), right(64);
      float* outputs[] = {left.data(), right.data(), nullptr};
      guardProcessReplacing(throwingRender, effect, outputs, 64);
    } else {
      VstEvents events{};
      EXPECT_EQ(guardDispatcher(throwingEventList, effect, effProcessEvents, 0, 0, &events, 0.0f), 0);
    }
    // 0 would mean the guard had closed the other pass as well, and 2 that the failed one was left
    // open.
    EXPECT_EQ(engine.inRenderCount.load(), 1);
    EXPECT_EQ(engine.renderWaitRelease.load(), c.expectRelease);
    EXPECT_TRUE(engine.shieldFaulted.load());
    // Closes the test's own pass, so the instance isn't torn down with one still counted.
    leaveAudioPass(engine, c.otherPass);
  }
}

TEST_F(HostShieldTest, ConcurrencyTwoThreadsFaultingAtOnceAreBothAnsweredAndLogged) {
  std::atomic<int> ready{0};
  // Starts at -1 so that a 0 can only have come from the guard.
  VstIntPtr answers[2] = {-1, -1};
  auto fault = [&](int which) {
    // Each thread counts itself in and spins until both have arrived, which makes the two faults
    // overlap as closely as possible.
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    answers[which] = guardDispatcher(throwingDispatcher, effect, effGetParamDisplay, 0, 0, nullptr, 0.0f);
  };
  std::thread first(fault, 0), second(fault, 1);
  first.join();
  second.join();
  EXPECT_EQ(answers[0], 0);
  EXPECT_EQ(answers[1], 0);
  EXPECT_EQ(logEntries().size(), 2u);
}

TEST_F(HostShieldTest, FaultsBeyondThePendingSlotsGoUnloggedButNoneIsLost) {
  // Recorded directly, with no guard involved, so the code, address and thread id in the log are
  // known: 0x1234 is padded to sixteen hex digits.
  ShieldFault fault{0xC0000005, reinterpret_cast<const void*>(0x1234), 7};
  for (int i = 0; i < kPendingShieldFaults; ++i) EXPECT_TRUE(recordShieldFault("VeskoDispatcher", fault));
  // With every slot taken, the new fault is refused and the earlier ones stay as they were.
  EXPECT_FALSE(recordShieldFault("VeskoDispatcher", fault));
  writeRecordedShieldFaults();
  const auto entries = logEntries();
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kPendingShieldFaults));
  EXPECT_EQ(entries[0][3], "  Exception: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)");
  EXPECT_EQ(entries[0][4], "  Address:   0x0000000000001234");
  EXPECT_EQ(entries[0][5], "  Thread ID: 7 (0x7)");
  EXPECT_TRUE(recordShieldFault("VeskoDispatcher", fault));  // the slots are free again
  writeRecordedShieldFaults();
}

// Two codes share the name CPP_EXCEPTION. 0xC0000097, right after a known code, shows that codes
// match exactly and not by range; an unknown one gives a text without its number.
TEST(ShieldExceptionNames, EveryKnownCodeHasItsNameAndAnyOtherIsUnknown) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0xC0000005, "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)"}, {0xC00000FD, "0xC00000FD (STACK_OVERFLOW)"},
      {0xC0000094, "0xC0000094 (INT_DIVIDE_BY_ZERO)"},         {0x80000002, "0x80000002 (DATATYPE_MISALIGNMENT)"},
      {0xE06D7363, "0xE06D7363 (CPP_EXCEPTION)"},              {0x20474343, "0x20474343 (CPP_EXCEPTION)"},
      {0xC0000096, "0xC0000096 (PRIV_INSTRUCTION)"},           {0xC0000097, "UNKNOWN_EXCEPTION"},
      {0, "UNKNOWN_EXCEPTION"},
  };
  for (const auto& [code, name] : cases) EXPECT_STREQ(exceptionName(code), name) << std::hex << code;
}

}  // namespace
