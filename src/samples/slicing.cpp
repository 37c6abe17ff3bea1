/*
 * Divides a sample into slices, either in equal parts or where its level jumps. Detection measures
 * block levels, turns their rises into onset strengths, picks the strong ones, splits wide gaps
 * until the table is full, and moves the resulting starts to nearby zero crossings. Short or
 * nearly silent samples fall back to plain equal parts, and samples with too few onsets to snapped
 * ones. Block numbers are used up to the last step, where multiplying by the hop makes them
 * frames.
 */
#include "samples/slicing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kSlices = kMaxSlices;
constexpr std::size_t kFewestOnsets = 6;

// Frames of the left channel; both channels where both are read.
std::uint32_t frameCount(const PadSample& sample) { return static_cast<std::uint32_t>(sample.left.size()); }
std::uint32_t stereoFrameCount(const PadSample& sample) {
  return static_cast<std::uint32_t>(std::min(sample.left.size(), sample.right.size()));
}

// 5 ms at 44100 Hz is 220.5 and gives 220 frames.
std::uint32_t snapWindow(const PadSample& sample, double seconds) {
  return static_cast<std::uint32_t>(std::trunc(seconds * slicingRate(sample)));
}

// Slices from ascending starts, each ending where the next begins and the last at n.
void setSlices(PadSample& sample, const std::vector<std::uint32_t>& starts, std::uint32_t n, std::uint32_t hop) {
  sample.sliceCount = 0;
  for (std::size_t k = 0; k < starts.size() && k < kSlices; ++k) {
    SliceRange& slice = sample.slices[k];
    slice.start = starts[k];
    slice.end = k + 1 < starts.size() ? starts[k + 1] : n;
    // A start not below its end would make an empty slice; it gets one hop instead, cut at n.
    if (slice.start >= slice.end) slice.end = std::min(slice.start + hop, n);
    ++sample.sliceCount;
  }
}

// Sixteen parts whose inner starts are snapped to zero crossings within 5 ms.
void snappedEqualSlices(PadSample& sample) {
  const std::uint32_t n = frameCount(sample);
  std::vector<std::uint32_t> starts{0};
  // The caller has checked for at least 24 hops of about 10 ms, so a part lasts 15 ms or more and
  // windows of 5 ms cannot make neighbouring starts cross.
  for (std::uint32_t k = 1; k < kSlices; ++k) starts.push_back(snapToZeroCrossing(sample, n / kSlices * k, snapWindow(sample, 0.005)));
  for (std::uint32_t k = 0; k < kSlices; ++k) {
    sample.slices[k] = {starts[k], k + 1 < kSlices ? starts[k + 1] : n};
  }
  sample.sliceCount = static_cast<int>(kSlices);
}

// Block levels of the mono signal with its first difference weighted in, one per hop.
std::vector<float> blockLevels(const PadSample& sample, std::uint32_t hop, std::uint32_t blocks) {
  std::vector<float> levels(blocks);
  // Carried across blocks, so a jump exactly on a block boundary still counts in the later block.
  float previous = 0.0f;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    double difference = 0.0, energy = 0.0;
    for (std::uint32_t i = b * hop; i < (b + 1) * hop; ++i) {
      const float m = (sample.left[i] + sample.right[i]) * 0.5f;
      difference += static_cast<double>(m - previous) * (m - previous);
      energy += static_cast<double>(m) * m;
      previous = m;
    }
    // The difference term favours bright attacks: a steady 0.5 gives 0.5, while a signal
    // alternating between 0.5 and -0.5 gives about 1.43.
    levels[b] = static_cast<float>(std::sqrt((1.8 * difference + energy) / hop));
  }
  return levels;
}

// Block 0 and the strongest well-spaced onsets, at most sixteen, ascending.
std::vector<std::uint32_t> selectOnsets(const std::vector<float>& onset, float threshold) {
  const auto blocks = static_cast<std::uint32_t>(onset.size());
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t c = 2; c + 2 <= blocks; ++c)
    if (onset[c] >= threshold && onset[c] >= onset[c - 1] && onset[c] >= onset[c + 1]) candidates.push_back(c);
  // Strongest first, so a weaker onset too close to a stronger one loses; equal ones keep time
  // order and the earlier wins.
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::uint32_t a, std::uint32_t b) { return onset[a] > onset[b]; });
  // 480 blocks ask for 20 blocks between onsets; below 264 blocks the minimum of 10 applies.
  const std::uint32_t spacing = std::max<std::uint32_t>(10, blocks / 24);
  std::vector<std::uint32_t> selected{0};
  for (std::uint32_t c : candidates) {
    if (selected.size() >= kSlices) break;
    if (c < spacing / 2 || c + spacing / 2 >= blocks) continue;
    const bool apart = std::all_of(selected.begin(), selected.end(), [&](std::uint32_t s) { return (c > s ? c - s : s - c) >= spacing; });
    if (apart) selected.push_back(c);
  }
  std::sort(selected.begin(), selected.end());
  return selected;
}

