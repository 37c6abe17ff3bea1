// The swung step grid: where steps start in exact samples, and the whole sample each one starts on.
// Whole step lengths are never kept on their own: each is taken from the exact start of its step,
// so the fractions carry and no step is ever more than half a sample from its exact position.
#pragma once

#include <cstdint>

constexpr int kStepsPerBeatGroup = 4;     // two long steps, then two short ones
constexpr double kSwingStretch = 0.35;    // at swing 1 the long steps last 1.35 base, the short 0.65
constexpr double kShortestSwungStep = 10.0;  // samples; a grid whose short steps would be shorter runs unswung

struct StepGrid {
  double base = 0.0;     // unswung step length, samples
  double stretch = 0.0;  // the long steps last (1 + stretch) x base, the short (1 - stretch) x base
};

// Where the host's song position lies on the grid.
struct GridPlace {
  std::int64_t step = 0;     // steps since the song's start
  double startOffset = 0.0;  // the step's exact start, in samples from the block's first sample
};

// Swing 0..1 over an unswung length; the long and short steps of a group always add up to four
// base lengths, so the grid keeps the beat.
StepGrid swungGrid(double base, float swing);
// The sample nearest an exact position. Halves go up, and positions a hair below a half count as
// the half, so that an exact half lands alike however it was reached.
std::int64_t nearestSample(double position);
// Exact length of the step with this index (0..15 or a song step), samples.
double exactStepLength(const StepGrid& grid, std::int64_t step);
// The step whose first sample is the block's first sample or lies before it, for a song position
// given in steps.
GridPlace placeOnGrid(const StepGrid& grid, double songSteps);
