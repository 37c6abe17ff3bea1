// Each wide EQ kernel this CPU runs, called directly, against the plain kernel band by band and
// sample by sample: every output and every band's memory the same bit for bit.
#include "engine/eq/eq_wide.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/eq/eq.h"
#include "engine/eq/eq_process.h"

namespace {

// Bit comparison tells -0 from 0 and lets a NaN match itself, neither of which == does.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameBits(__m128d a, __m128d b) {
  // The low lane is read directly; unpackhi brings the high lane down so that it can be read the
  // same way.
  return sameBits(_mm_cvtsd_f64(a), _mm_cvtsd_f64(b)) &&
         sameBits(_mm_cvtsd_f64(_mm_unpackhi_pd(a, a)), _mm_cvtsd_f64(_mm_unpackhi_pd(b, b)));
}

// Counts how many of the eight history values differ, both channels included. Coefficients are
// left out since filtering does not change them.
int differingMemory(const EqRunningBand& a, const EqRunningBand& b) {
  int differing = 0;
  for (const double EqRunningBand::*field : {&EqRunningBand::x1L, &EqRunningBand::x1R, &EqRunningBand::x2L,
                                             &EqRunningBand::x2R, &EqRunningBand::y1L, &EqRunningBand::y1R,
                                             &EqRunningBand::y2L, &EqRunningBand::y2R})
    differing += !sameBits(a.*field, b.*field);
  return differing;
}

// Bells, shelves and passes of every band count a kernel takes, left and right apart.
std::vector<EqRunningBand> designedBands(int count) {
  std::vector<EqRunningBand> bands(static_cast<std::size_t>(count));
  for (int b = 0; b < count; ++b) {
    EqBand band;
    // The shelf test comes first, so a band number that meets both conditions is a shelf. With
    // gains of 5 or -4 dB no band is transparent, which suits kernels that filter every band they
    // are given.
    band.type = b % 4 == 0 ? EqLowShelf : (b % 7 == 3 ? EqHighPass : EqBell);
    band.freq = 45.0f * static_cast<float>(b + 1);
    band.gainDb = b % 2 ? 5.0f : -4.0f;
    band.q = 0.7f + 0.3f * static_cast<float>(b % 5);
    computeCoefficients(band, 44100.0f);
    EqRunningBand& running = bands[static_cast<std::size_t>(b)];
    // Each coefficient is stored twice, once per channel lane, so a two-lane load gets the pair
    // for left and right at once.
    running.b0[0] = running.b0[1] = band.b0, running.b1[0] = running.b1[1] = band.b1;
    running.b2[0] = running.b2[1] = band.b2, running.a1[0] = running.a1[1] = band.a1;
    running.a2[0] = running.a2[1] = band.a2;
  }
  return bands;
}

// The plain kernel: one pair through every band in order, checked.
__m128d plainStep(std::vector<EqRunningBand>& bands, __m128d x) {
  // Each band's output is the next one's input, and every call moves that band's memory on by one
  // sample. Calls must therefore follow the order of the samples.
  for (EqRunningBand& band : bands) x = runBand(band, LaneCoefficients{band}, EqRunFiltered, x);
  return x;
}

// Noise with the values that test the arithmetic's edges: -0, denormals, silence.
__m128d inputAt(int i) {
  // The first special values come at samples 5 and 7, early enough to fall into the very short
  // runs too. -3e-310 lies below the smallest normal double, about 2.2e-308.
  if (i % 97 == 5) return _mm_setr_pd(-0.0, 0.0);
  if (i % 89 == 7) return _mm_setr_pd(std::numeric_limits<double>::denorm_min(), -3e-310);
  return _mm_setr_pd(std::sin(i * 0.731) * 0.8, std::sin(i * 1.37 + 0.4) * 0.6);
}

std::vector<const EqWideKernel*> kernelsThisCpuRuns() {
  std::vector<const EqWideKernel*> kernels;
  // Asking the CPU comes first because calling a kernel with instructions it lacks would end the
  // program. The table's order is kept, so the result can be compared position by position.
  for (const EqWideKernel& kernel : kEqWideKernels)
    if (kernel.cpuRunsIt()) kernels.push_back(&kernel);
  return kernels;
}

