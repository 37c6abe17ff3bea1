// Groups of filtering bands run in the CPU's widest registers: AVX holds the stereo pairs of two
// bands a register, AVX-512 of four. Each band runs a sample behind the band before it and takes
// the output that band made a step earlier, so that every register's step depends only on the
// step before: a group's recurrences then overlap where four SSE2 bands waited on each other's
// latency. Same results bit for bit.
#pragma once

#include <emmintrin.h>

struct EqRunningBand;

// `bands` filtering bands from `bands`, each with a nonzero b0, over `frames` pairs from `in`
// into `out`, as the SSE2 groups would run them. False, leaving the memory as it was, where some
// output is not finite; the caller then runs the checked groups.
using EqWideRun = bool (*)(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames);

struct EqWideKernel {
  const char* name;
  int bands;  // a group's bands
  EqWideRun run;
  bool (*cpuRunsIt)();
};

constexpr int kEqAvxGroupBands = 6, kEqAvx512GroupBands = 12;
bool runEqGroupAvx(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames);
bool runEqGroupAvx512(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames);

// Every wide kernel, widest first.
constexpr int kEqWideKernelCount = 2;
extern const EqWideKernel kEqWideKernels[kEqWideKernelCount];

// The kernels the CPU runs, widest first, chosen at load: a chain takes at each band the widest
// whose group fits. None with KORVEL_PLAIN_CPU in the environment, so that tests can run the
// SSE2 groups on any CPU.
struct EqWideKernels {
  const EqWideKernel* kernels[kEqWideKernelCount];
  int count;
};
const EqWideKernels& eqWideKernels();
