// The mixer: the span's sums, the output routing of each pad, the master volume glide and the meters.
#pragma once

#include "shared/shared_value.h"

constexpr int kMaxOutputs = 32;
constexpr int kScopeRingLength = 1024;
constexpr int kMixSpanFrames = 256;  // the longest span the voices render in one go

// One span's working sums, sample by sample; the sums of all pads are in pad order.
struct MixSpan {
  float duck[kMixSpanFrames];                             // the detector's gain
  float padL[kMixSpanFrames], padR[kMixSpanFrames];       // one pad's output
  float padSend[kMixSpanFrames];                          // and its send, sample by sample
  float keyL[kMixSpanFrames], keyR[kMixSpanFrames];       // the sidechain key's, rendered first
  float keySend[kMixSpanFrames];                          // and its send after each sample
  float keyLevels[kMixSpanFrames + 1];                    // its level the detector reads at each sample
  float masterL[kMixSpanFrames], masterR[kMixSpanFrames];  // into the master chain
  float sendL[kMixSpanFrames], sendR[kMixSpanFrames];     // into the send delay
};

// The mixer's own fields; the stages it drives keep theirs.
struct MixState {
  Shared<int> outputMode = 2;             // 0 ALL MASTER, 1 SPLIT 16 STEMS, 2 M+ISO AUX
  Shared<float> masterVolTarget = 0.85f;  // normalised MstrVol, no curve
  Shared<float> magicAmount = 0.0f;       // drive amount 0..1
  float masterVolCurrent = 0.85f;
  float masterVolCoef = 0.0f;     // 5 ms one-pole
  float hostRate = 44100.0f;      // the working rate: the host's, or 44100 Hz for a rate no audio runs at
  bool hostPlaying = false;
  Shared<bool> internalPlaying = false;  // the editor's play button
  int idleBlocks = 0;             // 0..60
  Shared<float> peakLeft = 0.0f;  // the block's, for the editor's meters
  Shared<float> peakRight = 0.0f;
  float scopeRing[kScopeRingLength] = {};
  int scopeIndex = 0;
  float clipStateL = 0.0f;
  float clipStateR = 0.0f;
  MixSpan span;
};

// The host's output channels for one block; a null channel is skipped.
struct BlockOutputs {
  float** channels;
  int count;
};

// The sample peaks of a block: the master pair's, and of anything the block sent out.
struct BlockPeaks {
  float left = 0.0f, right = 0.0f, any = 0.0f;
};

void clearOutputs(const BlockOutputs& out, int frames);
// One sample's step of the 5 ms master volume glide.
void glideMasterVolume(MixState& mix, float target);
// A pad's output over the span, with its send, into the span's sums and into the output pair the
// output mode routes the pad on `bus` to; `start` is the span's first frame in the block.
void routePad(MixState& mix, const BlockOutputs& out, int pad, int bus, int start, int frames, const float* left,
              const float* right, const float* sends);
// Mode 1 at block frame u: stems get only the master volume; the delay return lands on the last
// pair when it exists. Returns the return's level after the volume.
float splitStage(MixState& mix, const BlockOutputs& out, int u, float wetL, float wetR);
// The scope and the peaks of the master pair over `frames` from block frame `start`.
void meterSpan(MixState& mix, const BlockOutputs& out, int start, int frames, BlockPeaks& peaks);
