// The drive over blocks of every length against its plain sample form: the same output bits, and
// the same memories afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "drive_sample_form.h"
#include "engine/master/drive.h"
#include "engine/master/ln_cosh.h"
#include "master_bus_stimulus.h"

namespace {

using master_bus_stimulus::automatedMagic;
using master_bus_stimulus::fixedStimulus;
using master_bus_stimulus::steppedMagic;
using master_bus_stimulus::Stereo;

// The memories both forms keep, as bits in one order: what the next sample depends on.
struct Memories {
  std::vector<std::uint64_t> bits;
  void add(double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); }
  void add(float v) { bits.push_back(std::bit_cast<std::uint32_t>(v)); }
  void add(int v) { bits.push_back(static_cast<std::uint32_t>(v)); }
};

Memories memoriesOf(const DriveState& st) {
  Memories m;
  for (const DrivePair* p : {&st.split140[0], &st.split140[1], &st.split3000[0], &st.split3000[1], &st.band290.ic1,
                             &st.band290.ic2, &st.bandTilt.ic1, &st.bandTilt.ic2, &st.satLow.previousIn,
                             &st.satMid.previousIn, &st.satHigh.previousIn, &st.satOut.previousIn, &st.dc}) {
    m.add(p->left);
    m.add(p->right);
  }
  for (const float v : {st.env.low, st.env.mid, st.env.high, st.tiltHz, st.makeup, st.makeupTarget, st.cachedRate,
                        st.tilt.g, st.tilt.dInverse}) {
    m.add(v);
  }
  m.add(st.rmsIn);
  m.add(st.rmsOut);
  m.add(st.sampleCounter);
  return m;
}

Memories memoriesOf(const drive_sample_form::Drive& st) {
  using drive_sample_form::Channel;
  Memories m;
  const Channel& l = st.channel[0];
  const Channel& r = st.channel[1];
  const double pairs[][2] = {{l.split140[0], r.split140[0]},   {l.split140[1], r.split140[1]},
                             {l.split3000[0], r.split3000[0]}, {l.split3000[1], r.split3000[1]},
                             {l.band290.ic1, r.band290.ic1},   {l.band290.ic2, r.band290.ic2},
                             {l.bandTilt.ic1, r.bandTilt.ic1}, {l.bandTilt.ic2, r.bandTilt.ic2},
                             {l.satLow, r.satLow},             {l.satMid, r.satMid},
                             {l.satHigh, r.satHigh},           {l.satOut, r.satOut},
                             {l.dc, r.dc}};
  for (const auto& p : pairs) {
    m.add(p[0]);
    m.add(p[1]);
  }
  for (const float v : {st.envLow, st.envMid, st.envHigh, st.tiltHz, st.makeup, st.makeupTarget, st.cachedRate,
                        st.tilt.g, st.tilt.dInverse}) {
    m.add(v);
  }
  m.add(st.rmsIn);
  m.add(st.rmsOut);
  m.add(st.sampleCounter);
  return m;
}

using Amount = float (*)(int sample);

