// Parametric EQ: up to 24 biquad bands per pad and for the master.
//
// The editor side owns the designed bands (`bands`, `bandCount`) and changes them
// under `editLock`. After every change it publishes a complete band list (the five
// coefficients and a memory id per band) through a three-slot hand-over: it fills
// the slot it owns and swaps it with `parked` in one atomic exchange. The audio side
// swaps the parked list for its own before it filters a sample, so it always
// filters with one whole list, never a mix of two, and never waits. Each band's
// filter memory lives on the audio side under its memory id: a moved band keeps
// its memory, a new or cleared band gets a fresh id and starts silent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>


constexpr int kEqSlots = 24;
constexpr int kDefaultEqBandCount = 4;

enum EqType : int { EqBell = 0, EqLowShelf = 1, EqHighShelf = 2, EqLowPass = 3, EqHighPass = 4, EqNotch = 5 };

constexpr float kEqMinFreq = 20.0f;
constexpr float kEqMaxFreq = 20000.0f;
constexpr float kEqMaxGainDb = 18.0f;  // the setters' range; coefficients allow +-48
constexpr float kEqMinQ = 0.1f;
constexpr float kEqMaxQ = 20.0f;

struct EqBand {
  float freq = 1000.0f;  // Hz
  float gainDb = 0.0f;   // BELL and shelves
  float q = 1.0f;        // BELL, LP, HP, NOTCH
  int type = EqBell;     // EqType; other codes act as NOTCH
  bool enabled = true;
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;  // normalised by a0
  // Memory as left/right pairs, so both channels filter in one SSE2 register.
  alignas(16) double x1L = 0.0;
  double x1R = 0.0;
  double x2L = 0.0, x2R = 0.0;
  double y1L = 0.0, y1R = 0.0;
  double y2L = 0.0, y2R = 0.0;
};

// One band as the audio side runs it.
struct EqStage {
  double b0, b1, b2, a1, a2;
  std::uint32_t memoryId;
  bool enabled;
};

struct EqBandList {
  EqStage stages[kEqSlots];
  int count;
};

// A band as the audio side runs it: each coefficient in both lanes, so that left and right
// filter at once, and its memory as left/right pairs, laid out as in EqBand.
struct EqRunningBand {
  alignas(16) double b0[2] = {1.0, 1.0};
  double b1[2] = {}, b2[2] = {}, a1[2] = {}, a2[2] = {};
  double x1L = 0.0, x1R = 0.0;
  double x2L = 0.0, x2R = 0.0;
  double y1L = 0.0, y1R = 0.0;
  double y2L = 0.0, y2R = 0.0;
};

// How the audio side runs a band: not at all, in full, or (b == a) by the exact
// pass-through shortcut while its memory matches.
enum EqRunKind : std::uint8_t { EqRunSkipped = 0, EqRunFiltered = 1, EqRunTransparent = 2 };

constexpr std::uint8_t kEqListFresh = 4;  // flag in `parked`: not yet taken by the audio side

struct EqChain {
  // Audio side first: what each sample reads is one control line followed by the running
  // bands, contiguous, so that sixteen pads' chains stay in the first-level cache together.
  // `parked` shares the control line: the editor writes it only when it publishes.
  alignas(64) std::atomic<std::uint8_t> parked{1};
  std::uint8_t audioList = 2;
  std::uint8_t runningKind[kEqSlots] = {};  // EqRunKind
  bool runningAllFiltered = false;          // every running band is EqRunFiltered
  int runningCount = 0;
  alignas(64) EqRunningBand running[kEqSlots];
  std::uint32_t runningIds[kEqSlots] = {};

  // Editor side, guarded by editLock.
  EqBand bands[kEqSlots];
  int bandCount = 0;
  float rate = 44100.0f;  // the rate the coefficients are computed for
  std::uint32_t memoryIds[kEqSlots] = {};
  std::uint32_t nextMemoryId = 1;
  mutable std::mutex editLock;
  std::uint8_t editorList = 0;

  // Hand-over.
  EqBandList lists[3] = {};
};

// --- DSP (any thread on its own band) ---
void computeCoefficients(EqBand& band, float rate);
// One stereo sample in place; a non-finite result restarts the band from silence.
void processBand(EqBand& band, float& left, float& right);
// The same through `count` lone bands in order, as a chain runs its bands.
void processBands(EqBand* bands, int count, float& left, float& right);
// Magnitude of one band in dB at hz, from its stored coefficients.
double bandResponseDb(const EqBand& band, double hz, double rate);

// --- Audio side (the per-sample kernel, inline for the pad voice, is in eq_process.h) ---
// Takes the newest published band list, then runs the bands in use in order.
void processEqChain(EqChain& chain, float& left, float& right);
// The same over a span of samples in place, with the list taken once for the span.
void processEqSpan(EqChain& chain, float* left, float* right, int frames);
// A running band as a whole EqBand (coefficients, memory, enabled), for inspection.
EqBand runningBand(const EqChain& chain, int index);

// --- Editor side (never the audio thread) ---
// The four bands every pad and the master start with; all memory cleared.
void installDefaultEqBands(EqChain& chain, float hostRate);
void resetEq(EqChain& chain);
// Coefficients for a new rate; the filter memory is kept.
void recomputeEqChain(EqChain& chain, float hostRate);
void clearEqHistory(EqChain& chain);

int getEqBandCount(const EqChain& chain);
float getEqFreq(const EqChain& chain, int band);
float getEqGain(const EqChain& chain, int band);
float getEqQ(const EqChain& chain, int band);
int getEqType(const EqChain& chain, int band);
void setEqFreq(EqChain& chain, int band, float hz);
void setEqGain(EqChain& chain, int band, float db);
void setEqQ(EqChain& chain, int band, float q);
void setEqType(EqChain& chain, int band, int code);
// New BELL band in the next slot; -1 when all 24 are in use.
int addEqBand(EqChain& chain, float hz, float db, float q);
// Refused for an unused band or the last one; later bands move down with their memory.
bool removeEqBand(EqChain& chain, int band);
// For state restore: count limited to 1..24, slots in use enabled, the rest not.
void setEqBandCount(EqChain& chain, int count);
float eqResponseDb(const EqChain& chain, float hz);
bool isEqActive(const EqChain& chain);
