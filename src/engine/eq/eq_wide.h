// Six filtering bands of a chain at once in 256-bit registers, where the CPU has AVX. A stereo
// pair fills half a register, so each register holds two neighbouring bands, the later one a
// sample behind the earlier: every register's step then depends only on the step before, and
// the six bands' recurrences overlap where four SSE2 bands waited on each other's latency.
#pragma once

#include <emmintrin.h>

struct EqRunningBand;

constexpr int kEqWideBands = 6;

// True where the CPU and the OS run AVX, decided once at load.
bool eqWideKernelUsable();

// kEqWideBands filtering bands from `bands`, each with a nonzero b0, over `frames` pairs from
// `in` into `out`. Each lane rounds exactly as filteredStep does, without FMA, so the outputs
// and the memory are those of the SSE2 groups bit for bit. False, leaving the memory as it was,
// where some output is not finite; the caller then runs the checked groups.
bool runWideGroup(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames);
