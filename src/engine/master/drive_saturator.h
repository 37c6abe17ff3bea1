// The drive's tanh saturators over runs of samples, both channels at once: tanhSat
// (tanh_saturators.h) with ln cosh from the table, every output bit as tanhSat's lane by lane and
// sample by sample. Sample by sample, one saturation is a long chain of dependent steps and the
// core holds only about two samples' worth in flight; a run goes one short pass at a time (every
// table lookup first, then every quotient), which lets the core overlap many samples.
#pragma once

#include "engine/master/double_pair.h"
#include "engine/master/drive.h"

constexpr int kSaturatorRunMax = 64;

inline Pair load(const DrivePair& memory) { return Pair(_mm_load_pd(&memory.left)); }

inline void store(DrivePair& memory, Pair v) { _mm_store_pd(&memory.left, v.lanes); }

inline DriveSaturatorK saturatorK(double k) {
  DriveSaturatorK drive;
  drive.k = k;
  store(drive.lanes, both(k));
  store(drive.squared, both(k * k));
  return drive;
}

// One k for the whole run. n <= kSaturatorRunMax; out and in are separate: the midpoint forms,
// finished last, read the inputs again. k >= 1 in every stage of the drive, so tanhSat's lower
// limit on k never applies.
void tanhSatRun(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n);

// A k of its own for every sample (the low band follows its envelope share); out and in as above.
void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n);
