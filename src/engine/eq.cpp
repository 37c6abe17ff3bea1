// The audio side of the EQ: the biquad itself and the adoption of published band lists.
#include "engine/eq.h"

#include <emmintrin.h>

#include <bit>
#include <cfloat>
#include <cmath>

namespace {

// Lane 0 holds the left channel, lane 1 the right.
__m128d finiteLanes(__m128d v) {
  const __m128d magnitude = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
  return _mm_cmple_pd(magnitude, _mm_set1_pd(DBL_MAX));  // NaN compares false
}

__m128 finiteMask(__m128 v) {
  const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
  return _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX));
}

__m128 finiteOrZero(__m128 v) { return _mm_and_ps(v, finiteMask(v)); }

double lane(__m128d v, int index) { return _mm_cvtsd_f64(index ? _mm_unpackhi_pd(v, v) : v); }

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// b == a: the band is transparent once each output equals its input.
bool isTransparent(const EqBand& band) {
  return sameBits(band.b0, 1.0) && sameBits(band.b1, band.a1) && sameBits(band.b2, band.a2);
}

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

// Swaps in the newest list when the editor has parked one; memory follows the ids.
void adoptNewestList(EqChain& chain) {
  if (!(chain.parked.load(std::memory_order_relaxed) & kEqListFresh)) return;
  const std::uint8_t previous = chain.parked.exchange(chain.audioList, std::memory_order_acq_rel);
  chain.audioList = previous & 3;
  const EqBandList& list = chain.lists[chain.audioList];

  EqMemory kept[kEqSlots];
  std::uint32_t keptIds[kEqSlots];
  const int keptCount = chain.runningCount;
  for (int i = 0; i < keptCount; ++i) {
    kept[i] = memoryOf(chain.running[i]);
    keptIds[i] = chain.runningIds[i];
  }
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
    restoreMemory(band, EqMemory{});
    for (int j = 0; j < keptCount; ++j) {
      if (keptIds[j] == stage.memoryId) {
        restoreMemory(band, kept[j]);
        break;
      }
    }
    chain.runningIds[i] = stage.memoryId;
    chain.runningTransparent[i] = isTransparent(band);
  }
  chain.runningCount = count;
}

void clearMemory(EqBand& band) {
  band.x1L = band.x2L = band.y1L = band.y2L = 0.0;
  band.x1R = band.x2R = band.y1R = band.y2R = 0.0;
}

// A non-finite left result restarts both channels from silence (the right one is
// recomputed from zero memory); a non-finite right result clears all memory.
[[gnu::noinline]] __m128d recoverBand(EqBand& band, __m128d x, __m128d y) {
  const double xL = lane(x, 0), xR = lane(x, 1);
  double yL = lane(y, 0), yR = lane(y, 1);
  if (!std::isfinite(yL)) {
    clearMemory(band);
    yL = 0.0;
    yR = band.b0 * xR + ((band.b1 * band.x1R - band.a1 * band.y1R) + (band.b2 * band.x2R - band.a2 * band.y2R));
  } else {
    band.x2L = band.x1L, band.x1L = xL, band.y2L = band.y1L, band.y1L = yL;
  }
  band.x2R = band.x1R, band.x1R = xR, band.y2R = band.y1R, band.y1R = yR;
  if (!std::isfinite(yR)) {
    clearMemory(band);
    yR = 0.0;
  }
  return _mm_setr_pd(yL, yR);
}

bool sameBitsInBothLanes(__m128d a, __m128d b) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castpd_si128(a), _mm_castpd_si128(b))) == 0xFFFF;
}

// One band on a finite stereo pair of floats; the result is finite floats again.
// The feedback terms are summed apart from b0 x, so that a transparent band whose memory
// matches (x1 == y1, x2 == y2) yields exactly x + 0.0: then the arithmetic is skipped
// without changing a bit of the output or of the memory.
[[gnu::always_inline]] inline __m128 runBand(EqBand& band, bool transparent, __m128 in) {
  if (!band.enabled) return in;
  const __m128d x = _mm_cvtps_pd(in);
  const __m128d x1 = _mm_load_pd(&band.x1L);
  const __m128d x2 = _mm_load_pd(&band.x2L);
  const __m128d y1 = _mm_load_pd(&band.y1L);
  const __m128d y2 = _mm_load_pd(&band.y2L);
  if (transparent && sameBitsInBothLanes(x1, y1) && sameBitsInBothLanes(x2, y2)) {
    const __m128d y = _mm_add_pd(x, _mm_setzero_pd());
    _mm_store_pd(&band.x2L, x1);
    _mm_store_pd(&band.x1L, x);
    _mm_store_pd(&band.y2L, x1);
    _mm_store_pd(&band.y1L, y);
    return _mm_add_ps(in, _mm_setzero_ps());
  }
  const __m128d term1 = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(band.b1), x1), _mm_mul_pd(_mm_set1_pd(band.a1), y1));
  const __m128d term2 = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(band.b2), x2), _mm_mul_pd(_mm_set1_pd(band.a2), y2));
  __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(band.b0), x), _mm_add_pd(term1, term2));
  if (_mm_movemask_pd(finiteLanes(y)) != 3) [[unlikely]] {
    y = recoverBand(band, x, y);
  } else {
    _mm_store_pd(&band.x2L, x1);
    _mm_store_pd(&band.x1L, x);
    _mm_store_pd(&band.y2L, y1);
    _mm_store_pd(&band.y1L, y);
  }
  const __m128 out = _mm_cvtpd_ps(y);
  if ((_mm_movemask_ps(finiteMask(out)) & 3) != 3) [[unlikely]] return finiteOrZero(out);
  return out;
}

float laneOf(__m128 v, int index) { return _mm_cvtss_f32(index ? _mm_shuffle_ps(v, v, 1) : v); }

}  // namespace

void processBand(EqBand& band, float& left, float& right) {
  const __m128 out = runBand(band, isTransparent(band), finiteOrZero(_mm_setr_ps(left, right, 0.0f, 0.0f)));
  if (!band.enabled) return;
  left = laneOf(out, 0);
  right = laneOf(out, 1);
}

void processEqChain(EqChain& chain, float& left, float& right) {
  adoptNewestList(chain);
  if (chain.runningCount == 0) return;
  __m128 pair = finiteOrZero(_mm_setr_ps(left, right, 0.0f, 0.0f));
  for (int i = 0; i < chain.runningCount; ++i) pair = runBand(chain.running[i], chain.runningTransparent[i], pair);
  left = laneOf(pair, 0);
  right = laneOf(pair, 1);
}
