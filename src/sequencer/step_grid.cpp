#include "sequencer/step_grid.h"

#include <cmath>

namespace {

// Far below any error of the arithmetic that reaches a position, far above the rounding of it.
constexpr double kHalfTolerance = 1e-6;  // samples

bool isLongStep(std::int64_t step) {
  return ((step % kStepsPerBeatGroup) + kStepsPerBeatGroup) % kStepsPerBeatGroup < 2;
}

// Start of step 0..4 of a group, in base lengths from the group's start.
double groupOffset(double stretch, int stepInGroup) {
  const double offsets[kStepsPerBeatGroup + 1] = {0.0, 1.0 + stretch, 2.0 + 2.0 * stretch, 3.0 + stretch, 4.0};
  return offsets[stepInGroup];
}

}  // namespace

StepGrid swungGrid(double base, float swing) {
  const double stretch = kSwingStretch * static_cast<double>(swing);
  if ((1.0 - stretch) * base < kShortestSwungStep) return StepGrid{base, 0.0};
  return StepGrid{base, stretch};
}

std::int64_t nearestSample(double position) {
  return static_cast<std::int64_t>(std::floor(position + 0.5 + kHalfTolerance));
}

double exactStepLength(const StepGrid& grid, std::int64_t step) {
  return (isLongStep(step) ? 1.0 + grid.stretch : 1.0 - grid.stretch) * grid.base;
}

GridPlace placeOnGrid(const StepGrid& grid, double songSteps) {
  const double group = std::floor(songSteps / kStepsPerBeatGroup);
  const double within = songSteps - kStepsPerBeatGroup * group;  // 0..4 steps into the group
  int step = kStepsPerBeatGroup - 1;
  while (step > 0 && groupOffset(grid.stretch, step) > within) --step;
  GridPlace place{static_cast<std::int64_t>(group) * kStepsPerBeatGroup + step,
                  (groupOffset(grid.stretch, step) - within) * grid.base};
  // The next step may start within half a sample after the block's start: then it is the one.
  // Steps last more than half a sample (base is at least 0.6 samples), so one look ahead is enough.
  const double nextStart = (groupOffset(grid.stretch, step + 1) - within) * grid.base;
  if (nearestSample(nextStart) <= 0) place = GridPlace{place.step + 1, nextStart};
  return place;
}
