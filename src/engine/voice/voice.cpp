/*
 * Starts, renders one sample at a time and resets the single voice of a pad. A strike enters
 * through triggerVoice, which either starts the voice at once or parks the strike in the channel.
 * renderVoice counts a parked strike down and starts it itself, then steps the sounding voice by
 * one sample and adds the result to the caller's sums. startVoice turns the strike and the pad's
 * parameters into the playing state, so it must run before there is anything to render.
 */
#include "engine/voice/voice.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/eq/eq_process.h"
#include "shared/limit.h"
#include "shared/stereo_pair.h"
#include "engine/voice/voice_steps.h"
#include "shared/sample_rate.h"

namespace {

constexpr double kMinPlayRate = 0.01;
constexpr double kLongestDelay = std::numeric_limits<int>::max();
// The largest values the counters hold. Converting a larger double to an integer is undefined, so
// times are limited to these before the cast.
constexpr double kLongestCount = std::numeric_limits<std::uint32_t>::max();

// At 48000 Hz, 5 ms is 240 samples and the coefficient about 0.0042 per sample.
float smoothCoefficient(double fs) { return static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * fs))); }

std::uint32_t samplesOf(double seconds, double fs) {
  const double samples = std::trunc(limit(seconds * fs, 0.0, kLongestCount));
  return samples < 1.0 ? 1u : static_cast<std::uint32_t>(samples);
}

// Frames as the voice counts them: past 2^32 - 1 the rest of a sample is never reached.
std::uint32_t countedFrames(std::size_t frames) {
  constexpr std::size_t kMostFrames = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(frames < kMostFrames ? frames : kMostFrames);
}

bool refusesStart(const PadChannel& channel) {
  return channel.editing.load() || channel.sample.left.empty() || channel.sample.right.empty() || channel.mute.load();
}

// Needs n of at least 1, since n - 1 would wrap. A slice outside the table, or a sample that is no
// loop, plays whole. With n = 1000, a slice starting at 1200 is pulled back to 999 and plays one
// frame.
void selectRegion(PadChannel& channel, int slice, std::uint32_t n) {
  const PadSample& sample = channel.sample;
  const int sliceCount = sample.sliceCount < kMaxSlices ? sample.sliceCount : kMaxSlices;
  std::uint32_t start = 0, end = n;
  if (sample.isLoop && slice >= 0 && slice < sliceCount) {
    const SliceRange& range = sample.slices[slice];
    start = range.start < n - 1 ? range.start : n - 1;
    end = range.end > start ? range.end : n;
    if (end > n) end = n;
  }
  if (end <= start) {
    start = 0;
    end = n;
  }
  channel.regionStart = start;
  channel.regionEnd = end;
}

void startEnvelope(PadChannel& channel, double fs) {
  channel.attackSamples = samplesOf(limit(channel.attack.load(), 0.0001, 2.0), fs);
  channel.decaySamples = samplesOf(limit(channel.decay.load(), 0.001, 5.0), fs);
  channel.sustainLevel = static_cast<float>(limit(channel.sustain.load(), 0.0, 1.0));
  channel.releaseSamples = samplesOf(limit(channel.release.load(), 0.001, 5.0), fs);
  // exp(-4.6) is about 0.01, so applying the coefficient once per sample leaves 1% after the
  // stage's full length.
  channel.decayCoef = static_cast<float>(std::exp(-4.6 / channel.decaySamples));
  channel.releaseCoef = static_cast<float>(std::exp(-4.6 / channel.releaseSamples));
  channel.envStage = EnvAttack;
  channel.envLevel = 0.0f;
  channel.envCounter = 0;
}

