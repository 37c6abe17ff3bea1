// The audio side of the EQ: the biquad itself and the adoption of published band lists.
#include "engine/eq.h"

#include <bit>
#include <cmath>

namespace {

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// b == a and each output equal to its input so far: the grouped sum below then yields
// exactly x + 0.0, so skipping the arithmetic changes no bit of the output or memory.
bool passesUnchanged(const EqBand& band) {
  return sameBits(band.b0, 1.0) && sameBits(band.b1, band.a1) && sameBits(band.b2, band.a2) &&
         sameBits(band.x1L, band.y1L) && sameBits(band.x2L, band.y2L) && sameBits(band.x1R, band.y1R) &&
         sameBits(band.x2R, band.y2R);
}

double finiteOrZero(float x) { return std::isfinite(x) ? static_cast<double>(x) : 0.0; }

float toSample(double y) {
  const float out = static_cast<float>(y);
  return std::isfinite(out) ? out : 0.0f;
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
  }
  chain.runningCount = count;
}

}  // namespace

void processBand(EqBand& band, float& left, float& right) {
  if (!band.enabled) return;
  const double xL = finiteOrZero(left);
  const double xR = finiteOrZero(right);
  if (passesUnchanged(band)) {
    const double yL = xL + 0.0, yR = xR + 0.0;
    band.x2L = band.x1L, band.x1L = xL, band.y2L = band.y1L, band.y1L = yL;
    band.x2R = band.x1R, band.x1R = xR, band.y2R = band.y1R, band.y1R = yR;
    left = toSample(yL);
    right = toSample(yR);
    return;
  }
  double yL = band.b0 * xL + (band.b1 * band.x1L - band.a1 * band.y1L) + (band.b2 * band.x2L - band.a2 * band.y2L);
  band.x2L = band.x1L, band.x1L = xL, band.y2L = band.y1L, band.y1L = yL;
  if (!std::isfinite(yL)) {
    // The right channel is computed from silence too, so both restart together.
    band.x1L = band.x2L = band.y1L = band.y2L = 0.0;
    band.x1R = band.x2R = band.y1R = band.y2R = 0.0;
    yL = 0.0;
  }
  double yR = band.b0 * xR + (band.b1 * band.x1R - band.a1 * band.y1R) + (band.b2 * band.x2R - band.a2 * band.y2R);
  band.x2R = band.x1R, band.x1R = xR, band.y2R = band.y1R, band.y1R = yR;
  if (!std::isfinite(yR)) {
    band.x1L = band.x2L = band.y1L = band.y2L = 0.0;
    band.x1R = band.x2R = band.y1R = band.y2R = 0.0;
    yR = 0.0;
  }
  left = toSample(yL);
  right = toSample(yR);
}

void processEqChain(EqChain& chain, float& left, float& right) {
  adoptNewestList(chain);
  for (int i = 0; i < chain.runningCount; ++i) processBand(chain.running[i], left, right);
}
