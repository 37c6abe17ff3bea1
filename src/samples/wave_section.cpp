/*
 * Finds the most active stretch of a recording by sampling it rather than decoding it all. Each
 * half-second block gets a score from a short probe at its start, and a window as long as the
 * section slides over the scores. The best window's first block becomes a frame position, held
 * back so that a full section still fits.
 */
#include "samples/wave_section.h"

#include <cmath>

#include "samples/wave_frames.h"

namespace {

constexpr std::uint64_t kProbeFrames = 256;
// Scores in fixed point: a block scores below 3, and a million blocks' sum still fits 64 bits, so
// the sliding sums are exact and equal stretches tie exactly.
constexpr double kScoreUnit = 0x1p40;

// (0.65 x activity + rms) of the block's first frames, 0 when none could be read.
double blockScore(const ByteSource& source, const WaveLayout& layout, std::uint64_t first,
                  std::vector<std::uint8_t>& scratch) {
  float left[kProbeFrames], right[kProbeFrames];
  const std::uint64_t frames = readWaveFrames(source, layout, first, kProbeFrames, left, right, scratch);
  if (frames == 0) return 0.0;
  double energy = 0.0, movement = 0.0;
  // Starting from silence, the first frame's own level counts as movement.
  float previous = 0.0f;
  for (std::uint64_t i = 0; i < frames; ++i) {
    const float d = (left[i] + right[i]) * 0.5f;
    energy += static_cast<double>(d) * d;
    movement += std::fabs(static_cast<double>(d) - previous);
    previous = d;
  }
  // Dividing by the frames actually read keeps a short probe comparable with a full one.
  const double w = static_cast<double>(frames);
  return 0.65 * (movement / w) + std::sqrt(energy / w);
}

}  // namespace

std::uint64_t liveliestSectionStart(const ByteSource& source, const WaveLayout& layout, std::uint64_t sectionFrames,
                                    std::vector<std::uint8_t>& scratch) {
  const std::uint64_t blockFrames = layout.sampleRate / 2 > 0 ? static_cast<std::uint64_t>(layout.sampleRate / 2) : 1;
  const std::uint64_t blocks = layout.frames / blockFrames;
  // At 44100 Hz a block is 22050 frames, so a 16 s section spans 32 blocks.
  const std::uint64_t window = sectionFrames / blockFrames > 0 ? sectionFrames / blockFrames : 1;
  // Past this point the file is longer than the section, so the subtraction for latest cannot
  // wrap.
  if (blocks <= window) return 0;
  std::vector<std::uint64_t> scores(blocks);
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const float position = static_cast<float>(i) / static_cast<float>(blocks);
    const double weight = position >= 0.1f && position <= 0.85f ? 1.15 : 0.9;
    scores[i] = static_cast<std::uint64_t>(std::llround(blockScore(source, layout, i * blockFrames, scratch) * weight * kScoreUnit));
  }
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < window; ++i) sum += scores[i];
  std::uint64_t best = 0, bestSum = sum;
  for (std::uint64_t start = 1; start + window <= blocks; ++start) {
    // Adding the entering block before removing the leaving one keeps the unsigned sum from
    // dipping below zero.
    sum = sum + scores[start + window - 1] - scores[start - 1];
    if (sum > bestSum) {
      bestSum = sum;
      best = start;
    }
  }
  // Needed when the section is not a whole number of blocks: at 11025 Hz, 32 blocks of 5512 cover
  // 176384 of 176400 frames, and the last window could start up to 16 frames too late.
  const std::uint64_t latest = layout.frames - sectionFrames;
  return best * blockFrames < latest ? best * blockFrames : latest;
}