// The region's ends for a sample of n frames: lo = min(regionStart, n - 1),
// hi = max(lo + 1, min(n, regionEnd)); forward play also ends two frames before n.
[[gnu::noinline]] void deriveReadBounds(PadChannel& channel, std::size_t frames) {
  const std::uint32_t n = countedFrames(frames);
  const std::uint32_t last = n - 1;
  const std::uint32_t lo = channel.regionStart < last ? channel.regionStart : last;
  const std::uint32_t end = channel.regionEnd < n ? channel.regionEnd : n;
  const std::uint32_t hi = end > lo + 1 ? end : lo + 1;
  // Worked out in double, so a very short sample gives a negative bound instead of wrapping. With
  // n = 1000, a region ending at 400 stops at 400, and one ending at 1000 stops at 998.
  const double nearEnd = n - 2.0;
  channel.readFrames = n;
  channel.lastFrame = last;
  channel.stopBelow = lo;
  channel.stopFrom = hi < nearEnd ? hi : nearEnd;
}

}  // namespace

void chokeVoice(PadChannel& channel) {
  // A voice already in release is left alone, so a second choke does not restart it. A pending
  // late start is not cancelled.
  if (channel.envStage != EnvOff && channel.envStage != EnvRelease) enterRelease(channel.envStage, channel.envCounter);
}

void triggerVoice(PadChannel& channel, const VoiceStart& start, float late, double samplesPerStep) {
  if (refusesStart(channel)) return;
  // There is one pending slot, so a newer late strike replaces the waiting one, while the current
  // voice sounds on. Half a step late at 6000 samples per step waits 0.5 * 6000 * 0.75 = 2250
  // samples.
  if (late > 0.005f && samplesPerStep > 10.0) {
    channel.pendingStart = start;
    channel.pendingGeneration = channel.sampleGeneration.load(std::memory_order_relaxed);
    channel.pendingDelay = static_cast<int>(std::trunc(limit(late * samplesPerStep * 0.75, 0.0, kLongestDelay)));
    channel.pendingTrigger.store(true, std::memory_order_relaxed);
    return;
  }
  // An immediate strike cancels a late one still waiting.
  channel.pendingTrigger.store(false, std::memory_order_relaxed);
  startVoice(channel, start);
}

void startVoice(PadChannel& channel, const VoiceStart& start) {
  // Checked again because a late start arrives here from renderVoice, and the pad may have been
  // muted since the strike.
  if (refusesStart(channel)) return;
  const PadSample& sample = channel.sample;
  const std::uint32_t n = countedFrames(shorterLength(sample));
  const bool wasPlaying = channel.playing.load(std::memory_order_relaxed);

  // The jump to a fresh envelope is covered by fading out the old output value.
  if (wasPlaying && (std::fabs(channel.lastOutL) > 0.0001f || std::fabs(channel.lastOutR) > 0.0001f)) {
    channel.fadeL = channel.lastOutL;
    channel.fadeR = channel.lastOutR;
    channel.fadeCount = kDeclickSamples;
  } else {
    channel.fadeCount = 0;
  }

  const double fs = workingRate(start.hostRate);
  channel.smoothCoef = smoothCoefficient(fs);
  // A retriggered voice keeps gliding from where it is; only a silent one may snap to the
  // parameters without a click.
  if (!wasPlaying) {
    channel.smoothedVol = channel.volume.load();
    channel.smoothedPan = channel.pan.load();
  }
  channel.panOffset = start.pan;
  channel.sendAmount = start.send;
  channel.velocity = start.velocity;
  channel.lastHitVelocity.store(start.velocity, std::memory_order_relaxed);
  channel.startGeneration = channel.sampleGeneration.load(std::memory_order_relaxed);
  channel.reverse = start.reverse;

  selectRegion(channel, start.slice, n);
  deriveReadBounds(channel, n);
  // regionEnd is exclusive, so a reversed region of 200 to 400 starts at frame 399.
  channel.playPos = start.reverse ? channel.regionEnd - 1.0 : static_cast<double>(channel.regionStart);

  const double semitones = static_cast<double>(start.pitch) + channel.pitch.load() + channel.fine.load() / 100.0;
  const double rateRatio = sample.sampleRate > 0 ? sample.sampleRate / fs : 1.0;
  // A 44100 Hz sample at a 48000 Hz rate, 12 semitones up, advances 2 * 0.91875 = 1.8375 frames
  // per output sample.
  const double rate = std::exp2(semitones / 12.0) * rateRatio;
  channel.playRate = rate > kMinPlayRate ? rate : kMinPlayRate;

  channel.gateCounter = 0;
  channel.gateLength = static_cast<std::uint32_t>(
      std::trunc(limit(limit(start.gate, 0.05, 2.0) * channel.gate.load() * fs, 0.0, kLongestCount)));

  // The strike shifts the pad's cutoff by up to four octaves per unit: 0.5 turns 1000 Hz into 4000
  // Hz. The integrator states carry over from the previous hit.
  const double cutoffHz = limit(std::exp2(4.0 * start.cutoff) * channel.cutoff.load(), 20.0, 20000.0);
  channel.filterModeLatched = channel.filterMode.load();
  tuneStateVariableFilter(channel.filter, cutoffHz, limit(start.resonance + channel.resonance.load(), 0.0, 0.96),
                          fs);

  startEnvelope(channel, fs);
  channel.playing.store(true, std::memory_order_relaxed);
}

