#include "engine/delay/delay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/delay/delay_rate.h"
#include "shared/float_bits.h"
#include "shared/sample_spans.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kNoteBeats[kDelayNoteCount] = {0.125, 0.25, 0.5, 0.75, 1.0, 2.0, 4.0};
constexpr float kReadMin = 12.0f;
constexpr float kReadMax = 131056.0f;
constexpr float kLineLimit = 2.0f;
constexpr int kLimitProbeCount = 24;
constexpr float kMaxFeedbackLimit = 8.0f;

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

// A control read once per sample; the editor writes it from another thread.
float unitControl(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

double wrapPhase(double phase) { return phase >= 1.0 ? phase - std::floor(phase) : phase; }

// `samples` steps of phase += step, each followed by `wrap`, which leaves a phase below `end`
// alone. The steps that cannot reach `end` run without it: each sum rounds by far less than a
// step, so two steps of room are plenty, and every addition still rounds as it would one by one.
template <typename Wrap>
double stepPhase(double phase, double step, int samples, double end, Wrap wrap) {
  if (samples == 1) return wrap(phase + step);  // the sounding delay's step: no division
  while (samples > 0) {
    const double room = (end - phase) / step - 2.0;  // false for NaN: then step by step
    const int clear = room >= samples ? samples : room > 0.0 ? static_cast<int>(room) : 0;
    if (clear == 0) {
      phase = wrap(phase + step);
      --samples;
      continue;
    }
#pragma GCC unroll 4
    for (int i = 0; i < clear; ++i) phase += step;
    samples -= clear;
  }
  return phase;
}

bool sameBand(const DelayEqBand& a, const DelayEqBand& b) {
  return a.shape == b.shape && a.freq == b.freq && a.gainDb == b.gainDb && a.q == b.q;
}

FloatBiquad eqBandFilter(const DelayEqBand& band, float fs) {
  switch (band.shape) {
    case kDelayEqLowShelf:
      return lowShelf(band.freq, band.gainDb, fs);
    case kDelayEqHighShelf:
      return highShelf(band.freq, band.gainDb, fs);
    default:
      return peaking(band.freq, band.gainDb, band.q, fs);
  }
}

// The loop gain must stay below 1 at the EQ's loudest frequency, 30 Hz .. 18 kHz.
float feedbackLimitOf(const DelayEqState& eq, float fs) {
  double peak = 1.0;
  for (int i = 0; i < kLimitProbeCount; ++i) {
    const double f = std::exp(3.40119738166 + 6.396929655220001 * i / 23.0);
    if (f >= 0.46 * fs) break;
    double product = 1.0;
    for (int b = 0; b < kDelayEqBandCount; ++b) {
      if (eq.active[b]) product *= biquadPowerResponse(eq.filter[b], f, fs);
    }
    peak = std::max(peak, product);
  }
  return std::clamp(static_cast<float>(std::sqrt(peak)), 1.0f, kMaxFeedbackLimit);
}

// The bands are fixed settings, so the filters and the limit are rebuilt only when a band or the rate changes.
void tuneInternalEq(SendDelay& delay, float fs) {
  DelayEqState& eq = delay.eq;
  bool changed = eq.tunedRate != fs;
  for (int b = 0; b < kDelayEqBandCount; ++b) changed = changed || !sameBand(eq.tunedBands[b], delay.delayEq[b]);
  if (!changed) return;
  eq.tunedRate = fs;
  for (int b = 0; b < kDelayEqBandCount; ++b) {
    const DelayEqBand& band = delay.delayEq[b];
    eq.tunedBands[b] = band;
    eq.active[b] = std::fabs(band.gainDb) >= 0.01f;
    if (eq.active[b]) eq.filter[b] = eqBandFilter(band, fs);
  }
  delay.feedbackLimit = feedbackLimitOf(eq, fs);
}

bool tuneForRate(SendDelay& delay, float fs) {
  DelayRateCoefficients& c = delay.rate;
  if (!(std::fabs(fs - c.tunedRate) > 1.0f)) return false;
  c.tunedRate = fs;
  c.dcR = dcBlock16Coefficient(fs);
  c.meanSquareCoef = onePoleCoefficient(0.003, fs);
  c.duckAttack = onePoleCoefficient(0.008, fs);
  c.duckRelease = onePoleCoefficient(0.18, fs);
  tuneCharactersForRate(delay.characters.tuning, fs);
  return true;
}

void smoothDelayTime(SendDelay& delay, float target, float fs, int type) {
  if (!delay.smoothingStarted) {
    delay.smoothingStarted = true;
    delay.smoothedDelay = target;
  } else {
    if (fs != delay.smoothingRate) {
      delay.smoothingRate = fs;
      const double period = 1.0 / static_cast<double>(fs);
      delay.smoothingCoef[0] = static_cast<float>(1.0 - std::exp(-period / 0.028));
      delay.smoothingCoef[1] = static_cast<float>(1.0 - std::exp(-period / 0.008));
    }
    // The digital and shimmer models glide faster: their repeats bend less when the time changes.
    const float coef = delay.smoothingCoef[type >= kDelayDigital ? 1 : 0];
    delay.smoothedDelay += coef * (target - delay.smoothedDelay);
  }
  delay.delayMs = delay.smoothedDelay * 1000.0f / fs;
}

float duckGainFor(SendDelay& delay, float sendL, float sendR, float duckAmount) {
  const DelayRateCoefficients& c = delay.rate;
  float ms =
      delay.inputMeanSquare + ((sendL * sendL + sendR * sendR) * 0.5f - delay.inputMeanSquare) * c.meanSquareCoef;
  if (ms < 1e-16f) ms = 0.0f;
  delay.inputMeanSquare = ms;
  const float level = 0.3f * std::max(std::fabs(sendL), std::fabs(sendR)) + 0.7f * std::sqrt(ms);
  float env = delay.duckEnv + (level - delay.duckEnv) * (level > delay.duckEnv ? c.duckAttack : c.duckRelease);
  if (env < 1e-12f || !std::isfinite(env)) env = 0.0f;
  delay.duckEnv = env;
  const float depth = duckAmount * std::clamp((env - 0.015f) * 3.2f, 0.0f, 1.0f);
  return depth > 0.0f ? static_cast<float>(std::pow(10.0, -26.0 * depth / 20.0)) : 1.0f;
}

struct ReadPositions {
  double left, right;
};

// Rates of the main LFO and of each type's further phases (0: unused).
constexpr double kLfoHz[kDelayTypeCount][3] = {
    {0.55, 1.73, 0.0}, {0.38, 6.2, 6.47}, {1.15, 0.0, 0.0}, {0.42, 0.59, 0.0}, {0.31, 0.0, 0.0}};

struct LfoPhases {
  double main, first, second;
};

// Returns this sample's phases and moves the type's LFOs on by `samples` samples, one step each.
LfoPhases advanceLfos(SendDelay& delay, int type, float fs, int samples = 1) {
  double* extra = delay.typePhase[type];
  const LfoPhases now{delay.lfoPhase, extra[0], extra[1]};
  const double step[3] = {kLfoHz[type][0] / fs, kLfoHz[type][1] / fs, kLfoHz[type][2] / fs};
  delay.lfoPhase = stepPhase(delay.lfoPhase, step[0], samples, 1.0, wrapPhase);
  if (kLfoHz[type][1] > 0.0) extra[0] = stepPhase(extra[0], step[1], samples, 1.0, wrapPhase);
  if (kLfoHz[type][2] > 0.0) extra[1] = stepPhase(extra[1], step[2], samples, 1.0, wrapPhase);
  return now;
}

// The modulated read positions of each type, in samples behind the write index.
ReadPositions modulatedReads(double d, int type, const LfoPhases& phase, float tone, float drive, float width,
                             float fs) {
  const double v = phase.main;
  switch (type) {
    case kDelayTape: {
      const double e = (0.00032 * drive + 0.00058) * fs;
      const double f = (0.00008 * drive + 0.0001) * fs;
      const double v2 = v + 0.16;
      return {
          d + e * (0.22 * std::sin(2.0 * kTwoPi * v + 0.4) + std::sin(kTwoPi * v)) + f * std::sin(kTwoPi * phase.first),
          d + e * (0.22 * std::sin(2.0 * kTwoPi * v2 + 0.4) + std::sin(kTwoPi * v2)) +
              f * std::sin(kTwoPi * phase.second) + 0.00045 * fs};
    }
    case kDelayOilCan: {
      const double w = ((1.0 - tone) * 0.0005 + 0.0011) * fs;
      const double v2 = v + 0.22;
      return {d + w * (0.35 * std::sin(2.0 * kTwoPi * v + 0.7) + std::sin(kTwoPi * v)),
              d + w * (0.35 * std::sin(2.0 * kTwoPi * v2 + 0.7) + std::sin(kTwoPi * v2))};
    }
    case kDelayDigital: {
      const double b = (0.82 * tone + 0.18) * std::clamp(static_cast<double>(width), 0.2, 1.5) * 0.00038 * fs;
      return {d + b * std::sin(kTwoPi * v), d + b * std::cos(kTwoPi * phase.first)};
    }
    case kDelayShimmer: {
      const double a = 0.00045 * fs;
      return {d + a * std::sin(kTwoPi * v), d + a * std::cos(kTwoPi * v)};
    }
    default: {
      const double w = phase.first;
      const double a = ((1.0 - 0.45 * tone) * 0.00055 + 0.00045) * fs;
      return {d + a * (0.78 * std::sin(kTwoPi * v) + 0.22 * std::sin(kTwoPi * w)),
              d + a * (0.78 * std::cos(kTwoPi * v) + 0.22 * std::cos(kTwoPi * w))};
    }
  }
}

// A read position that cannot leave the line, whatever the controls hold.
double readDistance(double d) {
  return std::isfinite(d) ? std::clamp(d, static_cast<double>(kReadMin), static_cast<double>(kReadMax))
                          : static_cast<double>(kReadMin);
}

void updateMixGains(SendDelay& delay, float m) {
  if (m == delay.mixFor) return;
  delay.mixFor = m;
  const double angle = m * std::numbers::pi / 2.0;
  delay.dryMix = static_cast<float>(std::cos(angle));
  // The lift at low mix settings keeps a little wet audible where equal power would bury it.
  delay.wetMix = static_cast<float>(std::sin(angle) * (1.0 + 0.38 * (1.0 - m)));
}

// Mid/side width; above 1 the side is lifted less than the mid is cut, normalised to constant power.
void applyWidth(float& l, float& r, float width) {
  const float w = std::isfinite(width) ? std::clamp(width, 0.0f, 1.5f) : 0.0f;
  float sideGain = w, midGain = 1.0f, norm = 1.0f;
  if (w > 1.0f) {
    sideGain = 1.0f + 0.36f * (w - 1.0f);
    midGain = 1.0f - 0.16f * (w - 1.0f);
    norm = 1.0f / std::sqrt((sideGain * sideGain + midGain * midGain) * 0.5f);
  }
  const float mid = (l + r) * 0.5f * midGain * norm;
  const float side = (l - r) * 0.5f * sideGain * norm;
  l = mid + side;
  r = mid - side;
}

float cachedTarget(DelayTargetCache& cache, int note, double tempo, float hostRate) {
  if (note != cache.note || tempo != cache.tempo || hostRate != cache.rate) {
    cache.note = note;
    cache.tempo = tempo;
    cache.rate = hostRate;
    cache.samples = delayTargetSamples(note, tempo, hostRate);
  }
  return cache.samples;
}

}  // namespace

