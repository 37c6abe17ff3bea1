// The exact output bits of the pad voice and its EQ over fixed scenarios. The voice's
// inner loop is tuned for speed; these hashes pin its arithmetic, so a faster form that
// changes a single bit of any sample fails here. A deliberate change of the sound must
// come with new hashes (the failure message prints the one produced).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
#include "host/plugin_instance.h"
#include "bit_hash.h"
#include "sample_noise.h"

namespace {

constexpr float kRate = 44100.0f;

// One run's whole state: the sixteen pads, the running hash of their output and a count of
// non-zero pad samples. Scenario callbacks are plain functions, so whatever they set up or change
// has to live here.
struct Rig {
  std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance>();
  BitHash hash;
  int soundingPadSamples = 0;

  Rig() {
    // Pads that a scenario leaves untouched are prepared too, because renderSample renders and
    // hashes all sixteen.
    for (PadChannel& pad : instance->engine.pads) {
      installDefaultEqBands(pad.eq, kRate);
      resetVoice(pad, kRate);
    }
  }
  PadChannel& pad(int k) { return instance->engine.pads[k]; }

  // The right channel takes another seed, so swapped or merged channels would change the hash. The
  // frames are written straight into the pad without touching sampleGeneration, so this belongs in
  // setup, before the pad is struck.
  void give(int k, std::size_t frames, unsigned seed, int sampleRate = 44100) {
    pad(k).sample.left = sampleNoise(frames, seed);
    pad(k).sample.right = sampleNoise(frames, seed * 7u + 3u);
    pad(k).sample.sampleRate = sampleRate;
  }
  // Bands 0 and 2 get +gainDb, bands 1 and 3 get -gainDb. The four indices must exist, which the
  // default bands installed by the constructor ensure.
  void shapeEq(int k, float gainDb) {
    for (int band = 0; band < 4; ++band) setEqGain(pad(k).eq, band, band % 2 ? -gainDb : gainDb);
  }
  // Pitch, cutoff, resonance and pan are offsets for this hit on top of the pad's own settings,
  // and gate multiplies the pad's gate. The defaults give a full-velocity, immediate start over
  // the whole sample.
  void strike(int k, float velocity = 1.0f, int slice = 0, bool reverse = false, float pitch = 0.0f,
              float cutoff = 0.0f, float resonance = 0.0f, float pan = 0.0f, float gate = 1.0f, float late = 0.0f,
              double samplesPerStep = 0.0) {
    triggerPad(instance->engine, k, VoiceStart{velocity, kRate, slice, reverse, pitch, cutoff, resonance, pan, gate, 0.0f}, late, samplesPerStep);
  }