struct BlockCase {
  const char* name;
  float amount;  // used when automation is null
  Amount automation;
  float hostRate;  // negative: 44100 Hz for the first half, then 96000 Hz
  float gain;      // applied to the stimulus; 0: the spiked stimulus
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

float amountAt(const BlockCase& c, int sample) { return c.automation ? c.automation(sample) : c.amount; }

float rateAt(const BlockCase& c, int sample, int length) {
  return c.hostRate < 0.0f ? (sample < length / 2 ? 44100.0f : 96000.0f) : c.hostRate;
}

Stereo scaledStimulus(float gain) {
  Stereo s = fixedStimulus();
  for (float& v : s.left) v *= gain;
  for (float& v : s.right) v *= gain;
  return s;
}

// Single samples near the float range's end, far apart, in the ordinary stimulus: the output
// overflows there and the drive starts over, with ordinary samples on both sides.
Stereo spikedStimulus() {
  Stereo s = fixedStimulus();
  for (size_t i = 500; i < s.left.size(); i += 997) s.left[i] = 3e38f;
  for (size_t i = 700; i < s.right.size(); i += 1409) s.right[i] = -2e38f;
  return s;
}

struct SampleRun {
  Stereo out;
  drive_sample_form::Drive drive;
  int resets = 0;  // samples after which the drive started over
};

// Amount and rate change only where a block starts, as a host delivers them.
SampleRun bySample(const BlockCase& c, int blockLength) {
  SampleRun run{c.gain > 0.0f ? scaledStimulus(c.gain) : spikedStimulus(), {}, 0};
  const int length = static_cast<int>(run.out.left.size());
  for (int start = 0; start < length; start += blockLength) {
    const float amount = amountAt(c, start), rate = rateAt(c, start, length);
    for (int i = start; i < std::min(start + blockLength, length); ++i) {
      drive_sample_form::drive(run.drive, run.out.left[i], run.out.right[i], amount, rate);
      // Only a reset leaves the coefficients unmade after a processed sample.
      if (run.drive.cachedRate < 0.0f && amount > kDriveBypassAmount) ++run.resets;
    }
  }
  return run;
}

struct BlockRun {
  Stereo out;
  DriveState drive;
};

BlockRun byBlock(const BlockCase& c, int blockLength) {
  BlockRun run{c.gain > 0.0f ? scaledStimulus(c.gain) : spikedStimulus(), DriveState{}};
  resetDrive(run.drive);
  const int length = static_cast<int>(run.out.left.size());
  for (int start = 0; start < length; start += blockLength) {
    driveProcess(run.drive, run.out.left.data() + start, run.out.right.data() + start,
                 std::min(blockLength, length - start), amountAt(c, start), rateAt(c, start, length));
  }
  return run;
}

int firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<int>(i);
  }
  return -1;
}

void expectSameRun(const BlockRun& actual, const SampleRun& expected, int blockLength) {
  EXPECT_EQ(firstDifference(actual.out.left, expected.out.left), -1) << "left, blocks of " << blockLength;
  EXPECT_EQ(firstDifference(actual.out.right, expected.out.right), -1) << "right, blocks of " << blockLength;
  EXPECT_EQ(memoriesOf(actual.drive).bits, memoriesOf(expected.drive).bits) << "blocks of " << blockLength;
}

class DriveBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DriveBlock, MatchesTheSampleFormBitForBit) {
  buildLnCoshTable();
  const BlockCase c = GetParam();
  const int whole = static_cast<int>(fixedStimulus().left.size());
  for (const int blockLength : {1, 7, 16, 64, 333, whole}) {
    expectSameRun(byBlock(c, blockLength), bySample(c, blockLength), blockLength);
  }
}

// Outputs beyond the float range reset the drive mid-block; the cases must reach that path, both
// where nearly every sample overflows and where a reset comes between ordinary samples.
TEST(DriveBlock, OverflowingOutputResetsTheDriveAtTheSameSample) {
  buildLnCoshTable();
  for (const BlockCase& overflow : {BlockCase{"overflow", 1.0f, nullptr, 48000.0f, 2.5e37f},
                                    BlockCase{"spikes", 0.8f, nullptr, 44100.0f, 0.0f}}) {
    for (const int blockLength : {1, 7, 64, 512}) {
      const SampleRun expected = bySample(overflow, blockLength);
      EXPECT_GT(expected.resets, 0) << overflow.name;
      expectSameRun(byBlock(overflow, blockLength), expected, blockLength);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, DriveBlock,
                         ::testing::Values(BlockCase{"bypass", 0.0f, nullptr, 48000.0f, 1.0f},
                                           BlockCase{"barely", 0.002f, nullptr, 48000.0f, 1.0f},
                                           BlockCase{"half", 0.5f, nullptr, 44100.0f, 1.0f},
                                           BlockCase{"full", 1.0f, nullptr, 48000.0f, 1.0f},
                                           BlockCase{"fullLoud", 1.0f, nullptr, 44100.0f, 4.0f},
                                           BlockCase{"overFullLowRate", 1.7f, nullptr, 900.0f, 1.0f},
                                           BlockCase{"rateChange", 0.8f, nullptr, -1.0f, 1.0f},
                                           BlockCase{"automated", 0.0f, automatedMagic, 48000.0f, 1.0f},
                                           BlockCase{"stepped", 0.0f, steppedMagic, 44100.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<BlockCase>& param) { return std::string(param.param.name); });

}  // namespace
