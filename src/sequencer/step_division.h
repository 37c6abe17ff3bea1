// The step division shared by the sequencer clock and note repeat ("ROLL", "TRIP", "DOT").
#pragma once

#include <cstdint>

#include "shared/shared_value.h"

constexpr int kDivisionCount = 8;  // "1/2" .. "1/256"

// The editor sets it while the clock and note repeat read it.
struct StepDivision {
  Shared<int> repeatDivision = 3;  // 0..7; 3 = sixteenth notes
  Shared<bool> repeatTriplet = false;
  Shared<bool> repeatDotted = false;  // ignored while repeatTriplet is set
};

// Length in quarter notes, with the triplet or dotted factor.
double divisionBeats(const StepDivision& division);
// Unswung step length in samples.
double stepLengthSamples(const StepDivision& division, double tempo, double sampleRate);
// Whole samples of a length; a negative, non-finite or huge length saturates instead of overflowing.
std::uint32_t wholeSamples(double length);
