// The drive over a block, stage by stage. One sample's path through the drive is a long chain of
// dependent operations while the memories that join one sample to the next are short; run sample
// by sample, the core's reorder window holds little more than one sample and waits on the chain.
// Run one stage over a chunk of samples before the next stage, and the samples of a chunk overlap.
// Every sample still meets the same operations in the same order, so the bits do not depend on
// where blocks and chunks begin.
#include "engine/master/drive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/master/double_pair.h"
#include "engine/master/drive_saturator.h"
#include "engine/master/drive_stages.h"
#include "engine/master/ln_cosh.h"
#include "shared/sample_rate.h"
#include "shared/sample_spans.h"

namespace {

// Prewarped gain, limited below Nyquist so low host rates stay stable.
float clampedTan(float hz, float fs) {
  return static_cast<float>(std::tan(std::numbers::pi * std::min(static_cast<double>(hz) / fs, 0.45)));
}

float onePoleCoefficient(float hz, float fs) {
  const float t = clampedTan(hz, fs);
  return t / (t + 1.0f);
}

void setBandPassLanes(DriveBandPassLanes& lanes, float g, float inverseDenominator) {
  const double a = static_cast<double>(g) * inverseDenominator;
  store(lanes.a, both(a));
  store(lanes.inverse, both(inverseDenominator));
  store(lanes.twoA, both(2.0 * a));
  store(lanes.ic1Keep, both(2.0 * inverseDenominator - 1.0));
  store(lanes.twoGA, both(2.0 * g * a));
  store(lanes.ic2Keep, both(1.0 - 2.0 * g * a));
}

void setOnePoleLanes(DriveOnePoleLanes& lanes, float c) {
  store(lanes.keep, both(1.0 - 2.0 * c));
  store(lanes.gain, both(2.0 * c));
}

// Presence band-pass coefficients from the current tiltHz.
void retuneTilt(DriveState& st) {
  st.tilt = driveTiltCoefficients(st.tiltHz, st.cachedRate);
  setBandPassLanes(st.lanes.bandTilt, st.tilt.g, st.tilt.dInverse);
}

void computeCoefficients(DriveState& st, float fs) {
  buildLnCoshTable();  // normally done at creation; never per sample
  st.cachedRate = fs;
  const DriveRateCoefficients& c = st.rate = driveRateCoefficients(fs);
  retuneTilt(st);
  st.rmsKeep = 1.0 - c.rmsCoef;
  st.makeupRate = 1.5f * c.rmsCoef;
  setOnePoleLanes(st.lanes.lowPass140, c.c140);
  setOnePoleLanes(st.lanes.lowPass3000, c.c3000);
  setBandPassLanes(st.lanes.band290, c.g290, c.d290Inverse);
  store(st.lanes.dcR, both(c.dcR));
  store(st.lanes.dcPass, both(1.0 - c.dcR));
}

void shapeDrive(DriveShape& shape, float amount) {
  const float d = std::min(amount, 1.0f);
  const double g = 0.35f * d * d + 0.65f * d;
  shape.amount = amount;
  shape.g = g;
  store(shape.lowPull, both(0.45 * g));
  store(shape.lowCurve, both(0.09 * g));
  store(shape.lowMix, both(0.6 * g));
  store(shape.midCut, both(0.14 * g));
  shape.midK = saturatorK(1.0 + 0.65 * g);
  store(shape.midMix, both(0.5 * g));
  shape.highK = saturatorK(1.0 + 0.55 * g);
  store(shape.highMix, both(0.55 * g));
  shape.lift = saturatorK(1.0 + 0.16 * g);
  shape.highDamping = 1.9 * g;
  shape.width = 1.0 + 0.18 * g;
  store(shape.outMix, both(0.4 * g));
}

// Remakes the rate coefficients when the rate moved and the amount's products when it changed.
void prepareDrive(DriveState& st, float amount, float hostRate) {
  const float fs = workingRate(hostRate);
  if (std::fabs(fs - st.cachedRate) > 1.0f) computeCoefficients(st, fs);
  if (amount != st.shape.amount) shapeDrive(st.shape, amount);
}

// Small enough that a chunk's intermediate values stay in the first-level cache.
constexpr int kDriveChunkLength = kSaturatorRunMax;

// Each sample's values between the stages.
struct DriveChunk {
  float inLeft[kDriveChunkLength];  // the inputs as given, to run again after a reset
  float inRight[kDriveChunkLength];
  Pair in[kDriveChunkLength];  // finite
  Pair low[kDriveChunkLength];  // then the low band's dry side, which its saturated one is blended with
  Pair mid[kDriveChunkLength];  // then the mid band's dry side
  Pair high[kDriveChunkLength];
  Pair saturatorIn[kDriveChunkLength];  // what the low and then the mid saturator take
  Pair lowSaturated[kDriveChunkLength];
  Pair midSaturated[kDriveChunkLength];
  Pair highSaturated[kDriveChunkLength];
  Pair widened[kDriveChunkLength];  // the bands together, before the output saturator
  Pair outSaturated[kDriveChunkLength];
  FloatQuad env[kDriveChunkLength];  // the band envelopes after each sample
  alignas(16) double kLow[kDriveChunkLength];
  alignas(16) double highScale[kDriveChunkLength];
  alignas(16) float tiltTarget[kDriveChunkLength];
  double rmsIn[kDriveChunkLength];
  int firstTick;  // index of the first retune tick; ticks follow every kDriveRetuneInterval samples
  int ticks;
};

// The split in two passes, low band first: one sample's four one-poles in a row would make one
// long chain, where each one's own memory joins it to the next sample in two operations. The band
// envelopes and the input level follow in the second pass, their memories' chains beside the
// filters' own.
void runSplit(DriveState& st, DriveChunk& c, int n) {
  DriveSplitMemory split = loadSplit(st);
  for (int i = 0; i < n; ++i) {
    c.in[i] = finiteDriveInputs(c.inLeft[i], c.inRight[i]);
    const DriveLowSplit low = splitLowBand(split, st.lanes, c.in[i]);
    c.low[i] = low.low;
    c.high[i] = low.rest;
  }
  FloatQuad env = load(st.env);
  double rmsIn = st.rmsIn;
  const DriveLevelRates rates = levelRates(st);
  for (int i = 0; i < n; ++i) {
    c.mid[i] = splitMidBand(split, st.lanes, c.high[i]);
    c.high[i] -= c.mid[i];
    followDriveEnvelopes(env, rmsIn, rates, bandMeans(c.low[i], c.mid[i], c.high[i]), c.in[i]);
    c.env[i] = env;
    c.rmsIn[i] = rmsIn;
  }
  storeSplit(st, split);
  store(st.env, env);
  st.rmsIn = rmsIn;
}

// What the envelopes' balance sets and the high band's damping, four samples at a time: nothing
// joins one sample's balance to the next. The last quad's spare lanes repeat the chunk's last sample.
void runBalance(const DriveShape& sh, DriveChunk& c, int n) {
  const int quads = (n + 3) / 4;
  for (int i = n; i < quads * 4; ++i) c.env[i] = c.env[n - 1];
  for (int q = 0; q < quads; ++q) {
    __m128 low = c.env[4 * q].lanes, mid = c.env[4 * q + 1].lanes, high = c.env[4 * q + 2].lanes,
           highAgain = c.env[4 * q + 3].lanes;
    _MM_TRANSPOSE4_PS(low, mid, high, highAgain);
    const DriveBalance balance = driveBalance({low}, {mid}, {high});
    _mm_store_ps(c.tiltTarget + 4 * q, balance.tiltTarget.lanes);
    const __m128 share = balance.lowShare.lanes;
    _mm_store_pd(c.kLow + 4 * q, lowSaturatorK(sh, Pair(_mm_cvtps_pd(share))).lanes);
    _mm_store_pd(c.kLow + 4 * q + 2, lowSaturatorK(sh, Pair(_mm_cvtps_pd(_mm_movehl_ps(share, share)))).lanes);
    _mm_store_pd(c.highScale + 4 * q, highBandScale(sh, Pair(_mm_cvtps_pd(high))).lanes);
    _mm_store_pd(c.highScale + 4 * q + 2, highBandScale(sh, Pair(_mm_cvtps_pd(_mm_movehl_ps(high, high)))).lanes);
  }
}

// Where the chunk's retune ticks fall.
void placeTicks(DriveState& st, DriveChunk& c, int n) {
  c.firstTick = (kDriveRetuneInterval - st.sampleCounter) & (kDriveRetuneInterval - 1);
  c.ticks = c.firstTick < n ? (n - 1 - c.firstTick) / kDriveRetuneInterval + 1 : 0;
  st.sampleCounter = advancedDriveCounter(st.sampleCounter, n);
}

// Each band's saturator runs over the chunk after a pass that feeds it; the blends wait for the
// pass that brings the bands together.
void runLowBand(DriveState& st, DriveChunk& c, int n) {
  for (int i = 0; i < n; ++i) {
    const DriveSaturatorFeed feed = driveLowFeed(st.shape, c.low[i]);
    c.low[i] = feed.dry;
    c.saturatorIn[i] = feed.in;
  }
  tanhSatRunVaryingK(st.satLow, c.kLow, c.saturatorIn, c.lowSaturated, n);
}

// The presence frequency glides in the same pass as the filters it tunes, its chain beside
// theirs; each tick retunes the presence filter for its own sample on.
void runMidBand(DriveState& st, DriveChunk& c, int n) {
  DriveSvfMemory band290 = loadSvf(st.band290);
  DriveSvfMemory bandTilt = loadSvf(st.bandTilt);
  const DriveBandPassLanes lanes290 = st.lanes.band290;
  DriveBandPassLanes lanesTilt = st.lanes.bandTilt;
  float tiltHz = st.tiltHz;
  auto feed = [&](int i) {
    const DriveSaturatorFeed fed = driveMidFeed(band290, bandTilt, st.shape, lanes290, lanesTilt, c.mid[i]);
    c.mid[i] = fed.dry;
    c.saturatorIn[i] = fed.in;
  };
  int i = 0;
  for (int t = 0; t <= c.ticks; ++t) {
    const int end = t < c.ticks ? c.firstTick + t * kDriveRetuneInterval : n;  // up to the next tick
    for (; i < end; ++i) {
      glideTilt(tiltHz, c.tiltTarget[i]);
      feed(i);
    }
    if (t < c.ticks) {
      glideTilt(tiltHz, c.tiltTarget[i]);
      st.tiltHz = tiltHz;
      retuneTilt(st);
      lanesTilt = st.lanes.bandTilt;
      feed(i++);
    }
  }
  st.tiltHz = tiltHz;
  storeSvf(st.band290, band290);
  storeSvf(st.bandTilt, bandTilt);
  tanhSatRun(st.satMid, st.shape.midK, c.saturatorIn, c.midSaturated, n);
}

// The high band's saturator; then the bands blended with their saturated sides, widened and
// saturated once more.
void runOutputSaturation(DriveState& st, DriveChunk& c, int n) {
  tanhSatRun(st.satHigh, st.shape.highK, c.high, c.highSaturated, n);
  const DriveShape& sh = st.shape;
  for (int i = 0; i < n; ++i) {
    const Pair lowOut = blend(c.low[i], c.lowSaturated[i], sh.lowMix);
    const Pair midOut = blend(c.mid[i], c.midSaturated[i], sh.midMix);
    const Pair midHigh = midOut + driveHighMix(sh, c.high[i], c.highSaturated[i], c.highScale[i]);
    c.widened[i] = driveWiden(lowOut, midHigh, sh.width);
  }
  tanhSatRun(st.satOut, sh.lift, c.widened, c.outSaturated, n);
}

// Level match and DC blocker into the channels. Returns the first sample with an output that is
// not finite, or n.
int runLevelMatch(DriveState& st, DriveChunk& c, float* left, float* right, int n) {
  DriveLevelMatch match = loadLevelMatch(st);
  const DriveLevelRates rates = levelRates(st);
  const Pair outMix = load(st.shape.outMix);
  const __m128i exponentBits = _mm_set1_epi32(0x7f800000);
  __m128i nonFinite = _mm_setzero_si128();
  auto sample = [&](int i, bool tick) {
    const Pair out = c.widened[i] + (c.outSaturated[i] - c.widened[i]) * outMix;
    const __m128 y = _mm_cvtpd_ps(driveBack(match, rates, out, tick, c.rmsIn[i]).lanes);
    _mm_store_ss(left + i, y);
    _mm_store_ss(right + i, _mm_shuffle_ps(y, y, 1));
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(y), exponentBits);
    nonFinite = _mm_or_si128(nonFinite, _mm_cmpeq_epi32(exponent, exponentBits));
  };
  // i - firstTick lies above -kDriveRetuneInterval, so only ticks are multiples of it.
  for (int i = 0; i < n; ++i) sample(i, ((i - c.firstTick) & (kDriveRetuneInterval - 1)) == 0);
  storeLevelMatch(st, match);
  if (_mm_movemask_epi8(nonFinite) == 0) return n;
  int i = 0;
  while (std::isfinite(left[i]) && std::isfinite(right[i])) ++i;
  return i;
}