  // All sixteen voices in pad order, as the mixer runs them.
  void renderSample(float duckGain) {
    for (PadChannel& channel : instance->engine.pads) {
      float l = -0.0f, r = -0.0f;  // -0 + x is x bit for bit, signed zeros included
      renderVoice(channel, l, r, duckGain);
      // Counts pads, not time steps, so one step can add up to sixteen. An untouched -0 compares
      // equal to 0 and isn't counted.
      if (l != 0.0f || r != 0.0f) ++soundingPadSamples;
      hash.add(l);
      hash.add(r);
      // The level goes in besides the audio, so a change to it fails even when l and r stay the
      // same.
      hash.add(channel.outputLevel);
    }
  }
};

struct Scenario {
  const char* name;
  void (*setup)(Rig&);
  // Runs right before sample u is rendered, so an event at u already shapes that sample.
  void (*atSample)(Rig&, int);  // events before sample u is rendered
  int samples;
  std::uint64_t expected;
};

// Swings between 0.2 and 1.0 with a period of about 3140 samples (2 pi / 0.002), so each scenario
// passes through deep and light ducking. A pad whose duck is 0 ignores it.
float duckAt(int u) { return 0.6f + 0.4f * static_cast<float>(std::sin(u * 0.002)); }

const Scenario kScenarios[] = {
    {"FilterModesPitchAndShapedBands",
     [](Rig& rig) {
       for (int k = 0; k < 4; ++k) {
         rig.give(k, 9000 + 1000u * static_cast<unsigned>(k), 11u + static_cast<unsigned>(k));
         rig.pad(k).filterMode = k;  // LP, BP, HP, OFF
         rig.pad(k).cutoff = 1500.0f + 900.0f * static_cast<float>(k);
         rig.pad(k).resonance = 0.2f * static_cast<float>(k + 1);
         // Gives -7, -2, 3 and 8 semitones, with fine at -20, -7, 6 and 19 cents. No pad lands on
         // a whole ratio, so reads fall between frames.
         rig.pad(k).pitch = k * 5 - 7;
         rig.pad(k).fine = 13.0f * static_cast<float>(k) - 20.0f;
         rig.pad(k).sustain = 0.6f;
         // About 3528 samples (0.08 * 44100), so the gate ends well inside the 9000 rendered and
         // the release is hashed as well.
         rig.pad(k).gate = 0.08f;
         rig.pad(k).pan = 0.4f * static_cast<float>(k) - 0.6f;
         rig.shapeEq(k, 2.0f + 3.0f * static_cast<float>(k));
       }
       // 22050 / 44100 gives a play rate of 0.5, so the 7000 frames outlast the scenario unless
       // the envelope ends first.
       rig.give(4, 7000, 99u, 22050);  // half-rate sample with the default 0 dB bands
       rig.pad(4).filterMode = FilterOff;
     },
     [](Rig& rig, int u) {
       // The five pads start in the same sample, with cutoff offsets running from -0.2 on pad 0
       // through 0 on pad 2 to 0.2 on pad 4.
       if (u == 0)
         for (int k = 0; k < 5; ++k) rig.strike(k, 0.8f, 0, false, 0.0f, 0.1f * static_cast<float>(k) - 0.2f);
       // Has to come before the gate of about 3528 samples ends, while pad 1 still sounds; a
       // retrigger of a stopped voice would add no declick.
       if (u == 2500) rig.strike(1, 0.5f, 0, false, 3.0f, -0.3f, 0.3f, 0.2f);  // retrigger with a declick
       if (u == 4000) rig.pad(2).volume = 0.4f;                                // glide
       if (u == 4100) rig.pad(3).pan = -0.9f;
     },
     9000, 0xcc777da737e57412ull},
    {"ReverseSlicesAndRegionFallbacks",
     [](Rig& rig) {
       for (int k = 5; k < 9; ++k) {
         rig.give(k, 16000, 31u + static_cast<unsigned>(k));
         PadSample& s = rig.pad(k).sample;
         // Slices count only while the sample is a loop; without this flag each strike would play
         // the whole sample.
         s.isLoop = true;
         s.sliceCount = 4;
         s.slices[0] = {0, 4000};
         s.slices[1] = {4000, 3000};  // end before start: plays to the end of the sample
         s.slices[2] = {9000, 12000};
         // The end is cut to the 16000 frames, which leaves a region of ten. Pad 8 plays it
         // forwards at sample 0 and pad 7 backwards at 3001.
         s.slices[3] = {15990, 40000};
         rig.pad(k).sustain = 1.0f;
         // Two seconds are 88200 samples, far past the 12000 rendered, so voices stop at the end
         // of their region and not at the gate.
         rig.pad(k).gate = 2.0f;
         rig.pad(k).filterMode = (k - 5) % 4;
         rig.pad(k).cutoff = 6000.0f;
         rig.pad(k).resonance = 0.9f;
         rig.pad(k).fine = 37.0f;
         rig.shapeEq(k, 4.0f);
       }
     },
     [](Rig& rig, int u) {
       if (u == 0)
         for (int k = 5; k < 9; ++k) rig.strike(k, 1.0f, k - 5, (k % 2) != 0, -2.0f, 0.0f, 0.0f, -0.3f);
       if (u == 3000) rig.strike(6, 0.7f, 2, false, 12.0f);
       if (u == 3001) rig.strike(7, 0.9f, 3, true, -24.0f);
       if (u == 6000) rig.strike(8, 1.0f, 9, true);  // no such slice: the whole sample
     },
     12000, 0x9721f927b060adc5ull},
    {"ChokeLateTriggersAndDucking",
     [](Rig& rig) {
       for (int k = 9; k < 14; ++k) {
         rig.give(k, 12000, 57u + static_cast<unsigned>(k));
         // Pads 9 to 11 share group 3, while 12 and 13 sit in group 0, which chokes nothing.
         rig.pad(k).chokeGroup = k < 12 ? 3 : 0;
         rig.pad(k).sustain = 0.7f;
         rig.pad(k).gate = 1.0f;
         rig.pad(k).release = 0.03f;
         // Runs from 0 on pad 9 to 1 on pad 13. The gain is 1 - duck * (1 - duckGain), so pad 9
         // ignores the ducking and pad 13 takes all of it.
         rig.pad(k).duck = 0.25f * static_cast<float>(k - 9);
         rig.pad(k).filterMode = FilterBandPass;
         rig.pad(k).cutoff = 900.0f;
         rig.shapeEq(k, -3.0f);
       }
     },
     [](Rig& rig, int u) {
       // The strikes land in pad order within one sample, so each later pad of group 3 chokes
       // those struck before it.
       if (u == 0)
         for (int k = 9; k < 14; ++k) rig.strike(k);
       if (u == 1500) rig.strike(10);                                                  // chokes 9 and 11
       // The delay is 0.75 * 0.5 * 6000 = 2250 samples, so the new start falls at sample 3850 and
       // the voice from sample 0 goes on until then.
       if (u == 1600) rig.strike(12, 1.0f, 0, false, 0, 0, 0, 0, 1, 0.5f, 6000.0);     // 2250 samples late
       // Would start 0.75 * 0.3 * 3000 = 675 samples later, at 2375. The strike at 1800 comes
       // first and replaces it with a start 600 samples on, at 2400.
       if (u == 1700) rig.strike(13, 1.0f, 0, false, 0, 0, 0, 0, 1, 0.3f, 3000.0);     // overwritten below
       if (u == 1800) rig.strike(13, 0.6f, 0, false, 5, 0, 0, 0, 2, 0.2f, 4000.0);
       if (u == 2000) rig.strike(11, 1.0f, 0, false, 0, 0, 0, 0, 1, 0.004f, 6000.0);  // at once
       // The multiplier 0.05 on a one-second gate gives about 2205 samples, so the release begins
       // near sample 7205, still inside the run.
       if (u == 5000) rig.strike(9, 0.9f, 0, false, 0, 0, 0, 0, 0.05f);                // short gate
     },
     9000, 0x081308aad3d391d7ull},
    {"AllBandTypesEditedWhileSounding",
     [](Rig& rig) {
       rig.give(14, 20000, 77u);
       PadChannel& pad = rig.pad(14);
       pad.sustain = 1.0f;
       // With this gate and 20000 frames read one per sample, the voice is still sounding at the
       // last edit, at sample 11000.
       pad.gate = 2.0f;
       pad.filterMode = FilterHighPass;
       pad.cutoff = 120.0f;
       EqChain& eq = pad.eq;
       setEqType(eq, 0, EqLowPass);
       setEqFreq(eq, 0, 9000.0f);
       setEqQ(eq, 0, 2.5f);
       setEqType(eq, 1, EqHighPass);
       setEqFreq(eq, 1, 60.0f);
       setEqType(eq, 2, EqNotch);
       setEqFreq(eq, 2, 2500.0f);
       setEqGain(eq, 3, 7.5f);
       // Added bands go after the four default ones, so this is band 4, the next one 5 and the low
       // shelf 6. The edits below use these indices.
       addEqBand(eq, 700.0f, -9.0f, 4.0f);
       addEqBand(eq, 1400.0f, 0.0f, 1.0f);  // transparent
       setEqType(eq, addEqBand(eq, 200.0f, 6.0f, 1.0f), EqLowShelf);
     },
     [](Rig& rig, int u) {
       EqChain& eq = rig.pad(14).eq;
       if (u == 0) rig.strike(14, 1.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.5f);
       if (u == 3000) setEqGain(eq, 5, 4.0f);  // the transparent band starts shaping
       if (u == 5000) setEqGain(eq, 4, 0.0f);  // a shaped bell becomes transparent with memory left
       if (u == 7000) removeEqBand(eq, 1);
       if (u == 9000) setEqBandCount(eq, 2);
       if (u == 11000) resetEq(eq);
     },
     14000, 0x382167f235a7021cull},
    {"NonFiniteInputsAndSampleHandOver",
     [](Rig& rig) {
       for (int k : {0, 15}) {
         rig.give(k, 8000, 5u + static_cast<unsigned>(k));
         rig.pad(k).sustain = 1.0f;
         rig.pad(k).gate = 2.0f;
         // Without a filter, pad 0 feeds its bad frames straight into the EQ; on pad 15 they meet
         // the low pass first.
         rig.pad(k).filterMode = k == 0 ? FilterOff : FilterLowPass;
         rig.shapeEq(k, 18.0f);
       }
       std::vector<float>& l0 = rig.pad(0).sample.left;
       l0[1000] = std::numeric_limits<float>::quiet_NaN();
       l0[1500] = std::numeric_limits<float>::infinity();
       // 18 dB is a factor of about 7.9, so 1.2e38 would become about 9.5e38, above the float
       // limit of 3.4e38.
       for (int i = 2000; i < 2600; ++i) l0[static_cast<std::size_t>(i)] = 1.2e38f;  // read finite, overflows in the EQ
       rig.pad(15).sample.right[700] = std::numeric_limits<float>::quiet_NaN();
       rig.pad(15).sample.left[900] = 1.0e30f;
     },
     [](Rig& rig, int u) {
       if (u == 0) rig.strike(0);
       if (u == 10) rig.strike(15, 1.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
       // Editing stops the voice, and clearing the flag ten samples later doesn't bring it back,
       // so pad 15 stays silent until the strike at 3020.
       if (u == 3000) rig.pad(15).editing.store(true);
       if (u == 3010) rig.pad(15).editing.store(false);
       if (u == 3020) rig.strike(15);
       if (u == 3500) rig.pad(15).sampleGeneration.fetch_add(2);  // replaced under the voice
       // Due 0.75 * 0.5 * 2000 = 750 samples later, at 4350, so it is still pending when the
       // generation changes at 3700.
       if (u == 3600) rig.strike(15, 1.0f, 0, false, 0, 0, 0, 0, 1, 0.5f, 2000.0);
       if (u == 3700) rig.pad(15).sampleGeneration.fetch_add(2);  // cancels the pending start
       if (u == 4000) rig.strike(0, 0.5f, 0, false, 0, 0, 0, 0, 1, 0.25f, 1000.0);
     },
     6000, 0xb29d02385fa9b664ull},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class VoiceGolden : public ::testing::TestWithParam<Scenario> {};

// A fresh rig per scenario keeps voice state and hash from leaking between them, so each can run
// alone or in any order.
TEST_P(VoiceGolden, OutputBitsMatchTheRecordedHash) {
  const Scenario& scenario = GetParam();
  Rig rig;
  scenario.setup(rig);
  for (int u = 0; u < scenario.samples; ++u) {
    scenario.atSample(rig, u);
    rig.renderSample(duckAt(u));
  }
  EXPECT_GT(rig.soundingPadSamples, scenario.samples / 2);  // the scenario is heard, not silence
  EXPECT_EQ(rig.hash.value, scenario.expected) << std::hex << "0x" << rig.hash.value << "ull";
}

// The names become part of the test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Scenarios, VoiceGolden, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

}  // namespace
