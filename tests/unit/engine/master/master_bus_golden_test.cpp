// The master chain over a fixed stimulus against its plain reference (master_bus_reference.h), the
// formulas the chain was optimised from: the chain must stay within the stated distance of it. The
// exact bits are pinned elsewhere, where they do not depend on the C runtime: the drive's against
// its sample form (drive_block_test.cpp), the whole instance's in render_golden_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/master/drive.h"
#include "engine/master/glue.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/safety_clip.h"
#include "master_bus_reference.h"
#include "master_bus_stimulus.h"

namespace {

using namespace master_bus_stimulus;

// Largest output difference from the reference each stage may show beyond one float step of the
// reference's value, relative to full scale or to the sample itself when it is louder. The one
// float step is what the reference's C runtime can move a value by: its transcendentals round
// their last bit otherwise on another CPU (glibc picks its code by CPU feature), and a value just
// beside a float's rounding boundary then lands on the other side. Every other difference comes
// from the chain's own arithmetic, and the bounds below leave little room beside it: a wrong
// coefficient, a stage left out or run twice, a memory lost between blocks or a channel mixed up
// moves outputs by 1e-4 of full scale and more, hundreds of times the loosest bound.
//
// The glue is exact. The clipper takes a polynomial of the divided difference below 1.25 and a
// ln cosh series above instead of the C runtime's log1p and exp: at most 2e-11 over this stimulus. The
// drive's midpoint form takes a double-precision tanh where the plain reference rounds the C
// runtime's to single precision: mostly one or two float steps, and 1.7e-6 through the glue at a
// gain of 1.5, where one saturator's input step lands on the other side of the threshold between
// its two forms.
constexpr double kDriveBound = 3e-6;
constexpr double kClipBound = 1e-10;
// Given a double-precision tanh, only the drive's arithmetic tells it from the reference: its
// filters and followers update as multiply-adds instead of the plain differences, which rounds
// otherwise. About one value in eight differs, by at most two float steps at full scale (2.4e-7
// over this stimulus).
constexpr double kDriveRoundingBound = 3e-7;

// How far the chain strays from the reference: the largest difference beyond one float step of
// the reference's value, relative to full scale or, for louder samples, to the sample itself.
struct Comparison {
  double worst = 0.0;
  int worstAt = -1;  // the value's position in the order added
  int differing = 0;
  int added = 0;
  void add(float actual, float expected) {
    ++added;
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return;
    ++differing;
    const double step = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
    const double difference = std::fabs(static_cast<double>(actual) - expected);
    if (difference <= step) return;
    const double beyond = difference / std::max(1.0, std::fabs(static_cast<double>(expected)));
    if (!(beyond <= worst)) {
      worst = std::isfinite(beyond) ? beyond : INFINITY;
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
};

// The drive as the render loop runs it, over blocks; amount and rate change where a block starts.
constexpr int kBlockLength = 32;

Comparison compareDrive(const DriveCase& c, reference::MidpointTanh midpointTanh) {
  buildLnCoshTable();
  const Stereo& s = fixedStimulus();
  const int length = static_cast<int>(s.left.size());
  DriveState drive;
  resetDrive(drive);
  reference::Drive expected;
  expected.midpointTanh = midpointTanh;
  Comparison comparison;
  for (int start = 0; start < length; start += kBlockLength) {
    const int frames = std::min(kBlockLength, length - start);
    const float amount = c.automation ? c.automation(start) : c.amount;
    // A host that changes rate mid-stream: the coefficients are remade, the memory kept.
    const float rate = c.hostRate < 0.0f ? (start < length / 2 ? 44100.0f : 96000.0f) : c.hostRate;
    float left[kBlockLength], right[kBlockLength];
    for (int i = 0; i < frames; ++i) {
      left[i] = s.left[start + i] * c.gain;
      right[i] = s.right[start + i] * c.gain;
    }
    driveProcess(drive, left, right, frames, amount, rate);
    for (int i = 0; i < frames; ++i) {
      float el = s.left[start + i] * c.gain, er = s.right[start + i] * c.gain;
      reference::drive(expected, el, er, amount, rate);
      comparison.add(left[i], el);
      comparison.add(right[i], er);
    }
  }
  return comparison;
}

class MasterBusGoldenDrive : public ::testing::TestWithParam<DriveCase> {};

TEST_P(MasterBusGoldenDrive, StaysWithinItsBoundOfThePlainReference) {
  const Comparison comparison = compareDrive(GetParam(), reference::libraryTanh);
  EXPECT_LE(comparison.worst, kDriveBound) << comparison;
}

TEST_P(MasterBusGoldenDrive, StaysWithinRoundingOfTheReferenceGivenADoublePrecisionTanh) {
  const Comparison comparison = compareDrive(GetParam(), reference::exactTanh);
  EXPECT_LE(comparison.worst, kDriveRoundingBound) << comparison;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, MasterBusGoldenDrive,
    ::testing::Values(DriveCase{"bypass", 0.0f, nullptr, 48000.0f, 1.0f},
                      DriveCase{"barely", 0.002f, nullptr, 48000.0f, 1.0f},
                      DriveCase{"quarter", 0.25f, nullptr, 48000.0f, 1.0f},
                      DriveCase{"half", 0.5f, nullptr, 44100.0f, 1.0f},
                      DriveCase{"threeQuarters", 0.75f, nullptr, 48000.0f, 1.0f},
                      DriveCase{"full", 1.0f, nullptr, 48000.0f, 1.0f},
                      DriveCase{"fullLoud", 1.0f, nullptr, 44100.0f, 4.0f},
                      DriveCase{"overFull", 1.7f, nullptr, 900.0f, 1.0f},
                      DriveCase{"rateChange", 0.8f, nullptr, -1.0f, 1.0f},
                      DriveCase{"automated", 0.0f, automatedMagic, 48000.0f, 1.0f},
                      DriveCase{"stepped", 0.0f, steppedMagic, 44100.0f, 2.0f}),
    caseName<DriveCase>);

struct ChainCase {
  const char* name;
  float glueAmount;
  float magic;  // 0: the drive is bypassed
  float hostRate;
  float gain;
};

struct ChainComparison {
  Comparison all;   // glue and clipper outputs in the order they were added
  Comparison glue;  // the glue's outputs alone
};

// Glue then clipper as the master chain runs them, optionally after the drive.
ChainComparison compareChain(const ChainCase& c) {
  buildLnCoshTable();
  const Stereo& s = fixedStimulus();
  const int length = static_cast<int>(s.left.size());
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
  for (int start = 0; start < length; start += kBlockLength) {
    const int frames = std::min(kBlockLength, length - start);
    float left[kBlockLength], right[kBlockLength];
    for (int i = 0; i < frames; ++i) {
      left[i] = s.left[start + i] * c.gain;
      right[i] = s.right[start + i] * c.gain;
    }
    driveProcess(drive, left, right, frames, c.magic, c.hostRate);
    for (int i = 0; i < frames; ++i) {
      float l = left[i], r = right[i];
      float el = s.left[start + i] * c.gain, er = s.right[start + i] * c.gain;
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
  }
  return comparison;
}

class MasterBusGoldenChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MasterBusGoldenChain, StaysWithinItsBoundOfThePlainReference) {
  const ChainCase c = GetParam();
  const ChainComparison comparison = compareChain(c);
  if (c.magic > 0.0f) {
    EXPECT_LE(comparison.glue.worst, kDriveBound) << "glue: " << comparison.glue;
  } else {
    EXPECT_EQ(comparison.glue.differing, 0) << "glue: " << comparison.glue;
  }
  const double driveBound = c.magic > 0.0f ? kDriveBound : 0.0;
  EXPECT_LE(comparison.all.worst, driveBound + kClipBound) << comparison.all;
}

INSTANTIATE_TEST_SUITE_P(Glue, MasterBusGoldenChain,
                         ::testing::Values(ChainCase{"glue", kGlueAmount, 0.0f, 48000.0f, 1.0f},
                                           ChainCase{"glueLoud", kGlueAmount, 0.0f, 44100.0f, 3.0f},
                                           ChainCase{"glueNone", 0.0f, 0.0f, 48000.0f, 1.0f},
                                           ChainCase{"glueFull", 1.0f, 0.0f, 96000.0f, 2.0f},
                                           ChainCase{"afterDrive", kGlueAmount, 1.0f, 44100.0f, 1.5f}),
                         caseName<ChainCase>);

// The clipper alone, straight on the stimulus at several levels (the split-stems path).
TEST(MasterBusGoldenClip, StaysWithinItsBoundOfThePlainReference) {
  const Stereo& s = fixedStimulus();
  for (const float gain : {1.0f, 0.05f, 5.0f}) {
    float clipL = 0.0f, clipR = 0.0f, expectedL = 0.0f, expectedR = 0.0f;
    Comparison comparison;
    for (size_t n = 0; n < s.left.size(); ++n) {
      const float l = s.left[n] * gain, r = s.right[n] * gain;
      comparison.add(safetyClip(l, clipL), reference::safetyClip(l, expectedL));
      comparison.add(safetyClip(r, clipR), reference::safetyClip(r, expectedR));
    }
    EXPECT_LE(comparison.worst, kClipBound) << gain << ": " << comparison;
  }
}

}  // namespace
