// The tempo-synced send delay: two long lines, modulated reads, a character model and a feedback path.
#pragma once

#include "engine/delay/delay_biquad.h"
#include "engine/delay/delay_characters.h"
#include "engine/delay/delay_dc_block.h"
#include "engine/delay/delay_lines.h"
#include "engine/delay/delay_saturation.h"
#include "shared/shared_value.h"

constexpr int kDelayNoteCount = 7;
constexpr int kDelayRefreshInterval = 64;
constexpr int kDelayEqBandCount = 3;
constexpr float kDelayMinSamples = 20.0f;
constexpr float kDelayMaxSamples = 130560.0f;  // leaves room for modulation and interpolation taps

enum DelayEqShape : int { kDelayEqLowShelf = 0, kDelayEqPeaking = 1, kDelayEqHighShelf = 2 };

// One band of the feedback path's EQ.
struct DelayEqBand {
  int shape = kDelayEqPeaking;
  float freq = 1000.0f;  // Hz
  float gainDb = 0.0f;
  float q = 1.0f;  // peaking only
};

// The internal EQ, tuned from the bands; feedbackLimit keeps its peak gain from running the loop away.
struct DelayEqState {
  FloatBiquad filter[kDelayEqBandCount];
  bool active[kDelayEqBandCount] = {};
  BiquadMemory memory[kDelayEqBandCount][2];
  DelayEqBand tunedBands[kDelayEqBandCount];  // the settings the filters were built from
  float tunedRate = -1.0f;
};

// Coefficients that change only with the rate (1 Hz tolerance).
struct DelayRateCoefficients {
  float tunedRate = -1.0f;
  float dcR = 0.0f;             // dcBlock16
  float meanSquareCoef = 0.0f;  // 3 ms
  float duckAttack = 0.0f;      // 8 ms
  float duckRelease = 0.0f;     // 180 ms
};

// The synced time of the last note, tempo and rate seen; they change rarely, the division is not free.
struct DelayTargetCache {
  int note = -1;
  double tempo = 0.0;
  float rate = 0.0f;
  float samples = 0.0f;
};

// Counts samples that sent silence, wrote 0 into both lines and produced no wet output, on one
// signal path (type, tone, drive). After a full line length of them everything in the path is 0.
struct DelayQuiet {
  int type = -1;
  float tone = -1.0f;
  float drive = -1.0f;
  int samples = 0;
};

struct SendDelay {
  // Controls, at their values after creation. The editor and the state chunk set those with a
  // control while the audio thread reads them.
  bool enabled = true;                // always on; the render loop checks it
  Shared<int> delayType = kDelayBbd;  // DelayType
  Shared<int> delayNote = 3;          // 0..6: 1/32, 1/16, 1/8, 1/8D, 1/4, 1/2, 1/1
  Shared<float> feedback = 0.42f;     // "FDBK" 0..1
  Shared<bool> pingPong = true;
  Shared<float> duckAmount = 0.3f;    // "DUCK" 0..1
  Shared<float> tone = 0.5f;          // "TONE" 0..1
  Shared<float> delayReturn = 0.35f;  // "MIX" 0..1: wet/dry inside, and the return level into the master
  float delayDrive = 0.12f;
  float delayWidth = 0.88f;  // 0..1.5
  float delayLevel = 0.88f;
  DelayEqBand delayEq[kDelayEqBandCount] = {
      {kDelayEqLowShelf, 165.0f, -2.0f, 1.0f},
      {kDelayEqPeaking, 1150.0f, 1.2f, 1.0f},
      {kDelayEqHighShelf, 4200.0f, -4.5f, 1.0f},
  };

  // Read by the editor: -1 (left) .. +1 (right), 0 without ping-pong; updated every 64 samples.
  Shared<float> pingPongIndicator = 0.0f;

  // Working state.
  DelayLines lines;
  float smoothedDelay = 0.0f;  // samples
  bool smoothingStarted = false;
  float delayMs = 0.0f;                       // smoothedDelay in milliseconds
  float feedbackLimit = 1.0f;                 // 1..8
  double lfoPhase = 0.0;                      // main LFO, 0..1
  double typePhase[kDelayTypeCount][2] = {};  // the further LFO phases of each type
  float inputMeanSquare = 0.0f;
  float duckEnv = 0.0f;
  float duckGain = 1.0f;
  BiasedSat inputSat[2];
  DcBlock16 inputDc[2];
  AdaaTanh feedbackTanh[2];
  DcBlock16 feedbackDc[2];
  BiquadMemory outputShelfMemory[2];
  AdaaTanh outputTanh[2];
  int refreshCountdown = 0;     // 0: refresh on the next sample
  double indicatorPhase = 0.0;  // 0..2

  DelayEqState eq;
  DelayRateCoefficients rate;
  FloatBiquad outputShelf;  // 3200 Hz, tone-dependent
  float tunedTone = -1.0f;
  float smoothingRate = 0.0f;   // fs the smoothing coefficients belong to
  float smoothingCoef[2] = {};  // 28 ms, 8 ms
  DelayTargetCache target;
  DelayQuiet quiet;
  float loopGain = 0.0f;  // this sample's feedback gain J
  float mixFor = -1.0f;   // delayReturn the mix gains belong to
  float dryMix = 1.0f, wetMix = 0.0f;

  DelayCharacters characters;
};

// Clears both lines and every filter, saturator, diffuser and LFO state; controls and coefficients stay.
void delayClear(SendDelay& delay);
// A new host rate: the coefficients follow it, the lines keep their contents.
void delayReset(SendDelay& delay, float hostRate);
// Recomputes coefficients; delayProcess calls it every 64 samples.
void delayRefresh(SendDelay& delay, float hostRate);
// One stereo sample of send in; the dry send weighted by the mix, plus the wet signal, out.
void delayProcess(SendDelay& delay, float inL, float inR, float hostRate, double tempo, float& outL, float& outR);
// A span of sends, as delayProcess sample by sample. A drained delay that stays silent moves on
// at next to no cost: it then returns false and leaves `outL` and `outR` untouched, where the
// samples would all have been 0.
bool delaySpan(SendDelay& delay, const float* sendL, const float* sendR, int frames, float hostRate, double tempo,
               float* outL, float* outR);

// The synced delay before smoothing and modulation, in samples.
float delayTargetSamples(int delayNote, double tempo, float hostRate);