void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain) {
  // Tested before anything reads the sample, which is being replaced while this flag is set.
  if (channel.editing.load(std::memory_order_relaxed)) [[unlikely]] {
    stopSilently(channel);
    channel.fadeCount = 0;
    channel.pendingTrigger.store(false, std::memory_order_relaxed);
    return;
  }
  dropStaleWork(channel, channel.sampleGeneration.load(std::memory_order_relaxed));
  if (channel.pendingTrigger.load(std::memory_order_relaxed)) {
    // A delay of 2 passes two calls; the third starts the voice and renders its first sample.
    if (channel.pendingDelay > 0) {
      --channel.pendingDelay;
    } else {
      channel.pendingTrigger.store(false, std::memory_order_relaxed);
      startVoice(channel, channel.pendingStart);
    }
  }
  const std::size_t frames = channel.playing.load(std::memory_order_relaxed) ? shorterLength(channel.sample) : 0;
  if (frames < 4) {
    restSilently(channel);
    return;
  }

  // The bounds belong to a sample of readFrames frames and must follow a changed length before the
  // read uses them.
  if (frames != channel.readFrames) [[unlikely]] deriveReadBounds(channel, frames);

  VoiceHot hot = voiceHotOf(channel);
  const VoiceParams params = voiceParamsOf(channel);
  __m128 out;
  CatmullTerms terms;
  const VoiceStep step = stepVoice<VoiceRead::FromAnyPosition>(hot, params, terms, duckGain, out);
  keepVoiceHot(channel, hot);
  if (step == VoiceEnded) {
    stopSilently(channel);
    return;
  }
  // Kept before the EQ, as startVoice fades these values out ahead of it on a retrigger.
  channel.lastOutL = leftOf(out);
  channel.lastOutR = rightOf(out);
  out = runEqBands(channel.eq, out);
  const float outL = leftOf(out), outR = rightOf(out);
  accL += outL;
  accR += outR;
  channel.outputLevel = outputLevelOf(outL, outR);
  // The last sample is still heard; playing is cleared only after it has been added.
  if (step == VoiceLastSample) channel.playing.store(false, std::memory_order_relaxed);
}

void resetVoice(PadChannel& channel, float hostRate) {
  channel.playing.store(false, std::memory_order_relaxed);
  channel.pendingTrigger.store(false, std::memory_order_relaxed);
  channel.playPos = 0.0;
  channel.envStage = EnvOff;
  channel.envLevel = 0.0f;
  channel.envCounter = 0;
  channel.lastOutL = channel.lastOutR = 0.0f;
  channel.fadeL = channel.fadeR = 0.0f;
  channel.fadeCount = 0;
  channel.outputLevel = 0.0f;
  resetStateVariableFilter(channel.filter);
  // The other values that depend on the rate, such as playRate, gateLength and the filter's
  // coefficients, are derived again by the next startVoice.
  channel.smoothCoef = smoothCoefficient(workingRate(hostRate));
  channel.smoothedVol = channel.volume.load();
  channel.smoothedPan = channel.pan.load();
}
