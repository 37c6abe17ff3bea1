// Hits per output pair: where each one starts and how loud it gets, so that a render's timing can
// be checked against the host's grid.
#pragma once

#include <vector>

#include "json_writer.h"

// A hit starts where the louder channel of a pair rises above -90 dBFS after at least a
// millisecond below it; its peak is the loudest sample before the next hit.
struct Onset {
  long long frame = 0;  // from the render's first frame
  double peak = 0.0;    // linear
};

struct PairOnsets {
  int firstChannel = 0;  // 0-based; the pair is this channel and the next, when there is one
  int channelCount = 2;
  long long quietFrames = 0;  // frames below the threshold so far
  std::vector<Onset> onsets;
};

// One tracker per output pair, each starting quiet.
std::vector<PairOnsets> onsetTrackers(int outputs, double sampleRate);
// Follows every pair over one block whose first frame is `firstFrame` of the render.
void trackOnsets(std::vector<PairOnsets>& pairs, const float* const* outputs, int frames, long long firstFrame,
                 double sampleRate);
void printOnsetsText(const std::vector<PairOnsets>& pairs);
// An "onsets" field of the render's JSON object.
void writeOnsetsJson(JsonWriter& json, const std::vector<PairOnsets>& pairs);