// Returns how many samples are done: all n, or up to one whose output was not finite, where the
// drive starts over; the samples after it get their inputs back, to run again from the start.
int driveChunk(DriveState& st, float* left, float* right, int n, float amount, float hostRate) {
  DriveChunk c;
  std::memcpy(c.inLeft, left, sizeof(float) * static_cast<size_t>(n));
  std::memcpy(c.inRight, right, sizeof(float) * static_cast<size_t>(n));
  prepareDrive(st, amount, hostRate);
  runSplit(st, c, n);
  runBalance(st.shape, c, n);
  placeTicks(st, c, n);
  runLowBand(st, c, n);
  runMidBand(st, c, n);
  runOutputSaturation(st, c, n);
  const int broken = runLevelMatch(st, c, left, right, n);
  if (broken == n) return n;
  resetDrive(st);
  silenceNonFinite(left[broken], right[broken]);
  const int done = broken + 1;
  std::memcpy(left + done, c.inLeft + done, sizeof(float) * static_cast<size_t>(n - done));
  std::memcpy(right + done, c.inRight + done, sizeof(float) * static_cast<size_t>(n - done));
  return done;
}

}  // namespace

DriveRateCoefficients driveRateCoefficients(float fs) {
  DriveRateCoefficients c;
  c.c140 = onePoleCoefficient(140.0f, fs);
  c.c3000 = onePoleCoefficient(3000.0f, fs);
  c.g290 = clampedTan(290.0f, fs);
  c.d290Inverse = 1.0f / (1.0f + 1.56f * c.g290 + c.g290 * c.g290);
  c.rmsCoef = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * fs)));
  c.dcR = 1.0f - 31.415926f / fs;
  return c;
}

DriveTiltCoefficients driveTiltCoefficients(float tiltHz, float fs) {
  const float g = clampedTan(tiltHz, fs);
  return {g, 1.0f / (1.0f + 1.3f * g + g * g)};
}

void resetDrive(DriveState& state) { state = DriveState{}; }

void driveProcess(DriveState& state, float* left, float* right, int frames, float amount, float hostRate) {
  if (!(amount > kDriveBypassAmount)) {
    if (spanHasNonFinite(left, frames) || spanHasNonFinite(right, frames))
      for (int i = 0; i < frames; ++i) silenceNonFinite(left[i], right[i]);
    return;
  }
  for (int done = 0; done < frames;) {
    done += driveChunk(state, left + done, right + done, std::min(kDriveChunkLength, frames - done), amount, hostRate);
  }
}
