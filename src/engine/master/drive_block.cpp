// The drive over a block, stage by stage. One sample's path through the drive is a long chain of
// dependent operations while the memories that join one sample to the next are short; run sample
// by sample, the core's reorder window holds little more than one sample and waits on the chain.
// Run one stage over a chunk of samples before the next stage, and the samples of a chunk overlap.
#include <algorithm>
#include <cstring>

#include "engine/master/double_pair.h"
#include "engine/master/drive.h"
#include "engine/master/drive_saturator_block.h"
#include "engine/master/drive_stages.h"

namespace {

// Small enough that a chunk's intermediate values stay in the first-level cache.
constexpr int kDriveChunkLength = kSaturatorRunMax;

// Each sample's values between the stages.
struct DriveChunk {
  float inLeft[kDriveChunkLength];  // the inputs as given, for the exact fallback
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
    followDriveEnvelopes(env, rmsIn, rates, DriveBands{c.low[i], c.mid[i], c.high[i]}, c.in[i]);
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
    __m128 low = c.env[4 * q], mid = c.env[4 * q + 1], high = c.env[4 * q + 2], highAgain = c.env[4 * q + 3];
    _MM_TRANSPOSE4_PS(low, mid, high, highAgain);
    const DriveBalance<FloatQuad> balance = driveBalance<FloatQuad>(low, mid, high);
    _mm_store_ps(c.tiltTarget + 4 * q, balance.tiltTarget);
    const __m128 share = balance.lowShare;
    _mm_store_pd(c.kLow + 4 * q, lowSaturatorK(sh, Pair(_mm_cvtps_pd(share))));
    _mm_store_pd(c.kLow + 4 * q + 2, lowSaturatorK(sh, Pair(_mm_cvtps_pd(_mm_movehl_ps(share, share)))));
    _mm_store_pd(c.highScale + 4 * q, highBandScale(sh, Pair(_mm_cvtps_pd(high))));
    _mm_store_pd(c.highScale + 4 * q + 2, highBandScale(sh, Pair(_mm_cvtps_pd(_mm_movehl_ps(high, high)))));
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

// Level match and DC blocker into the channels. False when an output is not finite:
// driveProcessSample would have reset the drive there.
bool runLevelMatch(DriveState& st, DriveChunk& c, float* left, float* right, int n) {
  DriveLevelMatch match = loadLevelMatch(st);
  const DriveLevelRates rates = levelRates(st);
  const Pair outMix = load(st.shape.outMix);
  const __m128i exponentBits = _mm_set1_epi32(0x7f800000);
  __m128i nonFinite = _mm_setzero_si128();
  auto sample = [&](int i, bool tick) {
    const Pair out = c.widened[i] + (c.outSaturated[i] - c.widened[i]) * outMix;
    const __m128 y = _mm_cvtpd_ps(driveBack(match, rates, out, tick, c.rmsIn[i]));
    _mm_store_ss(left + i, y);
    _mm_store_ss(right + i, _mm_shuffle_ps(y, y, 1));
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(y), exponentBits);
    nonFinite = _mm_or_si128(nonFinite, _mm_cmpeq_epi32(exponent, exponentBits));
  };
  // i - firstTick lies above -kDriveRetuneInterval, so only ticks are multiples of it.
  for (int i = 0; i < n; ++i) sample(i, ((i - c.firstTick) & (kDriveRetuneInterval - 1)) == 0);
  storeLevelMatch(st, match);
  return _mm_movemask_epi8(nonFinite) == 0;
}

void driveChunk(DriveState& st, float* left, float* right, int n, float amount, float hostRate) {
  const DriveState start = st;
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
  if (runLevelMatch(st, c, left, right, n)) return;
  // A non-finite output resets the drive mid-stream: rare, so the chunk is redone sample by sample.
  st = start;
  for (int i = 0; i < n; ++i) {
    left[i] = c.inLeft[i];
    right[i] = c.inRight[i];
    driveProcessSample(st, left[i], right[i], amount, hostRate);
  }
}

}  // namespace

void driveProcess(DriveState& state, float* left, float* right, int frames, float amount, float hostRate) {
  if (!(amount > kDriveBypassAmount)) {
    for (int i = 0; i < frames; ++i) silenceNonFinite(left[i], right[i]);
    return;
  }
  for (int done = 0; done < frames; done += kDriveChunkLength) {
    driveChunk(state, left + done, right + done, std::min(kDriveChunkLength, frames - done), amount, hostRate);
  }
}
