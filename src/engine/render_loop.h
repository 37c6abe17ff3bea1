// One host audio block: clock, voices, routing, delay, master chain, meters.
#pragma once

struct PluginInstance;

constexpr int kMaxOutputs = 32;
constexpr int kScopeRingLength = 1024;
constexpr int kIdleBlocksBeforeSleep = 50;

constexpr int kMixSpanFrames = 256;  // the longest span the voices render in one go

// One span's working sums, sample by sample; the sums of all pads are in pad order.
struct MixSpan {
  float duck[kMixSpanFrames];                             // the detector's gain
  float padL[kMixSpanFrames], padR[kMixSpanFrames];       // one pad's output
  float padSend[kMixSpanFrames];                          // and its send, sample by sample
  float keyL[kMixSpanFrames], keyR[kMixSpanFrames];       // the sidechain key's, rendered first
  float keySend[kMixSpanFrames];                          // and its send after each sample
  float masterL[kMixSpanFrames], masterR[kMixSpanFrames];  // into the master chain
  float sendL[kMixSpanFrames], sendR[kMixSpanFrames];     // into the send delay
};

// The mixer's own fields; the stages it drives keep theirs.
struct MixState {
  int outputMode = 2;             // 0 ALL MASTER, 1 SPLIT 16 STEMS, 2 M+ISO AUX
  float masterVolTarget = 0.85f;  // normalised MstrVol, no curve
  float masterVolCurrent = 0.85f;
  float masterVolCoef = 0.0f;     // 5 ms one-pole
  float magicAmount = 0.0f;       // drive amount 0..1
  float hostRate = 44100.0f;      // as the host passed it
  bool hostPlaying = false;
  bool internalPlaying = false;
  int idleBlocks = 0;             // 0..60
  float peakLeft = 0.0f;
  float peakRight = 0.0f;
  float scopeRing[kScopeRingLength] = {};
  int scopeIndex = 0;
  float clipStateL = 0.0f;
  float clipStateR = 0.0f;
  MixSpan span;
};

void renderBlock(PluginInstance& instance, float** outputs, int numOutputs, int sampleFrames, bool hostPlaying,
                 double ppqPosition, double tempo);
