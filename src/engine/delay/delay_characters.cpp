/*
 * Colours a pair of delayed samples in one of five ways and returns one pair for the feedback loop
 * and one for the output. runCharacter picks the model by type; each has its own memory, but all
 * are handed the same two DC blockers. Coefficients come from the tune functions, which work apart
 * from the samples: until they have run, the filters pass their input through and the BBD
 * envelopes stand still. Once a model is drained, idleCharacter stands in for the sample functions
 * and must move the same state that they would.
 */
#include "engine/delay/delay_characters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/delay/delay_rate.h"
#include "shared/float_bits.h"

namespace {

// The two Qs belong together: their product is 0.7071, so two low-passes in series at the same
// frequency are 3 dB down there, as a single Butterworth filter is.
constexpr double kButterworthQ1 = 0.541196;
constexpr double kButterworthQ2 = 1.306563;
constexpr double kFlatQ = 0.707;  // close to Butterworth

float follow(float env, float level, float attack, float release) {
  return env + (level - env) * (level > env ? attack : release);
}

// The 380 Hz one-pole whose output moves the tape's bias.
void followBias(TapeMemory& m, float xL, float xR, float fs) {
  // The exponential is computed only when the rate differs from the last one. At 48000 the pole is
  // about 0.951, so each step closes about 4.9% of the gap.
  if (fs != m.poleRate) {
    m.poleRate = fs;
    m.pole = static_cast<float>(std::exp(-2387.6106 / static_cast<double>(fs)));
  }
  m.lpL += (xL - m.lpL) * (1.0f - m.pole);
  m.lpR += (xR - m.lpR) * (1.0f - m.pole);
  // The state feeds itself, so one NaN or infinity would otherwise stay in it for good.
  if (!std::isfinite(m.lpL)) m.lpL = 0.0f;
  if (!std::isfinite(m.lpR)) m.lpR = 0.0f;
}

void followCompander(BbdMemory& m, float xL, float xR, const BbdTuning& t) {
  m.envL = follow(m.envL, std::fabs(xL), t.attack, t.release);
  m.envR = follow(m.envR, std::fabs(xR), t.attack, t.release);
  if (!std::isfinite(m.envL)) m.envL = 0.0f;
  if (!std::isfinite(m.envR)) m.envR = 0.0f;
}

}  // namespace

// The envelopes take in the current sample before they set its gain, so a loud tap is turned down
// at once: an envelope of 1 divides by 1.2. The low-passes come before the saturator, so harmonics
// it adds are not filtered here. Feedback and wet output are the same signal.
CharacterOutput processBbd(BbdMemory& m, const BbdTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in) {
  followCompander(m, in.xL, in.xR, t);
  const float k = 1.25f + 0.65f * in.drive;
  float y[2] = {in.xL / (1.0f + 0.2f * m.envL), in.xR / (1.0f + 0.2f * m.envR)};
  for (int c = 0; c < 2; ++c) {
    y[c] = processBiquad(t.lowPass2, m.stage2[c], processBiquad(t.lowPass1, m.stage1[c], y[c]));
    y[c] = dcBlock16(biasedSat(y[c], m.sat[c], k, 0.045f), dc[c], in.dcR);
  }
  return {y[0], y[1], y[0], y[1]};
}

CharacterOutput processTape(TapeMemory& m, const TapeTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in) {
  followBias(m, in.xL, in.xR, in.fs);
  const float biasDepth = 0.16f + 0.12f * in.drive;
  const float k = 1.18f + 0.65f * in.drive;
  const float x[2] = {in.xL, in.xR};
  const float lp[2] = {m.lpL, m.lpR};
  CharacterOutput out{};
  float* fb[2] = {&out.fbL, &out.fbR};
  float* wet[2] = {&out.wetL, &out.wetR};
  for (int c = 0; c < 2; ++c) {
    // The slow signal shifts the working point of the curve around a resting bias of 0.045. With
    // drive 0.12 the depth is 0.1744, so lp = 0.5 gives about 0.132, and the upper limit is
    // reached near lp = 1.35.
    const float bias = std::clamp(biasDepth * lp[c] + 0.045f, -0.28f, 0.28f);
    const float y = dcBlock16(biasedSat(x[c], m.sat[c], k, bias), dc[c], in.dcR);
    // Only the repeats darken through the tone filter; only what is heard gets the head bump.
    *fb[c] = processBiquad(t.lowCut, m.lowCutMemory[c], processBiquad(t.toneLowPass, m.toneMemory[c], y));
    *wet[c] = processBiquad(t.headBump, m.headBumpMemory[c], y);
  }
  return out;
}

