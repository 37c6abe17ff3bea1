// One host audio block: clock, voices, routing, delay, master chain, meters.
#pragma once

#include "engine/engine.h"

constexpr int kIdleBlocksBeforeSleep = 50;

// What the host says about a block besides its buffers.
struct BlockTransport {
  bool hostPlaying = false;
  double tempo = 0.0;  // BPM as the host gave it; out of range falls back to 120
  bool positionValid = false;  // the host gave its song position
  double ppqPosition = 0.0;    // the song position at the block's first sample, quarter notes
};

void renderBlock(Engine& engine, float** outputs, int numOutputs, int sampleFrames, const BlockTransport& transport);
