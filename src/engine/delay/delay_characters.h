// The five character models that colour the send delay's repeats.
#pragma once

#include "engine/delay/delay_biquad.h"
#include "engine/delay/delay_dc_block.h"
#include "engine/delay/delay_diffuser.h"
#include "engine/delay/delay_lines.h"
#include "engine/delay/delay_saturation.h"

enum DelayType : int {
  kDelayBbd = 0,
  kDelayTape = 1,
  kDelayOilCan = 2,
  kDelayDigital = 3,
  kDelayShimmer = 4,
};
constexpr int kDelayTypeCount = 5;

constexpr int kPitchRingLength = 4096;
constexpr int kPitchRingMask = kPitchRingLength - 1;

// Memories (cleared by a reset) and coefficients (kept) of each model; states survive a type change.
struct BbdMemory {
  float envL = 0.0f, envR = 0.0f;  // compander envelopes
  BiquadMemory stage1[2], stage2[2];
  BiasedSat sat[2];
};

struct BbdTuning {
  float attack = 0.0f, release = 0.0f;
  FloatBiquad lowPass1, lowPass2;  // fourth-order Butterworth at the anti-alias frequency
  float tunedHz = -1.0f;           // anti-alias frequency of the last tuning
};

struct TapeMemory {
  float lpL = 0.0f, lpR = 0.0f;  // 380 Hz one-pole driving the bias
  BiasedSat sat[2];
  BiquadMemory toneMemory[2], lowCutMemory[2], headBumpMemory[2];
  float poleRate = 0.0f;  // fs the one-pole coefficient belongs to
  float pole = 0.0f;      // exp(-2387.6106 / fs)
};

struct TapeTuning {
  FloatBiquad toneLowPass, lowCut, headBump;
};

// Two allpasses in series per channel: 149 and 233 samples on the left, 173 and 269 on the right.
struct DiffuserPairs {
  Diffuser<149> a;
  Diffuser<233> b;
  Diffuser<173> e;
  Diffuser<269> f;
};

inline void idleDiffuserPairs(DiffuserPairs& d, int samples) {
  idleDiffuser(d.a, samples);
  idleDiffuser(d.b, samples);
  idleDiffuser(d.e, samples);
  idleDiffuser(d.f, samples);
}

struct OilCanMemory {
  DiffuserPairs diffusers;
  BiquadMemory lowPassMemory[2], peakMemory[2];
  BiasedSat sat[2];
};

struct OilCanTuning {
  FloatBiquad lowPass, peak;
};

struct DigitalMemory {
  DiffuserPairs diffusers;
  AdaaTanh tanhMemory[2];
};

struct ShimmerMemory {
  float ringL[kPitchRingLength] = {};
  float ringR[kPitchRingLength] = {};
  int writeIndex = 0;
  // Read-head phases 0..1.
  double octA = 0.0, octB = 0.25, fifthA = 0.125, fifthB = 0.375;
  BiquadMemory highPassMemory[2], lowPassMemory[2];
  Diffuser<149> a;
  Diffuser<233> b;
  Diffuser<379> c;
  Diffuser<547> d;
  Diffuser<173> e;
  Diffuser<269> f;
  Diffuser<419> g;
  Diffuser<607> h;
  AdaaTanh tanhMemory[2];
  // Blend gains of the last tone seen.
  float blendTone = -1.0f;
  float fifthGain = 0.0f, octaveGain = 0.0f, dryGain = 0.0f, shiftedGain = 0.0f;
};

constexpr int kHeadSpan = 2048;  // samples a read head sweeps before it jumps back

struct ShimmerTuning {
  FloatBiquad highPass, lowPass;
  // sin(pi k / 2048): the octave heads' phases are exact multiples of 1/2048, so their windows repeat.
  double octaveWindow[kHeadSpan] = {};
  bool octaveWindowReady = false;
};

struct CharacterMemory {
  BbdMemory bbd;
  TapeMemory tape;
  OilCanMemory oilCan;
  DigitalMemory digital;
  ShimmerMemory shimmer;
  DcBlock16 outputDc[2];  // shared by every type
};

struct CharacterTuning {
  BbdTuning bbd;
  TapeTuning tape;
  OilCanTuning oilCan;
  ShimmerTuning shimmer;
};

struct DelayCharacters {
  CharacterMemory memory;
  CharacterTuning tuning;
};

// What the framework hands a character for one sample.
struct CharacterInput {
  float xL, xR;                  // the modulated taps
  double leftDelay, rightDelay;  // their positions behind the write index
  double lfoPhase;               // main LFO phase 0..1
  float tone, drive;
  float fs;   // working rate
  float dcR;  // dcBlock16 coefficient
  const DelayLines* lines;
};

struct CharacterOutput {
  float fbL, fbR;    // into the internal EQ and back into the lines
  float wetL, wetR;  // to the output stage
};

CharacterOutput runCharacter(DelayCharacters& characters, int type, const CharacterInput& in);
// `samples` samples of a drained model with zero taps: moves on what still changes (envelopes,
// phases, indexes) exactly as that many samples of its process would.
void idleCharacter(DelayCharacters& characters, int type, float tone, float fs, int samples);
CharacterOutput processBbd(BbdMemory& m, const BbdTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in);
CharacterOutput processTape(TapeMemory& m, const TapeTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in);
CharacterOutput processOilCan(OilCanMemory& m, const OilCanTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in);
CharacterOutput processDigital(DigitalMemory& m, DcBlock16 (&dc)[2], const CharacterInput& in);
CharacterOutput processShimmer(ShimmerMemory& m, const ShimmerTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in);
void idleShimmer(ShimmerMemory& m, int samples);
void buildOctaveWindow(ShimmerTuning& t);

// Coefficients that depend only on the rate.
void tuneCharactersForRate(CharacterTuning& tuning, float rate);
// The tone filters of tape and oil can.
void tuneCharactersForTone(CharacterTuning& tuning, float tone, float rate);
// Retunes the anti-alias filters when fc moved by more than 12 Hz or the rate changed.
void tuneBbdAntiAlias(BbdTuning& bbd, float delayMs, float tone, float rate, bool rateChanged);
float bbdAntiAliasHz(float delayMs, float tone);
// Gain of the digital model's first diffuser; 0 when the tone leaves the repeats undiffused.
float digitalDiffuserGain(float tone);
