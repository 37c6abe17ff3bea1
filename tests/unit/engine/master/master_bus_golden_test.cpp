// The master chain over a fixed stimulus against its plain reference, whose exact output bits were
// recorded before the chain was optimised: the reference must still produce them, and the chain
// must stay within the stated distance of the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/master/drive.h"
#include "engine/master/glue.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/safety_clip.h"
#include "bit_hash.h"
#include "master_bus_reference.h"
#include "master_bus_stimulus.h"

namespace {

using namespace master_bus_stimulus;

// Largest output difference from the reference each stage may show, relative to full scale or to
// the sample itself when it is louder. The glue is exact. The clipper evaluates ln cosh from a
// series instead of the C runtime's log1p and exp: at most one float step, 7.5e-9 over this
// stimulus. The drive's midpoint form takes a double-precision tanh where the recorded reference
// rounds the C runtime's to single precision: mostly one or two float steps, and 1.7e-6 through the
// glue at a gain of 1.5, where one saturator's input step lands on the other side of the threshold
// between its two forms.
constexpr double kDriveBound = 3e-6;
constexpr double kClipBound = 1e-8;
// Given a double-precision tanh, only the drive's arithmetic tells it from the reference: its
// filters and followers update as multiply-adds instead of the plain differences, which rounds
// otherwise. About one value in ten differs, by at most two float steps at full scale (2.4e-7 over
// this stimulus).
constexpr double kDriveRoundingBound = 3e-7;

// The reference's bits and how far the chain strays from them: the difference relative to full
// scale or, for louder samples, to the sample itself.
struct Comparison {
  BitHash referenceBits;
  double worst = 0.0;
  int worstAt = -1;  // the value's position in the order added
  int differing = 0;
  int added = 0;
  void add(float actual, float expected) {
    referenceBits.add(expected);
    ++added;
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return;
    ++differing;
    const double scale = std::max(1.0, std::fabs(static_cast<double>(expected)));
    const double difference = std::fabs(static_cast<double>(actual) - expected) / scale;
    if (!(difference <= worst)) {
      worst = std::isfinite(difference) ? difference : INFINITY;
      worstAt = added - 1;
    }
  }
};

std::ostream& operator<<(std::ostream& os, const Comparison& c) {
  return os << c.differing << " of " << c.added << " values differ, the most at " << c.worstAt;
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

using Amount = float (*)(int sample);

struct DriveCase {
  const char* name;
  float amount;  // used when automation is null
  Amount automation;
  float hostRate;
  float gain;  // applied to the stimulus
  std::uint64_t hash;
};

Comparison compareDrive(const DriveCase& c, reference::MidpointTanh midpointTanh) {
  buildLnCoshTable();
  const Stereo& s = fixedStimulus();
  DriveState drive;
  resetDrive(drive);
  reference::Drive expected;
  expected.midpointTanh = midpointTanh;
  Comparison comparison;
  for (size_t n = 0; n < s.left.size(); ++n) {
    float l = s.left[n] * c.gain, r = s.right[n] * c.gain;
    float el = l, er = r;
    const int i = static_cast<int>(n);
    const float amount = c.automation ? c.automation(i) : c.amount;
    // A host that changes rate mid-stream: the coefficients are remade, the memory kept.
    const float rate = c.hostRate < 0.0f ? (n < s.left.size() / 2 ? 44100.0f : 96000.0f) : c.hostRate;
    driveProcessSample(drive, l, r, amount, rate);
    reference::drive(expected, el, er, amount, rate);
    comparison.add(l, el);
    comparison.add(r, er);
  }
  return comparison;
}

class MasterBusGoldenDrive : public ::testing::TestWithParam<DriveCase> {};

TEST_P(MasterBusGoldenDrive, StaysWithinItsBoundOfTheRecordedReference) {
  const DriveCase c = GetParam();
  const Comparison comparison = compareDrive(c, reference::libraryTanh);
  EXPECT_EQ(comparison.referenceBits.value, c.hash) << std::hex << " 0x" << comparison.referenceBits.value;
  EXPECT_LE(comparison.worst, kDriveBound) << comparison;
}

TEST_P(MasterBusGoldenDrive, StaysWithinRoundingOfTheReferenceGivenADoublePrecisionTanh) {
  const Comparison comparison = compareDrive(GetParam(), reference::exactTanh);
  EXPECT_LE(comparison.worst, kDriveRoundingBound) << comparison;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, MasterBusGoldenDrive,
    ::testing::Values(DriveCase{"bypass", 0.0f, nullptr, 48000.0f, 1.0f, 0x546e5bef940603a9ull},
                      DriveCase{"barely", 0.002f, nullptr, 48000.0f, 1.0f, 0x2240cf59411d7fd2ull},
                      DriveCase{"quarter", 0.25f, nullptr, 48000.0f, 1.0f, 0xcfb51a15af79a158ull},
                      DriveCase{"half", 0.5f, nullptr, 44100.0f, 1.0f, 0x7648e8c6bebdcd06ull},
                      DriveCase{"threeQuarters", 0.75f, nullptr, 48000.0f, 1.0f, 0xc948a1c8db05aa9dull},
                      DriveCase{"full", 1.0f, nullptr, 48000.0f, 1.0f, 0x7efcdbdd9f06b402ull},
                      DriveCase{"fullLoud", 1.0f, nullptr, 44100.0f, 4.0f, 0x4659eba236508e93ull},
                      DriveCase{"overFull", 1.7f, nullptr, 900.0f, 1.0f, 0x7efcdbdd9f06b402ull},
                      DriveCase{"rateChange", 0.8f, nullptr, -1.0f, 1.0f, 0x79b0b1f717aec994ull},
                      DriveCase{"automated", 0.0f, automatedMagic, 48000.0f, 1.0f, 0xeee597be9203bbd1ull},
                      DriveCase{"stepped", 0.0f, steppedMagic, 44100.0f, 2.0f, 0xcec2c4698f93b2a2ull}),
    caseName<DriveCase>);

struct ChainCase {
  const char* name;
  float glueAmount;
  float magic;  // 0: the drive is bypassed
  float hostRate;
  float gain;
  std::uint64_t hash;
};

struct ChainComparison {
  Comparison all;   // glue and clipper outputs in the order they were recorded
  Comparison glue;  // the glue's outputs alone
};

// Glue then clipper as the master chain runs them, optionally after the drive.
ChainComparison compareChain(const ChainCase& c) {
  buildLnCoshTable();
  const Stereo& s = fixedStimulus();
  DriveState drive;
  resetDrive(drive);
  GlueState glue;
  setGlueRate(glue, c.hostRate);
  resetGlue(glue);
  float clipL = 0.0f, clipR = 0.0f;
  reference::Drive expectedDrive;
  reference::GlueChannel expectedGlue[2];
  float expectedClip[2] = {0.0f, 0.0f};
  ChainComparison comparison;
  for (size_t n = 0; n < s.left.size(); ++n) {
    float l = s.left[n] * c.gain, r = s.right[n] * c.gain;
    float el = l, er = r;
    driveProcessSample(drive, l, r, c.magic, c.hostRate);
    glueProcess(glue, l, r, c.glueAmount);
    reference::drive(expectedDrive, el, er, c.magic, c.hostRate);
    el = reference::glue(expectedGlue[0], el, c.glueAmount, c.hostRate);
    er = reference::glue(expectedGlue[1], er, c.glueAmount, c.hostRate);
    comparison.all.add(l, el);
    comparison.all.add(r, er);
    comparison.glue.add(l, el);
    comparison.glue.add(r, er);
    comparison.all.add(safetyClip(l, clipL), reference::safetyClip(el, expectedClip[0]));
    comparison.all.add(safetyClip(r, clipR), reference::safetyClip(er, expectedClip[1]));
  }
  return comparison;
}

class MasterBusGoldenChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MasterBusGoldenChain, StaysWithinItsBoundOfTheRecordedReference) {
  const ChainCase c = GetParam();
  const ChainComparison comparison = compareChain(c);
  EXPECT_EQ(comparison.all.referenceBits.value, c.hash) << std::hex << " 0x" << comparison.all.referenceBits.value;
  const double driveBound = c.magic > 0.0f ? kDriveBound : 0.0;
  EXPECT_LE(comparison.glue.worst, driveBound) << "glue: " << comparison.glue;
  EXPECT_LE(comparison.all.worst, driveBound + kClipBound) << comparison.all;
}

INSTANTIATE_TEST_SUITE_P(Glue, MasterBusGoldenChain,
                         ::testing::Values(ChainCase{"glue", kGlueAmount, 0.0f, 48000.0f, 1.0f, 0x6a7e7518a6f5db4ull},
                                           ChainCase{"glueLoud", kGlueAmount, 0.0f, 44100.0f, 3.0f, 0xe3e58ca4798af797ull},
                                           ChainCase{"glueNone", 0.0f, 0.0f, 48000.0f, 1.0f, 0x36d715cf0cfdfbe0ull},
                                           ChainCase{"glueFull", 1.0f, 0.0f, 96000.0f, 2.0f, 0xcc2c6e0b253ea691ull},
                                           ChainCase{"afterDrive", kGlueAmount, 1.0f, 44100.0f, 1.5f, 0xae61968c98f2704bull}),
                         caseName<ChainCase>);

// The clipper alone, straight on the stimulus at several levels (the split-stems path).
TEST(MasterBusGoldenClip, StaysWithinItsBoundOfTheRecordedReference) {
  struct Case {
    float gain;
    std::uint64_t hash;
  };
  const Stereo& s = fixedStimulus();
  for (const Case c : {Case{1.0f, 0xba661abba0b5480cull}, Case{0.05f, 0xf02e4e35298b0a90ull},
                       Case{5.0f, 0x888c3dd308014699ull}}) {
    float clipL = 0.0f, clipR = 0.0f, expectedL = 0.0f, expectedR = 0.0f;
    Comparison comparison;
    for (size_t n = 0; n < s.left.size(); ++n) {
      const float l = s.left[n] * c.gain, r = s.right[n] * c.gain;
      comparison.add(safetyClip(l, clipL), reference::safetyClip(l, expectedL));
      comparison.add(safetyClip(r, clipR), reference::safetyClip(r, expectedR));
    }
    EXPECT_EQ(comparison.referenceBits.value, c.hash) << c.gain << std::hex << " 0x" << comparison.referenceBits.value;
    EXPECT_LE(comparison.worst, kClipBound) << c.gain << ": " << comparison;
  }
}

}  // namespace