// Each channel mixes its own tap with the other channel's line at 0.618 of that channel's delay
// and its own line at 0.382. For a delay of 24000 samples these lie 14832 and 9168 behind the
// write index. The sum runs through two allpasses, the low-pass, the saturator and the DC blocker;
// only the wet output also gets the peak filter.
CharacterOutput processOilCan(OilCanMemory& m, const OilCanTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in) {
  const DelayLines& lines = *in.lines;
  // Extra taps at golden-ratio fractions smear each repeat like the can's several heads.
  const float rightLate = readLine(lines.right, lines.writeIndex, 0.618 * in.rightDelay);
  const float leftLate = readLine(lines.left, lines.writeIndex, 0.618 * in.leftDelay);
  const float leftEarly = readLine(lines.left, lines.writeIndex, 0.382 * in.leftDelay);
  const float rightEarly = readLine(lines.right, lines.writeIndex, 0.382 * in.rightDelay);
  DiffuserPairs& d = m.diffusers;
  float mL = allpass(d.a, 0.82f * in.xL + 0.46f * rightLate + 0.28f * leftEarly, 0.42f);
  mL = processBiquad(t.lowPass, m.lowPassMemory[0], allpass(d.b, mL, 0.38f));
  float mR = allpass(d.e, 0.82f * in.xR + 0.46f * leftLate + 0.28f * rightEarly, 0.42f);
  mR = processBiquad(t.lowPass, m.lowPassMemory[1], allpass(d.f, mR, 0.38f));
  // Two sine cycles fit in one LFO cycle, so the wrap from 1 to 0 makes no jump. The channels move
  // in opposition: at phase 0.125 the left gain is 1.00 and the right 0.88.
  const float wobble = static_cast<float>(0.06 * std::sin(2.0 * std::numbers::pi * 2.0 * in.lfoPhase));
  const float k = 1.2f + 0.6f * in.drive;
  const float yL = dcBlock16(biasedSat((0.94f + wobble) * mL, m.sat[0], k, 0.04f), dc[0], in.dcR);
  const float yR = dcBlock16(biasedSat((0.94f - wobble) * mR, m.sat[1], k, 0.04f), dc[1], in.dcR);
  return {yL, yR, processBiquad(t.peak, m.peakMemory[0], yL), processBiquad(t.peak, m.peakMemory[1], yR)};
}

// Tone 0.5 gives 0.189 and tone 1 gives 0.459; from about 0.168 downwards the result is 0. The
// negated comparison also turns a NaN tone into 0.
float digitalDiffuserGain(float tone) {
  const float h = (tone - 0.15f) * 0.54f;
  if (!(h >= 0.0f)) return 0.0f;
  const float g = std::min(h, 0.46f);
  return g > 0.01f ? g : 0.0f;
}

CharacterOutput processDigital(DigitalMemory& m, DcBlock16 (&dc)[2], const CharacterInput& in) {
  float xL = in.xL, xR = in.xR;
  const float g = digitalDiffuserGain(in.tone);
  // At zero gain the diffusers are skipped altogether and their state stands still, which is why
  // idleCharacter makes the same test before moving them.
  if (g > 0.0f) {
    DiffuserPairs& d = m.diffusers;
    xL = allpass(d.b, allpass(d.a, xL, g), 0.88f * g);
    xR = allpass(d.f, allpass(d.e, xR, g), 0.88f * g);
  }
  // Dividing by k after the tanh cancels its gain for quiet signals, so more drive bends the peaks
  // without lifting the level.
  const float k = saturatorDrive(0.8f + 0.55f * in.drive);
  const float yL = dcBlock16(adaaTanhStep(xL, m.tanhMemory[0], k) / k, dc[0], in.dcR);
  const float yR = dcBlock16(adaaTanhStep(xR, m.tanhMemory[1], k) / k, dc[1], in.dcR);
  return {yL, yR, yL, yR};
}

// A type outside the enum runs as BBD; idleCharacter has the same default, and the two must agree.
CharacterOutput runCharacter(DelayCharacters& characters, int type, const CharacterInput& in) {
  CharacterMemory& m = characters.memory;
  const CharacterTuning& t = characters.tuning;
  switch (type) {
    case kDelayTape:
      return processTape(m.tape, t.tape, m.outputDc, in);
    case kDelayOilCan:
      return processOilCan(m.oilCan, t.oilCan, m.outputDc, in);
    case kDelayDigital:
      return processDigital(m.digital, m.outputDc, in);
    case kDelayShimmer:
      return processShimmer(m.shimmer, t.shimmer, m.outputDc, in);
    default:
      return processBbd(m.bbd, t.bbd, m.outputDc, in);
  }
}