float delayTargetSamples(int delayNote, double tempo, float hostRate) {
  const double beats = kNoteBeats[std::clamp(delayNote, 0, kDelayNoteCount - 1)];
  const double t = tempo >= 20.0 && tempo <= 350.0 ? tempo : 120.0;
  const double target = 60.0 / t * beats * static_cast<double>(workingRate(hostRate));
  return static_cast<float>(
      std::clamp(target, static_cast<double>(kDelayMinSamples), static_cast<double>(kDelayMaxSamples)));
}

void delayRefresh(SendDelay& delay, float hostRate) {
  const float fs = workingRate(hostRate);
  tuneInternalEq(delay, fs);
  const bool rateChanged = tuneForRate(delay, fs);
  const float tone = unitControl(delay.tone);
  tuneBbdAntiAlias(delay.characters.tuning.bbd, delay.delayMs, tone, fs, rateChanged);
  if (rateChanged || std::fabs(tone - delay.tunedTone) > 0.004f) {
    delay.tunedTone = tone;
    tuneCharactersForTone(delay.characters.tuning, tone, fs);
    delay.outputShelf = highShelf(3200.0, (tone - 0.5) * 8.0, fs);
  }
}

void delayReset(SendDelay& delay, float hostRate) { delayRefresh(delay, hostRate); }

