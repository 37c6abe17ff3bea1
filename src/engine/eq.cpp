// The audio side of the EQ: the adoption of published band lists, the rare recovery of a
// band, and the two entry points around the inline kernel.
#include "engine/eq.h"

#include <bit>
#include <cmath>

#include "engine/eq_process.h"

namespace {

double lane(__m128d v, int index) { return _mm_cvtsd_f64(index ? _mm_unpackhi_pd(v, v) : v); }

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN equals an identical NaN.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

EqRunKind kindOf(const EqBand& band) {
  if (!band.enabled) return EqRunSkipped;
  // b == a: the band is transparent once each output equals its input.
  const bool transparent = sameBits(band.b0, 1.0) && sameBits(band.b1, band.a1) && sameBits(band.b2, band.a2);
  return transparent ? EqRunTransparent : EqRunFiltered;
}

// Each coefficient is doubled so that one vector operation filters left and right together.
EqLanes lanesOf(const EqBand& band) {
  return {{band.b0, band.b0}, {band.b1, band.b1}, {band.b2, band.b2}, {band.a1, band.a1}, {band.a2, band.a2}};
}

// memoryOf fills this by position, so the field order here must match its list.
struct EqMemory {
  double x1L, x2L, y1L, y2L, x1R, x2R, y1R, y2R;
};

EqMemory memoryOf(const EqBand& band) {
  return {band.x1L, band.x2L, band.y1L, band.y2L, band.x1R, band.x2R, band.y1R, band.y2R};
}

void restoreMemory(EqBand& band, const EqMemory& m) {
  band.x1L = m.x1L, band.x2L = m.x2L, band.y1L = m.y1L, band.y2L = m.y2L;
  band.x1R = m.x1R, band.x2R = m.x2R, band.y1R = m.y1R, band.y2R = m.y2R;
}

void clearMemory(EqBand& band) {
  band.x1L = band.x2L = band.y1L = band.y2L = 0.0;
  band.x1R = band.x2R = band.y1R = band.y2R = 0.0;
}

// A non-finite left result restarts both channels from silence (the right one is
// recomputed from zero memory); a non-finite right result clears all memory.
__m128d recoverBand(EqBand& band, __m128d x, __m128d y) {
  const double xL = lane(x, 0), xR = lane(x, 1);
  double yL = lane(y, 0), yR = lane(y, 1);
  if (!std::isfinite(yL)) {
    clearMemory(band);
    yL = 0.0;
    // With the memory just zeroed this is b0 * xR, unless a coefficient is not finite; then the
    // NaN is caught by the check below.
    yR = band.b0 * xR + ((band.b1 * band.x1R - band.a1 * band.y1R) + (band.b2 * band.x2R - band.a2 * band.y2R));
  } else {
    band.x2L = band.x1L, band.x1L = xL, band.y2L = band.y1L, band.y1L = yL;
  }
  // Runs on both paths: after a left failure, the right channel's history begins with this sample
  // while the left's stays zero.
  band.x2R = band.x1R, band.x1R = xR, band.y2R = band.y1R, band.y1R = yR;
  if (!std::isfinite(yR)) {
    clearMemory(band);
    yR = 0.0;
  }
  return _mm_setr_pd(yL, yR);
}

}  // namespace

void adoptNewestEqList(EqChain& chain) {
  // Swaps the list the audio side was using for the parked one in a single atomic step, so neither
  // side is left holding the other's list. Only the low two bits are the index.
  const std::uint8_t previous = chain.parked.exchange(chain.audioList, std::memory_order_acq_rel);
  chain.audioList = previous & 3;
  const EqBandList& list = chain.lists[chain.audioList];

  // All memory is copied out first because the loop below overwrites running in place, and a band
  // may have moved: one going from slot 0 to slot 2 would otherwise find its history already
  // replaced.
  EqMemory kept[kEqSlots];
  std::uint32_t keptIds[kEqSlots];
  const int keptCount = chain.runningCount;
  for (int i = 0; i < keptCount; ++i) {
    kept[i] = memoryOf(chain.running[i]);
    keptIds[i] = chain.runningIds[i];
  }
  // Clamped so that a bad count cannot run past the slots; it also keeps runningCount within the
  // kept arrays at the next adoption.
  const int count = list.count < 0 ? 0 : (list.count > kEqSlots ? kEqSlots : list.count);
  for (int i = 0; i < count; ++i) {
    const EqStage& stage = list.stages[i];
    EqBand& band = chain.running[i];
    band.b0 = stage.b0;
    band.b1 = stage.b1;
    band.b2 = stage.b2;
    band.a1 = stage.a1;
    band.a2 = stage.a2;
    band.enabled = stage.enabled;
    // A band whose id was not running before starts from silence; a known id gets its history back
    // below.
    restoreMemory(band, EqMemory{});
    for (int j = 0; j < keptCount; ++j) {
      if (keptIds[j] == stage.memoryId) {
        restoreMemory(band, kept[j]);
        break;
      }
    }
    chain.runningIds[i] = stage.memoryId;
    chain.runningKind[i] = kindOf(band);
    chain.runningLanes[i] = lanesOf(band);
  }
  chain.runningCount = count;
  // Stays true for an empty list.
  bool allFiltered = true;
  for (int i = 0; i < count; ++i) allFiltered = allFiltered && chain.runningKind[i] == EqRunFiltered;
  chain.runningAllFiltered = allFiltered;
}

// x1 and y1 are the previous input and output, which become the x2 and y2 memory. Each store
// writes two doubles, so every L field must be 16-byte aligned with its R field right after it.
__m128 settleBand(EqBand& band, __m128d x, __m128d x1, __m128d y1, __m128d y) {
  if (pairIsFinite(y)) {
    _mm_store_pd(&band.x2L, x1);
    _mm_store_pd(&band.x1L, x);
    _mm_store_pd(&band.y2L, y1);
    _mm_store_pd(&band.y1L, y);
  } else {
    // Nothing has been stored yet, so recoverBand still sees the memory from before this sample.
    y = recoverBand(band, x, y);
  }
  // Checked again after narrowing, since a finite double such as 1e39 becomes infinite as a float.
  return finiteOrZero(_mm_cvtpd_ps(y));
}

// Works out the kind from the band's current coefficients on each call; a disabled band leaves
// both the samples and its memory untouched.
void processBand(EqBand& band, float& left, float& right) {
  const EqRunKind kind = kindOf(band);
  if (kind == EqRunSkipped) return;
  const __m128 out = runBand(band, BandCoefficients{band}, kind, finiteOrZero(pairOf(left, right)));
  left = leftOf(out);
  right = rightOf(out);
}

void processEqChain(EqChain& chain, float& left, float& right) {
  const __m128 out = runEqBands(chain, pairOf(left, right));
  left = leftOf(out);
  right = rightOf(out);
}