TEST(EqWide, TheEqUsesEveryKernelTheCpuRunsWidestFirstOrNoneOnThePlainCpu) {
  // Only the presence of the variable counts, not its value; when it is set, the engine must offer
  // no wide kernel at all.
  const std::vector<const EqWideKernel*> expected =
      std::getenv("KORVEL_PLAIN_CPU") ? std::vector<const EqWideKernel*>{} : kernelsThisCpuRuns();
  const EqWideKernels& used = eqWideKernels();
  // Has to stop the test on a mismatch, since the loop below indexes `expected` by the engine's
  // count.
  ASSERT_EQ(used.count, static_cast<int>(expected.size()));
  for (int k = 0; k < used.count; ++k) EXPECT_EQ(used.kernels[k], expected[static_cast<std::size_t>(k)]);
  // Band counts must fall strictly along the table, or taking kernels in its order would no longer
  // mean widest first.
  for (int k = 1; k < kEqWideKernelCount; ++k) EXPECT_GT(kEqWideKernels[k - 1].bands, kEqWideKernels[k].bands);
}

TEST(EqWide, EachKernelFiltersAsThePlainOneOverRunsOfEveryLength) {
  const std::vector<const EqWideKernel*> kernels = kernelsThisCpuRuns();
  if (kernels.empty()) GTEST_SKIP() << "this CPU runs no wide kernel";
  for (const EqWideKernel* kernel : kernels) {
    // Both sets start equal and are carried through all the runs, so each run begins with the
    // memory the one before left. A run of 0 frames must succeed and change nothing.
    std::vector<EqRunningBand> wide = designedBands(kernel->bands), plain = wide;
    int position = 0;
    // Shorter and longer than the pipeline's fill, and the longest run.
    for (int frames : {0, 1, 2, 3, 5, 6, 7, 10, 11, 12, 13, 23, 64, 255, 256, 1, 0, 200}) {
      // Every length in the list has to fit in kEqLongestRun, the size of these buffers.
      __m128d in[kEqLongestRun], out[kEqLongestRun];
      for (int i = 0; i < frames; ++i) in[i] = inputAt(position + i);
      // Stops here on failure, because a run that reports overflow gives no output worth
      // comparing.
      ASSERT_TRUE(kernel->run(wide.data(), in, out, frames)) << kernel->name << ", " << frames << " frames";
      int differing = 0;
      // This also advances the plain bands, so it has to finish before the memories are compared.
      for (int i = 0; i < frames; ++i) differing += !sameBits(out[i], plainStep(plain, in[i]));
      for (int b = 0; b < kernel->bands; ++b)
        differing += differingMemory(wide[static_cast<std::size_t>(b)], plain[static_cast<std::size_t>(b)]);
      EXPECT_EQ(differing, 0) << kernel->name << ", " << frames << " frames";
      // The input continues where the last run stopped, so the runs together form one unbroken
      // signal.
      position += frames;
    }
  }
}

TEST(EqWide, AnOverflowingRunReportsItAndLeavesTheMemoryAsItWas) {
  const std::vector<const EqWideKernel*> kernels = kernelsThisCpuRuns();
  if (kernels.empty()) GTEST_SKIP() << "this CPU runs no wide kernel";
  for (const EqWideKernel* kernel : kernels) {
    // In the right channel of the last band only: the one lane every check must still see.
    for (const bool lastBandRightOnly : {false, true}) {
      std::vector<EqRunningBand> bands = designedBands(kernel->bands);
      // An overflow in band 2 travels on through the later bands, so a check at the end of the
      // chain could still catch it. In the last band nothing follows that would pass it on.
      EqRunningBand& band = bands[static_cast<std::size_t>(lastBandRightOnly ? kernel->bands - 1 : 2)];
      band.y1R = 1e308, band.y2R = -1e308;
      if (!lastBandRightOnly) band.y1L = 1e308, band.y2L = -1e308;
      // Copied after the huge values are in place, as these are part of the memory that must be
      // found unchanged.
      const std::vector<EqRunningBand> before = bands;
      __m128d in[40], out[40];
      for (int i = 0; i < 40; ++i) in[i] = inputAt(i);
      // A run that returns false may not have written any band back, not even those ahead of the
      // one that overflowed.
      EXPECT_FALSE(kernel->run(bands.data(), in, out, 40)) << kernel->name;
      int differing = 0;
      for (int b = 0; b < kernel->bands; ++b)
        differing += differingMemory(bands[static_cast<std::size_t>(b)], before[static_cast<std::size_t>(b)]);
      EXPECT_EQ(differing, 0) << kernel->name;
    }
  }
}

}  // namespace
