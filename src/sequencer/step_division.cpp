/*
 * Turns the stored division and its triplet or dotted flag into beats, then into samples at a
 * tempo and rate, and cuts lengths to whole sample counts.
 */
#include "sequencer/step_division.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kDivisionBeats[kDivisionCount] = {2.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625};

}  // namespace

double divisionBeats(const StepDivision& division) {
  const double beats = kDivisionBeats[std::clamp(division.repeatDivision.load(), 0, kDivisionCount - 1)];
  if (division.repeatTriplet.load()) return beats * 2.0 / 3.0;
  if (division.repeatDotted.load()) return beats * 1.5;
  return beats;
}

// Division 3 at tempo 120 and 48000 Hz gives 0.25 * 60 / 120 * 48000 = 6000.
double stepLengthSamples(const StepDivision& division, double tempo, double sampleRate) {
  return divisionBeats(division) * 60.0 / tempo * sampleRate;
}

std::uint32_t wholeSamples(double length) {
  // Written as a negation so that NaN also returns 0 before the cast.
  if (!(length > 0.0)) return 0;
  constexpr double kLongest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  return length >= kLongest ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(length);
}
