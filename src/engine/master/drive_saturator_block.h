// tanhSatPair over a run of samples, one pass at a time: every table lookup first, then every
// quotient. Sample by sample, one saturation is a long chain of dependent steps and the core holds
// only about two samples' worth in flight; short passes let it overlap many samples. Every output
// bit and the saturator's memory afterwards are as tanhSatPair's sample by sample.
#pragma once

#include "engine/master/double_pair.h"
#include "engine/master/drive.h"

constexpr int kSaturatorRunMax = 64;

// One k for the whole run. n <= kSaturatorRunMax; out and in are separate: the midpoint forms,
// finished last, read the inputs again.
void tanhSatRun(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n);

// A k of its own for every sample (the low band follows its envelope share); out and in as above.
void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n);