// Halves the widest gap (the first of equal ones) until sixteen blocks, or no gap of 2 is left.
void fillGaps(std::vector<std::uint32_t>& selected, std::uint32_t blocks) {
  while (selected.size() < kSlices) {
    std::size_t widest = 0;
    std::uint32_t gap = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      const std::uint32_t next = i + 1 < selected.size() ? selected[i + 1] : blocks;
      if (next - selected[i] > gap) {
        gap = next - selected[i];
        widest = i;
      }
    }
    if (gap < 2) return;
    // With blocks 0, 40 and 100 of 120 the gaps are 40, 60 and 20, so 70 is added. A gap of 1
    // would halve to 0 and repeat its own start, hence the test above.
    selected.push_back(selected[widest] + gap / 2);
    std::sort(selected.begin(), selected.end());
  }
}

}  // namespace

int slicingRate(const PadSample& sample) { return sample.sampleRate < 8000 ? 44100 : sample.sampleRate; }

void makeEqualSlices(PadSample& sample) {
  sample.sliceCount = 0;
  const std::uint32_t n = frameCount(sample);
  if (n == 0) return;
  const std::uint32_t q = n / kSlices;
  // The last slice takes the remainder: 100 frames give fifteen slices of 6 and a last one from 90
  // to 100.
  for (std::uint32_t k = 0; k < kSlices; ++k) sample.slices[k] = {q * k, k + 1 < kSlices ? q * (k + 1) : n};
  sample.sliceCount = static_cast<int>(kSlices);
}

std::uint32_t snapToZeroCrossing(const PadSample& sample, std::uint32_t position, std::uint32_t window) {
  const std::uint32_t n = frameCount(sample);
  // Two tests, not one with a conditional result: GCC 12 at -O2 returned n - 1 for n = 0 from that.
  if (n == 0) return 0;
  if (n < 4 || position >= n) return n - 1;
  // The search reads the frame before j, so it begins at 1 at the earliest; hi itself is excluded.
  const std::uint32_t lo = window < position ? position - window : 1;
  const std::uint32_t hi = window < n - 1 - position ? position + window : n - 1;
  const std::vector<float>& left = sample.left;
  std::uint32_t best = position, bestDistance = UINT32_MAX;
  for (std::uint32_t j = lo; j < hi; ++j) {
    const std::uint32_t distance = j > position ? j - position : position - j;
    // Only upward crossings count, and the strict comparison gives the earlier of two equally near
    // ones.
    if (left[j - 1] <= 0.0f && left[j] > 0.0f && distance < bestDistance) {
      best = j;
      bestDistance = distance;
    }
  }
  if (bestDistance != UINT32_MAX || lo >= hi) return best;
  // No crossing in the window: the quietest frame keeps the step at the cut small.
  best = lo;
  for (std::uint32_t j = lo + 1; j < hi; ++j)
    if (std::fabs(left[j]) < std::fabs(left[best])) best = j;
  return best;
}

void detectTransients(PadSample& sample) {
  sample.sliceCount = 0;
  const std::uint32_t n = stereoFrameCount(sample);
  const int rate = slicingRate(sample);
  const std::uint32_t hop = std::max<std::uint32_t>(64, static_cast<std::uint32_t>(std::trunc(0.01 * rate)));
  const std::uint32_t blocks = n / hop;
  if (n < 256 || blocks < 24) return makeEqualSlices(sample);
  const std::vector<float> level = blockLevels(sample, hop, blocks);
  double total = 0.0;
  for (float e : level) total += e;
  const double mean = total / blocks;
  // Onsets are divided by the mean below, which in near silence would blow noise up into onsets.
  if (mean < 0.00001) return makeEqualSlices(sample);
  std::vector<float> onset(blocks, 0.0f);
  double onsetTotal = 0.0;
  for (std::uint32_t b = 1; b < blocks; ++b) {
    // A steady level gives about 0.12 times its ratio to the mean, so at the mean it stays under
    // the 0.18 floor. A jump from 0.1 to 0.5 at mean 0.2 gives about 2.06.
    onset[b] = static_cast<float>(std::max(0.0, level[b] - 0.88 * level[b - 1]) / (mean + 0.00001));
    onsetTotal += onset[b];
  }
  const auto threshold = static_cast<float>(std::max(1.45 * (onsetTotal / blocks), 0.18));
  std::vector<std::uint32_t> selected = selectOnsets(onset, threshold);
  // Block 0 counts among the six, so five detected onsets are enough.
  if (selected.size() < kFewestOnsets) return snappedEqualSlices(sample);
  fillGaps(selected, blocks);
  // Block 0 stays at frame 0 so the sample's beginning is not cut off; the rest must be ascending,
  // because setSlices takes each end from the following start.
  std::vector<std::uint32_t> starts;
  for (std::uint32_t s : selected)
    starts.push_back(s == 0 ? 0 : snapToZeroCrossing(sample, std::min(hop * s, n - 1), snapWindow(sample, 0.005)));
  std::sort(starts.begin(), starts.end());
  setSlices(sample, starts, n, hop);
}
