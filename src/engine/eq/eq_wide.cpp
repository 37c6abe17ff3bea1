// The choice of the wide EQ kernel, made once at load in plain x86-64.
#include "engine/eq/eq_wide.h"

#include <cstdlib>

namespace {

bool cpuRunsAvx() { return __builtin_cpu_supports("avx"); }
bool cpuRunsAvx512() { return __builtin_cpu_supports("avx512f"); }

EqWideKernels kernelsAtLoad() {
  __builtin_cpu_init();
  EqWideKernels usable{};
  if (std::getenv("KORVEL_PLAIN_CPU") != nullptr) return usable;
  for (const EqWideKernel& kernel : kEqWideKernels)
    if (kernel.cpuRunsIt()) usable.kernels[usable.count++] = &kernel;
  return usable;
}

}  // namespace

const EqWideKernel kEqWideKernels[kEqWideKernelCount] = {
    {"AVX-512", kEqAvx512GroupBands, runEqGroupAvx512, cpuRunsAvx512},
    {"AVX", kEqAvxGroupBands, runEqGroupAvx, cpuRunsAvx}};

namespace {

const EqWideKernels usableKernels = kernelsAtLoad();

}  // namespace

const EqWideKernels& eqWideKernels() { return usableKernels; }
