// The mixer: the span's sums, the output routing of each pad, the master volume glide and the meters.
#pragma once

#include "engine/master/safety_clip.h"
#include "shared/shared_value.h"

constexpr int kMaxOutputs = 32;
constexpr int kScopeRingLength = 1024;
constexpr int kMixSpanFrames = 256;  // the longest span the voices render in one go

// A pad's delay send over a span: the hit's, which a late start firing at `split` replaces.
// A span holds at most one such start, as the voice fires its pending start inside it.
struct SpanSend {
  int split = kMixSpanFrames;
  float before = 0.0f, after = 0.0f;
};

// One span's working sums, sample by sample; the sums of all pads are in pad order.
struct MixSpan {
  float duck[kMixSpanFrames];                             // the detector's gain
  float padL[kMixSpanFrames], padR[kMixSpanFrames];       // one pad's output
  float keyL[kMixSpanFrames], keyR[kMixSpanFrames];       // the sidechain key's, rendered first
  SpanSend keySend;                                       // and its send
  float keyLevels[kMixSpanFrames + 1];                    // its level the detector reads at each sample
  float masterL[kMixSpanFrames], masterR[kMixSpanFrames];  // into the master chain
  float sendL[kMixSpanFrames], sendR[kMixSpanFrames];     // into the send delay
  float returnL[kMixSpanFrames], returnR[kMixSpanFrames];  // out of it
  float volume[kMixSpanFrames];                           // the master volume sample by sample
};

// The mixer's own fields; the stages it drives keep theirs.
struct MixState {
  Shared<int> outputMode = 2;             // 0 ALL MASTER, 1 SPLIT 16 STEMS, 2 M+ISO AUX
  Shared<float> masterVolTarget = 0.85f;  // normalised MstrVol, no curve
  Shared<float> magicAmount = 0.0f;       // drive amount 0..1
  float masterVolCurrent = 0.85f;
  float masterVolCoef = 0.0f;     // 5 ms one-pole
  float hostRate = 44100.0f;      // the working rate: the host's, or 44100 Hz for a rate no audio runs at
  Shared<bool> hostPlaying = false;  // the block's transport, for the editor
  int idleBlocks = 0;             // 0..60
  Shared<float> peakLeft = 0.0f;  // the block's, for the editor's meters
  Shared<float> peakRight = 0.0f;
  float scopeRing[kScopeRingLength] = {};
  int scopeIndex = 0;
  SafetyClipPair clip;  // channels 0 and 1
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
// The master volume of each sample of the span into span.volume: a 5 ms glide toward the target.
void glideMasterVolume(MixState& mix, int frames);
// A pad's output over the span, with its send, into the span's sums and into the output pair the
// output mode routes the pad on `bus` to; `start` is the span's first frame in the block.
void routePad(MixState& mix, const BlockOutputs& out, int pad, int bus, int start, int frames, const float* left,
              const float* right, const SpanSend& send);
// Modes 0 and 2: the span's master sums, with the delay's return weighted by `mixBack` (none when
// `returned` is false), into the master chain's input.
void addDelayReturn(MixState& mix, int frames, bool returned, float mixBack);
// Mode 1 over the span from block frame `start`: stems get only the master volume, the delay's
// return (none when `returned` is false) weighted by `mixBack` lands on the last pair when it
// exists, and the first pair passes the clipper. Returns the return's peak after the volume.
float splitStage(MixState& mix, const BlockOutputs& out, int start, int frames, bool returned, float mixBack);
// The scope and the peaks of the master pair over `frames` from block frame `start`.
void meterSpan(MixState& mix, const BlockOutputs& out, int start, int frames, BlockPeaks& peaks);
