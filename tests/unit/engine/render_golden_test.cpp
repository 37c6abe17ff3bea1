// Whole-instance renders over fixed sessions whose exact output bits were recorded: the order in
// which the loop renders voices, strikes pads and runs the master chain may change for speed, the
// sound may not. The later sessions send the kick to the delay, through each of its characters. The three sessions through the drive were recorded again when the drive's filters
// took their multiply-add form and when its midpoint tanh went to double precision, both of which
// the master-bus golden test bounds against the plain formulas. All five were recorded again when
// the clock began to sound the step the transport starts on and to carry each step's fraction of a
// sample: the same hits in every step, each step on the sample nearest its exact start.
#include <algorithm>
#include <cstdint>
#include <ostream>

#include "engine/delay/delay.h"
#include "engine/note_queue.h"
#include "engine/note_repeat.h"
#include "engine/voice/voice.h"
#include "host/parameters.h"
#include "bit_hash.h"
#include "instance_fixture.h"

namespace {

constexpr int kBlockCycle[] = {512, 37, 1000, 1, 256, 333, 64};

struct Session {
  const char* name;
  int outputMode;
  int outputs;
  float magic;
  bool repeat;  // note repeat held through the middle of the session
  bool solo;    // two pads soloed for a while
  std::uint64_t hash;
  int delayType = kDelayBbd;  // the delay sounds where the kick sends to it
  bool keyDucks = false;       // the sidechain's key pad ducks itself too
  float rate = 44100.0f;
  bool kickSends = false;      // the kick's steps send to the delay
};

std::ostream& operator<<(std::ostream& os, const Session& s) { return os << s.name; }

class RenderGolden : public InstanceFixture, public ::testing::WithParamInterface<Session> {
 protected:
  static constexpr int kFrames = 1000;  // the largest block of the cycle

  void SetUp() override {
    InstanceFixture::SetUp();
    allocateBuffers(kFrames);
  }

  void setParameter(int index, float value) { applyParameter(*instance, index, value, false); }
  void setPad(int kind, int pad, float value) { setParameter(padParameterIndex(kind, pad), value); }

  // Filters, EQ, ducking, buses, late steps, ratchets and triplets on top of groove 0 of kit 0.
  void shapeSession(const Session& s) {
    if (s.rate != 44100.0f) setEngineRate(instance->engine, s.rate);
    instance->engine.mix.outputMode = s.outputMode;
    instance->engine.delay.delayType = s.delayType;
    if (s.keyDucks) setPad(kPadDuck, 0, 0.6f);
    setParameter(kParamMagic, s.magic);
    setParameter(kParamSwing, 0.3f);
    setParameter(kParamSCThres, 0.4f);
    setParameter(kParamSCRatio, 0.5f);
    setPad(kPadFltM, 1, 1.0f / 3.0f);  // band-pass
    setPad(kPadRes, 1, 0.6f);
    setPad(kPadFltM, 2, 2.0f / 3.0f);  // high-pass
    setPad(kPadCut, 2, 0.3f);
    setPad(kPadFltM, 8, 1.0f);  // off
    setPad(kPadPtch, 6, 0.7f);
    setPad(kPadPan, 3, 0.1f);
    for (int pad = 2; pad < 6; ++pad) setPad(kPadDuck, pad, 0.8f);
    setPad(kPadBus, 9, 3.0f / 15.0f);
    setPad(kPadSus, 10, 0.7f);
    setPad(kPadGate, 10, 0.05f);
    setEqGain(instance->engine.pads[0].eq, 1, 4.5f);
    setEqGain(instance->engine.pads[7].eq, 2, -6.0f);
    setEqGain(instance->engine.masterEq, 0, 2.0f);
    Pattern& pattern = instance->engine.patterns[instance->engine.sequencer.currentPattern];
    Bar& kickBar = pattern.lanes[0].bars[0];
    kickBar.steps[6].velocity = 0.7f;
    kickBar.steps[6].late = 0.4f;
    Bar& hatBar = pattern.lanes[2].bars[0];
    hatBar.steps[3].velocity = 0.9f;
    hatBar.steps[3].ratchet = 3;
    hatBar.steps[11].velocity = 0.8f;
    hatBar.steps[11].ratchet = 4;
    hatBar.steps[11].triplet = true;
    for (int step = 0; step < kStepCount; step += 4) pattern.lanes[3].bars[0].steps[step].delaySend = 0.6f;
    if (s.kickSends)
      for (int step = 0; step < kStepCount; step += 4) kickBar.steps[step].delaySend = 0.5f;
  }