void delayClear(SendDelay& delay) {
  for (float& v : delay.lines.left) v = 0.0f;
  for (float& v : delay.lines.right) v = 0.0f;
  delay.lines.writeIndex = 0;
  delay.smoothedDelay = 0.0f;
  delay.smoothingStarted = false;
  delay.lfoPhase = 0.0;
  for (auto& phases : delay.typePhase) phases[0] = phases[1] = 0.0;
  delay.inputMeanSquare = 0.0f;
  delay.duckEnv = 0.0f;
  delay.duckGain = 1.0f;
  for (int c = 0; c < 2; ++c) {
    clearBiasedSat(delay.inputSat[c]);
    delay.inputDc[c] = DcBlock16{};
    delay.feedbackTanh[c] = AdaaTanh{};
    delay.feedbackDc[c] = DcBlock16{};
    delay.outputShelfMemory[c] = BiquadMemory{};
    delay.outputTanh[c] = AdaaTanh{};
    for (auto& band : delay.eq.memory) band[c] = BiquadMemory{};
  }
  delay.refreshCountdown = 0;
  delay.indicatorPhase = 0.0;
  delay.pingPongIndicator = 0.0f;
  // Rebuilt in place: a 50 KB temporary has no business on a host thread's stack.
  std::construct_at(&delay.characters.memory);
  // Fresh saturators are not yet at rest, so the quiet count starts over.
  delay.quiet = DelayQuiet{};
}

