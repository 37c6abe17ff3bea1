// The drive over a block against the drive sample by sample: the same output bits and the same
// state afterwards, whatever the block length.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/master/drive.h"
#include "engine/master/ln_cosh.h"
#include "master_bus_stimulus.h"

namespace {

using master_bus_stimulus::automatedMagic;
using master_bus_stimulus::fixedStimulus;
using master_bus_stimulus::steppedMagic;
using master_bus_stimulus::Stereo;

// Every field's bits in declaration order; padding, which no field owns, is left out.
struct StateBits {
  std::vector<std::uint64_t> bits;
  void add(double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); }
  void add(float v) { bits.push_back(std::bit_cast<std::uint32_t>(v)); }
  void add(int v) { bits.push_back(static_cast<std::uint32_t>(v)); }
  void add(const DrivePair& p) {
    add(p.left);
    add(p.right);
  }
  void add(const DriveSvf& f) {
    add(f.ic1);
    add(f.ic2);
  }
  void add(const DriveSaturator& s) {
    add(s.previousIn);
    add(s.previousLnCosh);
    add(s.lnCoshK);
  }
  void add(const DriveBandPassLanes& l) {
    for (const DrivePair* p : {&l.a, &l.inverse, &l.twoA, &l.ic1Keep, &l.twoGA, &l.ic2Keep}) add(*p);
  }
  void add(const DriveOnePoleLanes& l) {
    add(l.keep);
    add(l.gain);
  }
  void add(const DriveSaturatorK& k) {
    add(k.k);
    add(k.lanes);
    add(k.squared);
  }
};

StateBits stateBits(const DriveState& st) {
  StateBits b;
  for (const DrivePair& p : st.split140) b.add(p);
  for (const DrivePair& p : st.split3000) b.add(p);
  b.add(st.band290);
  b.add(st.bandTilt);
  for (const DriveSaturator* s : {&st.satLow, &st.satMid, &st.satHigh, &st.satOut}) b.add(*s);
  b.add(st.dc);
  for (const float v : {st.env.low, st.env.mid, st.env.high, st.env.highAgain, st.tiltHz}) b.add(v);
  b.add(st.rmsIn);
  b.add(st.rmsOut);
  for (const float v : {st.makeup, st.makeupTarget, st.cachedRate, st.c140, st.c3000, st.g290, st.d290Inverse,
                        st.gTilt, st.dTiltInverse, st.rmsCoef, st.makeupRate, st.dcR}) {
    b.add(v);
  }
  b.add(st.rmsKeep);
  b.add(st.sampleCounter);
  b.add(st.lanes.lowPass140);
  b.add(st.lanes.lowPass3000);
  b.add(st.lanes.dcR);
  b.add(st.lanes.dcPass);
  b.add(st.lanes.band290);
  b.add(st.lanes.bandTilt);
  const DriveShape& sh = st.shape;
  b.add(sh.amount);
  b.add(sh.g);
  for (const DrivePair* p : {&sh.lowPull, &sh.lowCurve, &sh.lowMix, &sh.midCut, &sh.midMix, &sh.highMix, &sh.outMix}) {
    b.add(*p);
  }
  for (const DriveSaturatorK* k : {&sh.midK, &sh.highK, &sh.lift}) b.add(*k);
  b.add(sh.highDamping);
  b.add(sh.width);
  return b;
}

using Amount = float (*)(int sample);

struct BlockCase {
  const char* name;
  float amount;  // used when automation is null
  Amount automation;
  float hostRate;  // negative: 44100 Hz for the first half, then 96000 Hz
  float gain;      // applied to the stimulus
};

struct DriveRun {
  Stereo out;
  DriveState drive;
  int resets = 0;  // samples after which the drive started over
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

// Amount and rate change only where a block starts, as a host delivers them.
// process(run, start, frames, amount, rate) runs one block.
template <typename ProcessBlock>
DriveRun inBlocks(const BlockCase& c, int blockLength, ProcessBlock process) {
  DriveRun run{scaledStimulus(c.gain), DriveState{}, 0};
  resetDrive(run.drive);
  const int length = static_cast<int>(run.out.left.size());
  for (int start = 0; start < length; start += blockLength) {
    process(run, start, std::min(blockLength, length - start), amountAt(c, start), rateAt(c, start, length));
  }
  return run;
}

DriveRun bySample(const BlockCase& c, int blockLength) {
  return inBlocks(c, blockLength, [](DriveRun& run, int start, int frames, float amount, float rate) {
    for (int i = start; i < start + frames; ++i) {
      driveProcessSample(run.drive, run.out.left[i], run.out.right[i], amount, rate);
      // Only a reset leaves the coefficients unmade after a processed sample.
      if (run.drive.cachedRate < 0.0f && amount > kDriveBypassAmount) ++run.resets;
    }
  });
}

DriveRun byBlock(const BlockCase& c, int blockLength) {
  return inBlocks(c, blockLength, [](DriveRun& run, int start, int frames, float amount, float rate) {
    driveProcess(run.drive, run.out.left.data() + start, run.out.right.data() + start, frames, amount, rate);
  });
}

int firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<int>(i);
  }
  return -1;
}

void expectSameRun(const DriveRun& actual, const DriveRun& expected, int blockLength) {
  EXPECT_EQ(firstDifference(actual.out.left, expected.out.left), -1) << "left, blocks of " << blockLength;
  EXPECT_EQ(firstDifference(actual.out.right, expected.out.right), -1) << "right, blocks of " << blockLength;
  EXPECT_EQ(stateBits(actual.drive).bits, stateBits(expected.drive).bits) << "blocks of " << blockLength;
}

class DriveBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DriveBlock, MatchesTheDriveSampleBySampleBitForBit) {
  buildLnCoshTable();
  const BlockCase c = GetParam();
  const int whole = static_cast<int>(fixedStimulus().left.size());
  for (const int blockLength : {1, 7, 16, 64, 333, whole}) {
    const DriveRun expected = bySample(c, blockLength);
    const DriveRun actual = byBlock(c, blockLength);
    expectSameRun(actual, expected, blockLength);
  }
}

// Outputs beyond the float range reset the drive mid-block; the case must reach that path.
TEST(DriveBlock, OverflowingOutputResetsTheDriveAtTheSameSample) {
  buildLnCoshTable();
  const BlockCase overflow{"overflow", 1.0f, nullptr, 48000.0f, 2.5e37f};
  for (const int blockLength : {7, 64, 512}) {
    const DriveRun expected = bySample(overflow, blockLength);
    const DriveRun actual = byBlock(overflow, blockLength);
    EXPECT_GT(expected.resets, 0);
    expectSameRun(actual, expected, blockLength);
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