  // Host MIDI between blocks, at offsets inside the next block, through the note queue.
  void queueNotes(int block, int frames) {
    if (block % 3 != 1) return;
    queueNote(instance->engine.noteQueue, frames / 2, block % kPadCount, 0.8f);
    queueNote(instance->engine.noteQueue, frames - 1, (block + 5) % kPadCount, 0.5f);
    queueNote(instance->engine.noteQueue, frames + 20, 4, 1.0f);  // beyond the block: plays on its last sample
  }

  struct Rendered {
    std::uint64_t hash;
    float peak;  // of the first pair, so that the hash is not one of silence
    float deepestDuck;
  };

  Rendered renderSession(const Session& s) {
    shapeSession(s);
    BitHash hash;
    float loudest = 0.0f, deepestDuck = 1.0f;
    int played = 0;
    for (int block = 0; played < 3 * static_cast<int>(s.rate); ++block) {
      const int frames = kBlockCycle[block % std::size(kBlockCycle)];
      if (s.repeat && block == 40) pressRepeat(instance->engine.noteRepeat);
      if (s.repeat && block == 70) releaseRepeat(instance->engine.noteRepeat);
      if (s.solo && block == 20) setPad(kPadSolo, 5, 1.0f), setPad(kPadSolo, 0, 1.0f);
      if (s.solo && block == 60) setPad(kPadSolo, 5, 0.0f), setPad(kPadSolo, 0, 0.0f);
      if (block == 90) setParameter(kParamMstrVol, 0.5f);
      if (block == 100) instance->engine.pads[1].mute = true;
      queueNotes(block, frames);
      renderBlock(instance->engine, pointers, s.outputs, frames, BlockTransport{true, 120.0});
      for (int c = 0; c < s.outputs; ++c)
        for (int i = 0; i < frames; ++i) hash.add(buffers[c][static_cast<std::size_t>(i)]);
      loudest = std::max({loudest, peak(0, frames), peak(1, frames)});
      deepestDuck = std::min(deepestDuck, instance->engine.sidechain.scGain.load());
      played += frames;
    }
    return {hash.value, loudest, deepestDuck};
  }
};

TEST_P(RenderGolden, OutputBitsMatchTheRecordedHash) {
  const Session s = GetParam();
  const Rendered rendered = renderSession(s);
  EXPECT_EQ(rendered.hash, s.hash) << std::hex << "0x" << rendered.hash;
  EXPECT_GT(rendered.peak, 0.1f);
  EXPECT_LT(rendered.deepestDuck, 0.9f);
  if (s.kickSends) {
    EXPECT_LT(instance->engine.delay.quiet.samples, kDelayLineLength) << "the delay should sound";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RenderGolden,
    ::testing::Values(Session{"auxStems", 2, kMaxOutputs, 0.6f, false, false, 0x15890b99004a53cfull},
                      Session{"allMasterDriven", 0, kMaxOutputs, 1.0f, true, true, 0x540c254e91705aa6ull},
                      Session{"splitStems", 1, kMaxOutputs, 0.0f, true, false, 0xca750e1ad8af0e05ull},
                      Session{"splitOnSixOutputs", 1, 6, 0.0f, false, true, 0x55cd7ceed5a34780ull},
                      Session{"auxOnTwoOutputs", 2, 2, 0.3f, true, false, 0x5c7ddc9e5af52b66ull},
                      Session{"bbdAux", 2, kMaxOutputs, 0.0f, false, false, 0x61a54a52f8d7204eull, kDelayBbd, false, 44100.0f, true},
                      Session{"tapeKeyDucksItself", 0, kMaxOutputs, 0.0f, false, true, 0xd959ee1f49bc3dc6ull, kDelayTape, true, 44100.0f,
                              true},
                      Session{"oilCanStems", 1, kMaxOutputs, 0.0f, true, false, 0xe0a5bcca3ec71f34ull, kDelayOilCan, false, 44100.0f, true},
                      Session{"digitalDrivenOnTwoOutputs", 0, 2, 1.0f, false, false, 0x05e00a2182edb053ull, kDelayDigital, false, 44100.0f,
                              true},
                      Session{"shimmerAtNinetySixKilohertz", 2, kMaxOutputs, 0.5f, true, true, 0x908a09ddeb5ea704ull, kDelayShimmer,
                              false, 96000.0f, true}),
    [](const ::testing::TestParamInfo<Session>& param) { return std::string(param.param.name); });

}  // namespace