namespace {

// Type, tone and drive decide which states are in the signal path; a change may wake frozen ones.
bool samePath(const DelayQuiet& quiet, int type, float tone, float drive) {
  return quiet.type == type && quiet.tone == tone && quiet.drive == drive;
}

// `samples` samples at the same delay time; `refresh`: the last of them refreshes.
void advanceIndicator(SendDelay& delay, bool refresh, bool pingPong, int samples = 1) {
  const double step = 1.0 / std::max(static_cast<double>(delay.smoothedDelay), 100.0);
  delay.indicatorPhase =
      stepPhase(delay.indicatorPhase, step, samples, 2.0, [](double phase) { return phase >= 2.0 ? phase - 2.0 : phase; });
  // The editor looks every 16 ms; a cosine per sample would buy it nothing.
  if (refresh) delay.pingPongIndicator = pingPong ? static_cast<float>(std::cos(std::numbers::pi * delay.indicatorPhase)) : 0.0f;
}

struct LinePair {
  float left, right;
};

// Input drive, modulated reads, character, feedback EQ and loop saturation; writes the lines.
// Returns the wet pair before output shaping and what was written.
CharacterOutput runLoop(SendDelay& delay, float sendL, float sendR, int type, float tone, float drive, float fs,
                        float& written) {
  const float dcR = delay.rate.dcR;
  const bool pingPong = delay.pingPong;
  float in[2] = {sendL, sendR};
  if (drive > 0.005f) {
    const float k = 1.0f + 1.15f * drive, bias = 0.06f * drive;
    for (int c = 0; c < 2; ++c) in[c] = dcBlock16(biasedSat(in[c], delay.inputSat[c], k, bias), delay.inputDc[c], dcR);
  }

  DelayLines& lines = delay.lines;
  const LfoPhases phase = advanceLfos(delay, type, fs);
  const ReadPositions reads =
      modulatedReads(delay.smoothedDelay, type, phase, tone, drive, finiteOrZero(delay.delayWidth), fs);
  const double dL = readDistance(reads.left);
  const double dR = readDistance(reads.right);
  const CharacterInput tap{readLine(lines.left, lines.writeIndex, dL),
                           readLine(lines.right, lines.writeIndex, dR),
                           dL,
                           dR,
                           phase.main,
                           tone,
                           drive,
                           fs,
                           dcR,
                           &lines};
  const CharacterOutput character = runCharacter(delay.characters, type, tap);

  float fb[2] = {character.fbL, character.fbR};
  for (int b = 0; b < kDelayEqBandCount; ++b) {
    if (!delay.eq.active[b]) continue;
    for (int c = 0; c < 2; ++c) fb[c] = processBiquad(delay.eq.filter[b], delay.eq.memory[b][c], fb[c]);
  }
  const float j = std::clamp(unitControl(delay.feedback), 0.0f, 0.94f / delay.feedbackLimit);
  const float loopK = saturatorDrive(1.05f + 0.65f * drive);
  float back[2] = {(pingPong ? fb[1] : fb[0]) * j, (pingPong ? fb[0] : fb[1]) * j};
  for (int c = 0; c < 2; ++c) {
    back[c] = dcBlock16(adaaTanhStep(back[c], delay.feedbackTanh[c], loopK) / loopK, delay.feedbackDc[c], dcR);
  }
  // Ping-pong feeds the right line first, so a left send answers from the right.
  const float writeL = std::clamp(finiteOrZero((pingPong ? 0.64f * in[1] : in[0]) + back[0]), -kLineLimit, kLineLimit);
  const float writeR =
      std::clamp(finiteOrZero((pingPong ? in[0] + 0.14f * in[1] : in[1]) + back[1]), -kLineLimit, kLineLimit);
  lines.left[lines.writeIndex] = writeL;
  lines.right[lines.writeIndex] = writeR;
  lines.writeIndex = (lines.writeIndex + 1) & kDelayLineMask;
  written = std::fabs(writeL) + std::fabs(writeR);
  delay.loopGain = j;
  return character;
}

// Tone shelf, output saturation, ducking, width.
LinePair shapeWet(SendDelay& delay, const CharacterOutput& character, float tone) {
  float wet[2] = {character.wetL, character.wetR};
  const bool shelved = std::fabs(tone - 0.5f) > 0.01f;
  const float j = delay.loopGain;
  const float level = delay.duckGain / std::sqrt(1.0f + 0.18f * j * j);
  for (int c = 0; c < 2; ++c) {
    if (shelved) wet[c] = processBiquad(delay.outputShelf, delay.outputShelfMemory[c], wet[c]);
    wet[c] = adaaTanhStep(wet[c], delay.outputTanh[c], 0.55f) / 0.55f * level;
  }
  applyWidth(wet[0], wet[1], delay.delayWidth);
  return {wet[0], wet[1]};
}


// After a full line length of quiet samples on one signal path everything in that path is 0.
bool drained(const DelayQuiet& quiet, int type, float tone, float drive) {
  return samePath(quiet, type, tone, drive) && quiet.samples >= kDelayLineLength;
}

// `frames` samples of a drained delay with a silent send. Every line slot and every state in
// the path is exactly 0, so the full pass would output 0 and change nothing but the glides, the
// phases, the decaying envelopes and the indexes; these move on here as it would move them, and
// each stops being stepped once a step leaves it as it was.
void idle(SendDelay& delay, int frames, float hostRate, double tempo, int type, float tone) {
  const float fs = workingRate(hostRate);
  const float target = cachedTarget(delay.target, delay.delayNote, tempo, hostRate);
  const float duckAmount = unitControl(delay.duckAmount);
  bool gliding = true, ducking = true;
  for (int i = 0; i < frames;) {
    if (!gliding && !ducking && delay.refreshCountdown > 1) {
      // Only the phases move until the sample that refreshes.
      const int run = std::min(frames - i, delay.refreshCountdown - 1);
      advanceLfos(delay, type, fs, run);
      advanceIndicator(delay, false, delay.pingPong, run);
      delay.refreshCountdown -= run;
      i += run;
      continue;
    }
    if (gliding) {
      const float before = delay.smoothedDelay;
      smoothDelayTime(delay, target, fs, type);
      gliding = !sameBits(delay.smoothedDelay, before);
    }
    const bool refresh = --delay.refreshCountdown <= 0;
    if (refresh) {
      delay.refreshCountdown = kDelayRefreshInterval;
      delayRefresh(delay, hostRate);
    }
    if (ducking) {
      const float meanSquare = delay.inputMeanSquare, envelope = delay.duckEnv;
      delay.duckGain = duckGainFor(delay, 0.0f, 0.0f, duckAmount);
      ducking = !sameBits(delay.inputMeanSquare, meanSquare) || !sameBits(delay.duckEnv, envelope);
    }
    advanceLfos(delay, type, fs);
    advanceIndicator(delay, refresh, delay.pingPong);
    ++i;
  }
  idleCharacter(delay.characters, type, tone, fs, frames);
  delay.lines.writeIndex = (delay.lines.writeIndex + frames) & kDelayLineMask;
}

}  // namespace