void tuneCharactersForRate(CharacterTuning& tuning, float rate) {
  const double fs = workingRate(rate);
  tuning.bbd.attack = onePoleCoefficient(0.012, fs);
  tuning.bbd.release = onePoleCoefficient(0.095, fs);
  tuning.tape.headBump = peaking(70.0, 3.2, 1.05, rate);
  tuning.tape.lowCut = highPass(42.0, kFlatQ, rate);
  tuning.shimmer.highPass = highPass(260.0, kFlatQ, rate);
  tuning.shimmer.lowPass = lowPass(10500.0, kFlatQ, rate);
  buildOctaveWindow(tuning.shimmer);
}

// These filters depend on the rate as well, so a change of either value calls for a new run. Over
// tone 0..1 the tape low-pass goes from 4200 to 13500 Hz, the oil can's from 2400 to 7000 Hz and
// its peak from 520 to 820 Hz.
void tuneCharactersForTone(CharacterTuning& tuning, float tone, float rate) {
  const double t = tone;
  tuning.tape.toneLowPass = lowPass(9300.0 * t + 4200.0, kFlatQ, rate);
  tuning.oilCan.peak = peaking(300.0 * t + 520.0, 3.6, 1.45, rate);
  tuning.oilCan.lowPass = lowPass(4600.0 * t + 2400.0, kFlatQ, rate);
}

float bbdAntiAliasHz(float delayMs, float tone) {
  // Longer delays darken, as a longer bucket chain clocked slower must filter lower.
  const double t = std::clamp(static_cast<double>(delayMs), 10.0, 2500.0);
  // A delay of 450 ms gives u = 1, so tone 0.5 yields 2500 * 1.025 = 2562.5 Hz. Beyond 1575 ms u
  // stays at 3.5, and the frequency stops falling at about 1239 Hz for that tone.
  const double u = std::clamp(t / 450.0, 0.08, 3.5);
  const double fc = 2500.0 / std::pow(u, 0.58) * (1.15 * static_cast<double>(tone) + 0.45);
  return static_cast<float>(std::clamp(fc, 700.0, 10500.0));
}

void tuneBbdAntiAlias(BbdTuning& bbd, float delayMs, float tone, float rate, bool rateChanged) {
  const float fc = bbdAntiAliasHz(delayMs, tone);
  // The comparison is with the frequency last built, not the last one asked for, so small drifts
  // add up until they pass the tolerance. The initial -1 makes the first call build, as fc is at
  // least 700.
  if (!rateChanged && std::fabs(fc - bbd.tunedHz) <= 12.0f) return;
  bbd.tunedHz = fc;
  bbd.lowPass1 = lowPass(fc, kButterworthQ1, rate);
  bbd.lowPass2 = lowPass(fc, kButterworthQ2, rate);
}

// Filters, saturators and DC blockers are left alone, since in a drained model they hold and
// return zeros.
void idleCharacter(DelayCharacters& characters, int type, float tone, float fs, int samples) {
  CharacterMemory& m = characters.memory;
  switch (type) {
    case kDelayTape:
      // The one-pole decays toward 0; once a step changes nothing, no later one does.
      for (int i = 0; i < samples; ++i) {
        const float lpL = m.tape.lpL, lpR = m.tape.lpR;
        followBias(m.tape, 0.0f, 0.0f, fs);
        if (sameBits(m.tape.lpL, lpL) && sameBits(m.tape.lpR, lpR)) break;
      }
      return;
    case kDelayOilCan:
      idleDiffuserPairs(m.oilCan.diffusers, samples);
      return;
    case kDelayDigital:
      if (digitalDiffuserGain(tone) > 0.0f) idleDiffuserPairs(m.digital.diffusers, samples);
      return;
    case kDelayShimmer:
      idleShimmer(m.shimmer, samples);
      return;
    default:
      // With zero input the release coefficient alone shrinks the envelopes. The loop may stop
      // early only when both are unchanged to the bit, because every later step would then repeat
      // the same sum.
      for (int i = 0; i < samples; ++i) {
        const float envL = m.bbd.envL, envR = m.bbd.envR;
        followCompander(m.bbd, 0.0f, 0.0f, characters.tuning.bbd);
        if (sameBits(m.bbd.envL, envL) && sameBits(m.bbd.envR, envR)) break;
      }
      return;
  }
}
