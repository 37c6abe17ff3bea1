// renderVoiceSpan against renderVoice called once per sample: over every kind of span the
// outputs, the levels the sidechain detector reads and the voice's state afterwards must agree
// bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/eq/eq.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
#include "host/plugin_instance.h"
#include "sample_noise.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBandlessPad = 1;  // its EQ chain never had bands

// Comparing patterns instead of values tells +0 from -0 and lets a NaN equal the same NaN, neither
// of which == on floats does.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// Ducking that changes every sample.
float duckAt(int u) { return 0.55f + 0.45f * static_cast<float>(std::sin(0.013 * u)); }

// One plugin instance with one pad under test. A setup has to choose pad first, since the helpers
// below act on whichever pad it names at the time of the call.
struct Rig {
  std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance>();
  int pad = 0;

  Rig() {
    for (PadChannel& channel : instance->engine.pads) {
      // The one chain left without bands lets NoBandsAtAll and the zero-velocity case run a voice
      // with an empty EQ.
      if (&channel != &instance->engine.pads[kBandlessPad]) installDefaultEqBands(channel.eq, kRate);
      resetVoice(channel, kRate);
    }
  }
  PadChannel& voice() { return instance->engine.pads[pad]; }
  void give(std::size_t frames, unsigned seed) {
    voice().sample.left = sampleNoise(frames, seed);
    voice().sample.right = sampleNoise(frames, seed * 3u + 1u);
    voice().sample.sampleRate = 44100;
  }
  // A loop cut in two slices.
  void slice(SliceRange first, SliceRange second) {
    // A slice index is honoured only while isLoop is set and the index lies below sliceCount.
    PadSample& s = voice().sample;
    s.isLoop = true;
    s.sliceCount = 2;
    s.slices[0] = first;
    s.slices[1] = second;
  }
  void shapeEq(float gainDb) {
    for (int band = 0; band < 4; ++band) setEqGain(voice().eq, band, band % 2 ? -gainDb : gainDb);
  }
  // The fixed pan offset of 0.1 gives the two channels different gains, so a mix-up of left and
  // right shows in the outputs.
  void strike(float velocity = 1.0f, int slice = 0, bool reverse = false, float pitch = 0.0f, float gate = 1.0f,
              float late = 0.0f, double samplesPerStep = 0.0) {
    triggerPad(instance->engine, pad, VoiceStart{velocity, kRate, slice, reverse, pitch, 0.0f, 0.0f, 0.1f, gate, 0.0f}, late, samplesPerStep);
  }
  // Run-up before the compared spans. It uses the per-sample call in both rigs, so they enter the
  // first span in the same state.
  void renderFor(int samples) {
    for (int u = 0; u < samples; ++u) {
      float l = 0.0f, r = 0.0f;
      renderVoice(voice(), l, r, 1.0f);
    }
  }
};

struct SpanCase {
  const char* name;
  void (*setup)(Rig&);  // leaves the pad about to render its first span
  // Lengths of consecutive calls on one running voice. Sizes such as 1, 3 and 64 beside 512 put
  // the span borders at uneven places.
  std::vector<int> spans;
  // Whether any left output is non-zero. Stating it keeps a case from passing by comparing silence
  // with silence unnoticed.
  bool heard = true;
  bool ends = false;  // the voice stops by itself inside the spans
};