void delayProcess(SendDelay& delay, float inL, float inR, float hostRate, double tempo, float& outL, float& outR) {
  const float sendL = finiteOrZero(inL), sendR = finiteOrZero(inR);
  const float fs = workingRate(hostRate);
  const int type = std::clamp(delay.delayType.load(), 0, kDelayTypeCount - 1);
  const float tone = unitControl(delay.tone);
  const float drive = finiteOrZero(delay.delayDrive);
  if (sendL == 0.0f && sendR == 0.0f && drained(delay.quiet, type, tone, drive)) {
    idle(delay, 1, hostRate, tempo, type, tone);
    outL = outR = 0.0f;
    return;
  }

  smoothDelayTime(delay, cachedTarget(delay.target, delay.delayNote, tempo, hostRate), fs, type);
  const bool refresh = --delay.refreshCountdown <= 0;
  if (refresh) {
    delay.refreshCountdown = kDelayRefreshInterval;
    delayRefresh(delay, hostRate);
  }
  delay.duckGain = duckGainFor(delay, sendL, sendR, unitControl(delay.duckAmount));

  DelayQuiet& quiet = delay.quiet;
  if (!samePath(quiet, type, tone, drive)) {
    quiet = DelayQuiet{type, tone, drive, 0};
  }
  float written = 0.0f;
  const CharacterOutput character = runLoop(delay, sendL, sendR, type, tone, drive, fs, written);
  const LinePair wet = shapeWet(delay, character, tone);
  if (sendL == 0.0f && sendR == 0.0f && written == 0.0f && wet.left == 0.0f && wet.right == 0.0f) {
    if (quiet.samples < kDelayLineLength) ++quiet.samples;
  } else {
    quiet.samples = 0;
  }

  updateMixGains(delay, unitControl(delay.delayReturn));
  const float outputLevel = finiteOrZero(delay.delayLevel);
  outL = (wet.left * delay.wetMix + sendL * delay.dryMix) * outputLevel;
  outR = (wet.right * delay.wetMix + sendR * delay.dryMix) * outputLevel;
  advanceIndicator(delay, refresh, delay.pingPong);
}

bool delaySpan(SendDelay& delay, const float* sendL, const float* sendR, int frames, float hostRate, double tempo,
               float* outL, float* outR) {
  const int type = std::clamp(delay.delayType.load(), 0, kDelayTypeCount - 1);
  const float tone = unitControl(delay.tone);
  // delayProcess hears a non-finite send as 0.
  if (drained(delay.quiet, type, tone, finiteOrZero(delay.delayDrive)) && spanIsSilent(sendL, frames) &&
      spanIsSilent(sendR, frames)) {
    idle(delay, frames, hostRate, tempo, type, tone);
    return false;
  }
  for (int i = 0; i < frames; ++i) delayProcess(delay, sendL[i], sendR[i], hostRate, tempo, outL[i], outR[i]);
  return true;
}