const SpanCase kCases[] = {
    {"LowPassShapedBands",
     [](Rig& rig) {
       rig.pad = 3;
       rig.give(30000, 3u);
       rig.voice().cutoff = 2500.0f;
       rig.voice().resonance = 0.6f;
       rig.voice().sustain = 0.7f;
       rig.voice().gate = 2.0f;
       // 13 cents off pitch puts the read position between frames, so this case runs the
       // interpolated read.
       rig.voice().fine = 13.0f;
       rig.shapeEq(6.0f);
       rig.strike();
     },
     {1, 3, 64, 512, 512, 77}},
    {"BandPassPitchedDown",
     [](Rig& rig) {
       rig.pad = 7;
       rig.give(20000, 7u);
       rig.voice().filterMode = FilterBandPass;
       rig.voice().cutoff = 900.0f;
       rig.voice().pitch = -7;
       rig.voice().fine = -31.0f;
       rig.voice().sustain = 0.5f;
       rig.voice().pan = -0.4f;
       rig.shapeEq(3.0f);
       rig.strike(0.8f);
     },
     {512, 512, 3, 1, 64}},
    {"HighPassReversedDefaultBands",
     [](Rig& rig) {
       rig.pad = 11;
       // Five semitones up read about 1.33 frames per sample, so 3000 frames last about 2250
       // samples of the 2624 rendered.
       rig.give(3000, 11u);
       rig.voice().filterMode = FilterHighPass;
       rig.voice().cutoff = 400.0f;
       rig.voice().resonance = 0.9f;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike(1.0f, 0, true, 5.0f);
     },
     {64, 512, 512, 512, 512, 512}, true, true},  // the region ends inside
    {"FilterOffSliceToItsEnd",
     [](Rig& rig) {
       rig.pad = 15;
       rig.give(9000, 15u);
       // Slice 1 holds 600 frames. Three semitones up is a rate of about 1.19, so it ends near
       // sample 505, inside the 512-sample span.
       rig.slice({0, 3000}, {8000, 8600});
       rig.voice().filterMode = FilterOff;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.voice().pitch = 3;
       rig.shapeEq(9.0f);
       rig.strike(1.0f, 1);
     },
     {3, 64, 512, 64}, true, true},
    {"SustainZeroEndsByItself",
     [](Rig& rig) {
       rig.give(40000, 21u);
       // The decay is 441 samples after a short attack, so the voice ends inside the first span,
       // and the later spans render a stopped voice.
       rig.voice().decay = 0.01f;
       rig.voice().sustain = 0.0f;
       rig.voice().gate = 2.0f;
       rig.shapeEq(4.0f);
       rig.strike();
     },
     {512, 512, 3, 1}, true, true},
    {"GateReleaseInsideTheSpan",
     [](Rig& rig) {
       rig.pad = 2;
       rig.give(40000, 2u);
       rig.voice().sustain = 0.8f;
       rig.voice().gate = 0.02f;  // 441 samples at gate multiplier 1
       // A gate of 0.02 s is 0.02 * 44100 = 882 samples and this release adds about 220. The gate
       // falls in the fifth span and the voice ends near sample 1102, in the sixth.
       rig.voice().release = 0.005f;
       rig.voice().attack = 0.004f;
       rig.shapeEq(2.0f);
       rig.strike();
     },
     {1, 3, 64, 512, 512, 512}, true, true},
    {"DeclickAfterRetrigger",
     [](Rig& rig) {
       rig.pad = 5;
       rig.give(30000, 5u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.voice().filterMode = FilterBandPass;
       rig.shapeEq(5.0f);
       rig.strike();
       // Gives the voice a last output to fade from; a retrigger before any sound would have
       // nothing to declick.
       rig.renderFor(700);
       rig.strike(0.6f, 0, false, 2.0f);  // the 32-sample fade runs through the span
       rig.voice().volume = 0.3f;         // and the volume glides
       rig.voice().pan = 0.8f;
     },
     {3, 64, 512}},
    {"PendingLateStartFires",
     [](Rig& rig) {
       rig.pad = 9;
       rig.give(30000, 9u);
       rig.voice().sustain = 0.9f;
       rig.voice().gate = 2.0f;
       rig.shapeEq(7.0f);
       rig.strike();
       rig.renderFor(300);
       // The first span ends at 64, so the new start falls inside the second one, and the older
       // voice has to sound right up to it.
       rig.strike(0.7f, 0, false, -3.0f, 1.0f, 0.1f, 4000.0);  // starts 300 samples later
     },
     {64, 512, 512}},
    {"PendingStartOnAStoppedVoice",
     [](Rig& rig) {
       rig.pad = 10;
       rig.give(30000, 10u);
       rig.voice().filterMode = FilterHighPass;
       rig.voice().cutoff = 200.0f;
       rig.voice().sustain = 0.9f;
       // The spans before the last add up to 68 samples, so the start fires shortly after the
       // 512-sample span begins and what precedes it is silence.
       rig.strike(1.0f, 0, false, 0.0f, 1.0f, 0.02f, 5000.0);  // 75 samples late
     },
     {3, 1, 64, 512}},
    {"SilentPadAndTinySample",
     [](Rig& rig) {
       rig.pad = 12;
       rig.give(3, 12u);  // fewer than four frames never sounds
       // An idle voice still takes on its volume, and expectSameVoice compares smoothedVol, so the
       // silent path is checked for more than zeros.
       rig.voice().volume = 0.7f;
       rig.strike();
     },
     {1, 64, 512}, false, true},
    {"EqBandDrivenToNonFinite",
     [](Rig& rig) {
       rig.pad = 4;
       rig.give(12000, 4u);
       rig.voice().filterMode = FilterOff;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.shapeEq(18.0f);
       // Read finite, overflows in the EQ.
       for (int i = 200; i < 1800; ++i) rig.voice().sample.left[static_cast<std::size_t>(i)] = 1.2e38f;
       // Hits the right channel alone, 700 frames after the overflowing run in the left one, and
       // is reached in the last span.
       rig.voice().sample.right[2500] = std::numeric_limits<float>::quiet_NaN();
       rig.strike();
     },
     {64, 512, 512, 512, 512, 512}},
    {"WholeFramesToTheSliceEndGateInTheDecay",
     [](Rig& rig) {
       rig.pad = 7;
       rig.give(9000, 23u);
       // 2000 frames read one per sample, while the spans add up to 2112, so the region ends
       // inside the last one.
       rig.slice({0, 100}, {100, 2100});
       rig.voice().sustain = 0.6f;
       rig.voice().decay = 2.0f;
       rig.voice().gate = 0.02f;  // fires in the decay, 441 samples in
       // The release would take 44100 samples, so the voice is still in it when the slice ends;
       // the region stops it, not the envelope.
       rig.voice().release = 1.0f;
       rig.strike(1.0f, 1);
     },
     {64, 512, 512, 512, 512}, true, true},
    {"FilterDrivenToNonFinite",
     [](Rig& rig) {
       rig.pad = 6;
       rig.give(12000, 6u);
       rig.voice().resonance = 0.9f;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.shapeEq(3.0f);
       // Infinity reaches the left channel in the first span. In the second one the right channel
       // gets a value that is finite but close to the float limit of 3.4e38, with a resonant
       // filter to push it over.
       rig.voice().sample.left[400] = std::numeric_limits<float>::infinity();
       rig.voice().sample.right[900] = 3.0e38f;
       rig.strike();
     },
     {512, 512, 512}},
    {"NoBandsAtAll",
     [](Rig& rig) {
       rig.pad = kBandlessPad;
       rig.give(30000, 1u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike();
     },
     {64, 512}},
    {"ZeroVelocityGivesPositiveZeros",  // -0 from the voice leaves the sum as +0
     [](Rig& rig) {
       rig.pad = kBandlessPad;
       rig.give(30000, 8u);
       rig.voice().filterMode = FilterOff;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike(0.0f);
     },
     {3, 512}, false},
    {"SampleReplacedUnderTheVoice",
     [](Rig& rig) {
       rig.pad = 8;
       rig.give(30000, 18u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike();
       rig.renderFor(100);
       // Due 0.75 * 0.1 * 2000 = 150 samples later, which lies in the second span. If the
       // cancelled start survived, it would be heard there.
       rig.strike(1.0f, 0, false, 0.0f, 1.0f, 0.1f, 2000.0);
       rig.voice().sampleGeneration.fetch_add(2);  // stops the voice and cancels the late start
     },
     {64, 512}, false, true},
    {"EditingSilences",
     [](Rig& rig) {
       rig.pad = 0;
       rig.give(30000, 20u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike();
       rig.renderFor(100);
       rig.strike(1.0f, 0, false, 0.0f, 1.0f, 0.1f, 2000.0);
       // Set after both strikes, since a pad being edited ignores new ones. The span has to stop a
       // sounding voice that also has a start pending.
       rig.voice().editing.store(true);
     },
     {1, 64}, false, true},
    {"ManyBandsOfEveryKind",
     [](Rig& rig) {
       rig.pad = 14;
       rig.give(30000, 14u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       EqChain& eq = rig.voice().eq;
       setEqType(eq, 0, EqLowPass);
       setEqFreq(eq, 0, 9000.0f);
       // Leaves shaped and transparent bands mixed in one chain: the low pass, this cut and the
       // added bell shape the sound, while others stay at 0 dB.
       setEqGain(eq, 2, -6.0f);
       addEqBand(eq, 700.0f, -9.0f, 4.0f);
       addEqBand(eq, 1400.0f, 0.0f, 1.0f);  // transparent
       rig.strike();
     },
     {64, 512, 512}},
    {"TwoBandsOneTransparent",
     [](Rig& rig) {
       rig.pad = 13;
       rig.give(30000, 13u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       setEqBandCount(rig.voice().eq, 2);
       setEqGain(rig.voice().eq, 1, 5.0f);
       rig.strike();
       // Lets the voice run with the older bands first, so the gain set next is a change under a
       // sounding voice.
       rig.renderFor(10);
       setEqGain(rig.voice().eq, 0, 3.0f);  // published: taken at the span's first sample
     },
     {1, 64, 512}},
    {"WholeFramesThroughZerosAnOctaveUpReversed",  // zeros take the formula's zero sign
     [](Rig& rig) {
       rig.pad = 3;
       rig.give(12000, 17u);
       // The left channel holds -0 up to frame 4999 and +0 from 5000. The right channel is zero
       // only in 4000 to 4599, so zeros also stand beside noise.
       for (std::size_t i = 3000; i < 7000; ++i) rig.voice().sample.left[i] = i < 5000 ? -0.0f : 0.0f;
       for (std::size_t i = 4000; i < 4600; ++i) rig.voice().sample.right[i] = 0.0f;
       rig.voice().filterMode = FilterOff;
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.voice().pitch = 12;  // two frames a sample: still whole frames
       // Played backwards at two frames a sample, the 12000 frames last about 6000 samples and the
       // spans cover 6208. The zeros come up around samples 2500 to 4500.
       rig.strike(1.0f, 0, true);
     },
     {64, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512, 512}, true, true},
    {"ZeroVelocityThroughDefaultBands",  // the voice's -0s each end the bands' rest
     [](Rig& rig) {
       rig.pad = 5;
       rig.give(30000, 5u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.strike(0.0f);
     },
     {7, 300, 512}, false},
    {"BandsBackAtZeroDecibels",  // transparent again, but their memory no longer matches
     [](Rig& rig) {
       rig.pad = 6;
       rig.give(30000, 6u);
       rig.voice().sustain = 1.0f;
       rig.voice().gate = 2.0f;
       rig.shapeEq(6.0f);
       rig.strike();
       rig.renderFor(200);
       rig.shapeEq(0.0f);
     },
     {64, 512}},
};

// Equal outputs aren't enough: a difference left in position, envelope, smoothing or filter memory
// might be heard only later. Floats are compared by their bits.
void expectSameVoice(const PadChannel& a, const PadChannel& b, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.playing.load(), b.playing.load());
  EXPECT_EQ(a.pendingTrigger.load(), b.pendingTrigger.load());
  EXPECT_EQ(a.pendingDelay, b.pendingDelay);
  EXPECT_EQ(bitsOf(a.playPos), bitsOf(b.playPos));
  EXPECT_EQ(bitsOf(a.playRate), bitsOf(b.playRate));
  EXPECT_EQ(a.gateCounter, b.gateCounter);
  EXPECT_EQ(a.envStage, b.envStage);
  EXPECT_EQ(a.envCounter, b.envCounter);
  EXPECT_EQ(bitsOf(a.envLevel), bitsOf(b.envLevel));
  EXPECT_EQ(bitsOf(a.smoothedVol), bitsOf(b.smoothedVol));
  EXPECT_EQ(bitsOf(a.smoothedPan), bitsOf(b.smoothedPan));
  EXPECT_EQ(bitsOf(a.outputLevel), bitsOf(b.outputLevel));
  EXPECT_EQ(bitsOf(a.lastOutL), bitsOf(b.lastOutL));
  EXPECT_EQ(bitsOf(a.lastOutR), bitsOf(b.lastOutR));
  EXPECT_EQ(a.fadeCount, b.fadeCount);
  EXPECT_EQ(a.readFrames, b.readFrames);
  for (const float StateVariableFilter::*state :
       {&StateVariableFilter::ic1L, &StateVariableFilter::ic1R, &StateVariableFilter::ic2L, &StateVariableFilter::ic2R})
    EXPECT_EQ(bitsOf(a.filter.*state), bitsOf(b.filter.*state));
  // Asserted, not expected, because the loop below indexes both chains up to a's count. A failure
  // leaves just this function; the calling test goes on.
  ASSERT_EQ(a.eq.runningCount, b.eq.runningCount);
  EXPECT_EQ(a.eq.audioList, b.eq.audioList);
  for (int i = 0; i < a.eq.runningCount; ++i) {
    const EqBand x = runningBand(a.eq, i), y = runningBand(b.eq, i);
    for (const double EqBand::*field : {&EqBand::b0, &EqBand::a1, &EqBand::x1L, &EqBand::x2L, &EqBand::y1L,
                                        &EqBand::y2L, &EqBand::x1R, &EqBand::x2R, &EqBand::y1R, &EqBand::y2R})
      EXPECT_EQ(bitsOf(x.*field), bitsOf(y.*field)) << "band " << i;
  }
}

// Makes GoogleTest show the case name instead of the struct's bytes.
void PrintTo(const SpanCase& spanCase, std::ostream* out) { *out << spanCase.name; }

class VoiceSpan : public ::testing::TestWithParam<SpanCase> {};

// Two rigs get the same setup; one voice is rendered per span, the other per sample with the same
// duck values. State is compared at each span border, so a failure names the sample by which the
// two had parted.
TEST_P(VoiceSpan, MatchesRenderVoiceSampleBySample) {
  const SpanCase& spanCase = GetParam();
  Rig bySample, bySpan;
  // Running the setup on both is enough for equal starts, since the noise depends only on its
  // length and seed.
  spanCase.setup(bySample);
  spanCase.setup(bySpan);
  PadChannel& reference = bySample.voice();
  PadChannel& voice = bySpan.voice();
  int at = 0, differing = 0, heard = 0;
  for (const int frames : spanCase.spans) {
    // The later vectors take their size from duck, which works because declarators in one
    // declaration are initialised from left to right.
    std::vector<float> duck(static_cast<std::size_t>(frames)), left(duck.size()), right(duck.size()),
        levels(duck.size());
    // Offset by the samples already rendered, so the ducking curve runs on across span borders
    // instead of starting over.
    for (int u = 0; u < frames; ++u) duck[static_cast<std::size_t>(u)] = duckAt(at + u);
    renderVoiceSpan(voice, duck.data(), frames, {left.data(), right.data(), levels.data()});
    for (int u = 0; u < frames; ++u) {
      float l = 0.0f, r = 0.0f;
      renderVoice(reference, l, r, duck[static_cast<std::size_t>(u)]);
      const std::size_t i = static_cast<std::size_t>(u);
      differing += bitsOf(l * reference.smoothedVol) != bitsOf(left[i]);
      differing += bitsOf(r * reference.smoothedVol) != bitsOf(right[i]);
      // What the sidechain detector reads of the voice before the next sample.
      differing += bitsOf(reference.playing ? reference.outputLevel : 0.0f) != bitsOf(levels[i]);
      heard += l != 0.0f;
    }
    at += frames;
    expectSameVoice(reference, voice, "after sample " + std::to_string(at));
  }
  // Differences are counted and checked once, so a broken span gives one number, not a failure for
  // each sample.
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(heard > 0, spanCase.heard);
  // Checked in one direction only: a case that leaves ends at false may still stop, and isn't
  // failed for it.
  EXPECT_FALSE(voice.playing && spanCase.ends) << "the voice was to end inside the spans";
}

// The case names form the test names, so they must stay unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Cases, VoiceSpan, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SpanCase>& param) { return std::string(param.param.name); });

}  // namespace
