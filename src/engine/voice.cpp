/*
 * Turns a strike on a pad into stereo samples. triggerPad silences the pad's choke group, then
 * either calls startVoice at once or parks the strike in the channel, where renderVoice counts it
 * down and starts it. startVoice fixes region, rate, gate, filter and envelope for the whole hit;
 * renderVoice then yields one sample per call from that state. Sample generations stored at the
 * strike let renderVoice notice a replaced sample. All state lives in PadChannel, so calls for one
 * pad must come in sample order.
 */
#include "engine/voice.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/eq_process.h"
#include "engine/stereo_pair.h"
#include "host/plugin_instance.h"

namespace {

// Keeps playRate above zero, so that playPos moves with each sample and the voice reaches the end
// of its region.
constexpr double kMinPlayRate = 0.01;
// Both limits are applied while the value is still a double, since casting an out-of-range double
// to an integer is undefined.
constexpr double kLongestDelay = std::numeric_limits<int>::max();
constexpr double kLongestCount = std::numeric_limits<std::uint32_t>::max();

// NaN falls to the lower limit, so a garbage argument never reaches a coefficient.
double limit(double x, double lo, double hi) { return x > lo ? (x < hi ? x : hi) : lo; }
// The same for lo < hi, in the shape of maxss and minss (NaN falls to lo): no branches.
float limitFloat(float x, float lo, float hi) {
  const float atLeastLo = x > lo ? x : lo;
  return atLeastLo < hi ? atLeastLo : hi;
}

// One-pole coefficient with a time constant of 5 ms. At 48000 Hz that is 240 samples, so each step
// covers about 0.42 % of the distance left.
float smoothCoefficient(double fs) { return static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * fs))); }

// At least 1, because the envelope divides by these counts. For example, 0.0001 s at 44100 Hz is
// 4.41 samples and gives 4.
std::uint32_t samplesOf(double seconds, double fs) {
  const double samples = std::trunc(limit(seconds * fs, 0.0, kLongestCount));
  return samples < 1.0 ? 1u : static_cast<std::uint32_t>(samples);
}

// The two channels may differ in length but are read with one index, so the shorter one sets the
// bound.
std::size_t shorterLength(const PadSample& sample) {
  return sample.left.size() < sample.right.size() ? sample.left.size() : sample.right.size();
}

std::uint32_t frameCount(const PadSample& sample) {
  constexpr std::size_t kMostFrames = std::numeric_limits<std::uint32_t>::max();
  const std::size_t frames = shorterLength(sample);
  return static_cast<std::uint32_t>(frames < kMostFrames ? frames : kMostFrames);
}

// Asked both when a strike arrives and when a late one fires, as the pad may have been muted,
// emptied or put under edit in between.
bool refusesStart(const PadChannel& channel) {
  return channel.editing.load() || channel.sample.left.empty() || channel.sample.right.empty() || channel.mute;
}

// Needs n >= 1, which refusesStart ensures by turning away empty samples; n - 1 would wrap
// otherwise. A slice number outside the list, or a sample that is no loop, plays whole.
void selectRegion(PadChannel& channel, int slice, std::uint32_t n) {
  const PadSample& sample = channel.sample;
  const int sliceCount = sample.sliceCount < kMaxSlices ? sample.sliceCount : kMaxSlices;
  std::uint32_t start = 0, end = n;
  if (sample.isLoop && slice >= 0 && slice < sliceCount) {
    const SliceRange& range = sample.slices[slice];
    // Slice ends are forced into the sample with at least one frame left. With n = 1000, a slice
    // 900 to 1200 becomes 900 to 1000, and one starting at 1500 becomes 999 to 1000.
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
  channel.attackSamples = samplesOf(limit(channel.attack, 0.0001, 2.0), fs);
  channel.decaySamples = samplesOf(limit(channel.decay, 0.001, 5.0), fs);
  channel.sustainLevel = static_cast<float>(limit(channel.sustain, 0.0, 1.0));
  channel.releaseSamples = samplesOf(limit(channel.release, 0.001, 5.0), fs);
  // exp(-4.6) is about 0.01, so after decaySamples steps 1 % of the distance to the sustain level
  // is left, and stepEnvelope then sets the level exactly.
  channel.decayCoef = static_cast<float>(std::exp(-4.6 / channel.decaySamples));
  channel.releaseCoef = static_cast<float>(std::exp(-4.6 / channel.releaseSamples));
  channel.envStage = EnvAttack;
  channel.envLevel = 0.0f;
  channel.envCounter = 0;
}

// envLevel is left as it is, so the release falls from wherever the attack or decay had got to.
void enterRelease(PadChannel& channel) {
  channel.envStage = EnvRelease;
  channel.envCounter = 0;
}

// One envelope step; the level of this sample.
float stepEnvelope(PadChannel& channel) {
  float level = channel.envLevel;
  switch (channel.envStage) {
    case EnvAttack:
      ++channel.envCounter;
      // Counted before dividing, so the first sample is already above zero: with attackSamples = 4
      // the levels are 0.25, 0.5, 0.75 and 1.
      level = static_cast<float>(channel.envCounter) / static_cast<float>(channel.attackSamples);
      if (channel.envCounter >= channel.attackSamples) {
        level = 1.0f;
        channel.envStage = EnvDecay;
        channel.envCounter = 0;
      }
      break;
    case EnvDecay:
      ++channel.envCounter;
      level = (level - channel.sustainLevel) * channel.decayCoef + channel.sustainLevel;
      if (channel.envCounter >= channel.decaySamples || std::fabs(level - channel.sustainLevel) <= 0.0005f) {
        level = channel.sustainLevel;
        // With a sustain of practically zero the voice ends here instead of running on inaudibly
        // until its gate closes.
        channel.envStage = channel.sustainLevel > 0.0001f ? EnvSustain : EnvOff;
        channel.envCounter = 0;
      }
      break;
    case EnvSustain:
      level = channel.sustainLevel;
      break;
    case EnvRelease:
      ++channel.envCounter;
      // Aimed below zero so that the release ends in finite time.
      level = (level + 0.004f) * channel.releaseCoef - 0.004f;
      if (channel.envCounter >= channel.releaseSamples || level <= 0.0001f) {
        channel.envStage = EnvOff;
        level = 0.0f;
      }
      break;
    default:
      level = 0.0f;
      break;
  }
  channel.envLevel = level;
  return level;
}

// Both channels' taps in lanes 0 (left) and 1 (right); per lane the same float
// operations, in the same order, as the scalar formula.
__m128 framePair(const PadSample& sample, std::uint32_t k) {
  return _mm_unpacklo_ps(_mm_load_ss(sample.left.data() + k), _mm_load_ss(sample.right.data() + k));
}

// Cubic through four neighbouring frames, evaluated between frame i (t = 0 gives y1) and frame i +
// 1. Needs i <= last, or last - i would wrap and pass the test for the fast path.
__m128 catmullRom(const PadSample& sample, std::uint32_t i, std::uint32_t last, float t) {
  __m128 y0, y1, y2, y3;
  if (i >= 1 && last - i >= 2) [[likely]] {
    // All four taps inside the sample: one load per channel, interleaved.
    const __m128 left = _mm_loadu_ps(sample.left.data() + (i - 1));
    const __m128 right = _mm_loadu_ps(sample.right.data() + (i - 1));
    const __m128 low = _mm_unpacklo_ps(left, right), high = _mm_unpackhi_ps(left, right);
    // low holds frames i - 1 and i, high holds i + 1 and i + 2, each as a left, right pair.
    y0 = low, y1 = upperPair(low), y2 = high, y3 = upperPair(high);
  } else {
    // Near the ends the missing taps repeat the edge frame: with last = 9, i = 8 reads frames 7,
    // 8, 9, 9 and i = 0 reads 0, 0, 1, 2.
    y0 = framePair(sample, i > 0 ? i - 1 : 0);
    y1 = framePair(sample, i);
    y2 = framePair(sample, i + 1 < last ? i + 1 : last);
    y3 = framePair(sample, i + 2 < last ? i + 2 : last);
  }
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 a = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(y0, _mm_mul_ps(_mm_set1_ps(2.5f), y1)), _mm_mul_ps(_mm_set1_ps(2.0f), y2)),
                              _mm_mul_ps(half, y3));
  const __m128 b = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(y3, y0)), _mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(y1, y2)));
  const __m128 c = _mm_mul_ps(half, _mm_sub_ps(y2, y0));
  const __m128 tt = _mm_set1_ps(t);
  return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(b, tt)), tt), c), tt), y1);
}

// The region's ends for a sample of n frames: lo = min(regionStart, n - 1),
// hi = max(lo + 1, min(n, regionEnd)); forward play also ends two frames before n.
[[gnu::noinline]] void deriveReadBounds(PadChannel& channel, std::size_t frames) {
  constexpr std::size_t kMostFrames = std::numeric_limits<std::uint32_t>::max();
  const auto n = static_cast<std::uint32_t>(frames < kMostFrames ? frames : kMostFrames);
  const std::uint32_t last = n - 1;
  const std::uint32_t lo = channel.regionStart < last ? channel.regionStart : last;
  const std::uint32_t end = channel.regionEnd < n ? channel.regionEnd : n;
  const std::uint32_t hi = end > lo + 1 ? end : lo + 1;
  // In double, so that a one-frame sample gives -1 instead of wrapping round. A region up to n =
  // 1000 stops at 998, while a slice ending at 500 stops at 500.
  const double nearEnd = n - 2.0;
  channel.readFrames = n;
  channel.lastFrame = last;
  channel.stopBelow = lo;
  channel.stopFrom = hi < nearEnd ? hi : nearEnd;
}

// Reads the frame pair at playPos, then advances it; the voice stops once the region is done.
__m128 readAndAdvance(PadChannel& channel, std::size_t frames) {
  // Catches only a changed length; a new region on the same sample has to be derived by
  // startVoice.
  if (frames != channel.readFrames) [[unlikely]] deriveReadBounds(channel, frames);
  const std::uint32_t last = channel.readFrames - 1;
  double pos = channel.playPos;
  // NaN, infinities, negatives and -0 all restart from +0.
  if (!(pos > 0.0 && pos <= std::numeric_limits<double>::max())) pos = 0.0;
  if (pos > channel.lastFrame) pos = channel.lastFrame;
  const auto i = static_cast<std::uint32_t>(pos);
  const __m128 pair = catmullRom(channel.sample, i, last, static_cast<float>(pos - i));
  const bool done = channel.reverse ? (pos -= channel.playRate) < channel.stopBelow
                                    : (pos += channel.playRate) >= channel.stopFrom;
  channel.playPos = pos;
  // The pair just read is still heard. The next renderVoice call finds the voice stopped and
  // clears its output level.
  if (done) channel.playing.store(false, std::memory_order_relaxed);
  return pair;
}

// A glide that has arrived stays put: the step toward it would give back the target.
float glide(float current, float target, float coef) {
  if (current == target) return target;
  const float next = current + (target - current) * coef;
  // The snap ends an approach that would otherwise only creep closer, and lets the equality test
  // above take over.
  return std::fabs(target - next) < 0.000001f ? target : next;
}

// Balance law, unity at the centre: the side panned away from is turned down. For the
// limited p, 1 - max(p, 0) and 1 + min(p, 0) are exactly p > 0 ? 1 - p : 1 and p < 0 ? 1 + p : 1.
__m128 panGains(float pan) {
  // The pad's pan and the strike's offset are summed by the caller and can leave the range. A pan
  // of 0.25 gives 0.75 on the left and 1 on the right.
  const float p = limitFloat(pan, -1.0f, 1.0f);
  const float towardRight = p > 0.0f ? p : 0.0f, towardLeft = p < 0.0f ? p : 0.0f;
  return pairOf(1.0f - towardRight, 1.0f + towardLeft);
}

void stopSilently(PadChannel& channel) {
  if (channel.playing.load(std::memory_order_relaxed)) channel.playing.store(false, std::memory_order_relaxed);
  channel.outputLevel = 0.0f;
}

// Group 0 or below means no group. Voices already releasing are passed over, since entering the
// release again would restart its counter.
void chokeGroup(PluginInstance& instance, int pad) {
  const int group = instance.pads[pad].chokeGroup;
  if (group <= 0) return;
  for (int k = 0; k < kPadCount; ++k) {
    PadChannel& other = instance.pads[k];
    if (k == pad || other.chokeGroup != group) continue;
    if (other.envStage != EnvOff && other.envStage != EnvRelease) enterRelease(other);
  }
}

}  // namespace

void triggerPad(PluginInstance& instance, int pad, float velocity, float hostRate, int slice, bool reverse,
                float pitch, float cutoff, float resonance, float pan, float gate, float late, float send,
                double samplesPerStep) {
  if (pad < 0 || pad >= kPadCount) return;
  // Even a strike that is refused below restarts the idle count.
  instance.mix.idleBlocks = 0;
  // Before the checks: a muted or empty pad still silences its group.
  chokeGroup(instance, pad);
  PadChannel& channel = instance.pads[pad];
  if (refusesStart(channel)) return;
  // Lateness is a share of 0.75 step: late = 0.5 with 6000 samples per step waits 2250 samples.
  // Tiny values, or steps too short to divide, start at once.
  if (late > 0.005f && samplesPerStep > 10.0) {
    // Overwrites a start still waiting, so a pad holds one at most. Only the strike's own
    // arguments are kept; the pad's settings are read when it fires. Until then the sounding voice
    // plays on.
    channel.pendingStart = {velocity, hostRate, slice, reverse, pitch, cutoff, resonance, pan, gate, send};
    channel.pendingGeneration = channel.sampleGeneration.load(std::memory_order_relaxed);
    channel.pendingDelay = static_cast<int>(std::trunc(limit(late * samplesPerStep * 0.75, 0.0, kLongestDelay)));
    channel.pendingTrigger.store(true, std::memory_order_relaxed);
    return;
  }
  // An immediate strike also cancels a late one still waiting.
  channel.pendingTrigger.store(false, std::memory_order_relaxed);
  startVoice(channel, velocity, slice, reverse, hostRate, pitch, cutoff, resonance, pan, gate, send);
}

void startVoice(PadChannel& channel, float velocity, int slice, bool reverse, float hostRate, float pitch,
                float cutoff, float resonance, float pan, float gate, float send) {
  if (refusesStart(channel)) return;
  const PadSample& sample = channel.sample;
  const std::uint32_t n = frameCount(sample);
  // Taken before anything changes, as it decides both the fade and the smoothing. lastOutL and
  // lastOutR count only for a playing voice; after a stop they may be stale.
  const bool wasPlaying = channel.playing.load(std::memory_order_relaxed);

  // The jump to a fresh envelope is covered by fading out the old output value.
  if (wasPlaying && (std::fabs(channel.lastOutL) > 0.0001f || std::fabs(channel.lastOutR) > 0.0001f)) {
    channel.fadeL = channel.lastOutL;
    channel.fadeR = channel.lastOutR;
    channel.fadeCount = kDeclickSamples;
  } else {
    channel.fadeCount = 0;
  }

  const double fs = workingRate(hostRate);
  channel.smoothCoef = smoothCoefficient(fs);
  // A voice struck again while sounding keeps gliding from its present volume and pan, so they do
  // not jump.
  if (!wasPlaying) {
    channel.smoothedVol = channel.volume;
    channel.smoothedPan = channel.pan;
  }
  channel.panOffset = pan;
  channel.sendAmount = send;
  channel.velocity = velocity;
  channel.lastHitVelocity.store(velocity, std::memory_order_relaxed);
  channel.startGeneration = channel.sampleGeneration.load(std::memory_order_relaxed);
  channel.reverse = reverse;

  selectRegion(channel, slice, n);
  // Must follow selectRegion: the length is often unchanged, and readAndAdvance would then keep
  // the previous region's bounds.
  deriveReadBounds(channel, n);
  channel.playPos = reverse ? channel.regionEnd - 1.0 : static_cast<double>(channel.regionStart);

  const double semitones = static_cast<double>(pitch) + channel.pitch + channel.fine / 100.0;
  // Corrects for the sample's own rate: 44100 Hz material at fs = 48000 advances 0.91875 frames
  // per sample, and 12 semitones up doubles that to 1.8375.
  const double rateRatio = sample.sampleRate > 0 ? sample.sampleRate / fs : 1.0;
  const double rate = std::exp2(semitones / 12.0) * rateRatio;
  channel.playRate = rate > kMinPlayRate ? rate : kMinPlayRate;

  channel.gateCounter = 0;
  // The strike's gate scales the pad's gate time in seconds: 0.5 times 1 s at 48000 Hz closes
  // after 24000 samples.
  channel.gateLength = static_cast<std::uint32_t>(
      std::trunc(limit(limit(gate, 0.05, 2.0) * channel.gate * fs, 0.0, kLongestCount)));

  // The strike's cutoff moves the pad's by four octaves per unit, so 0.5 turns 1000 Hz into 4000
  // Hz.
  const double cutoffHz = limit(std::exp2(4.0 * cutoff) * channel.cutoff, 20.0, 20000.0);
  // Mode and coefficients hold for the whole hit; later changes to the pad's filter wait for the
  // next strike. Resonance stops at 0.96, which leaves a damping of 0.08.
  channel.filterModeLatched = channel.filterMode;
  tuneStateVariableFilter(channel.filter, cutoffHz, limit(resonance + channel.resonance, 0.0, 0.96), fs);

  startEnvelope(channel, fs);
  channel.playing.store(true, std::memory_order_relaxed);
}

// Adds one sample to accL and accR, or leaves them alone when the voice is silent. Edits and
// replaced samples are dealt with first, before a late start can fire or sample data is read.
void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain) {
  if (channel.editing.load(std::memory_order_relaxed)) [[unlikely]] {
    stopSilently(channel);
    channel.fadeCount = 0;
    channel.pendingTrigger.store(false, std::memory_order_relaxed);
    return;
  }
  // A sample replaced under the voice silences it, and cancels a start made on it.
  const std::uint32_t generation = channel.sampleGeneration.load(std::memory_order_relaxed);
  if (channel.pendingTrigger.load(std::memory_order_relaxed) && channel.pendingGeneration != generation)
    channel.pendingTrigger.store(false, std::memory_order_relaxed);
  if (channel.playing.load(std::memory_order_relaxed) && channel.startGeneration != generation) {
    stopSilently(channel);
    channel.fadeCount = 0;
  }
  if (channel.pendingTrigger.load(std::memory_order_relaxed)) {
    // A delay of 3 is counted down by three calls; the fourth starts the voice and renders its
    // first sample in the same call.
    if (channel.pendingDelay > 0) {
      --channel.pendingDelay;
    } else {
      channel.pendingTrigger.store(false, std::memory_order_relaxed);
      const VoiceStart& s = channel.pendingStart;
      startVoice(channel, s.velocity, s.slice, s.reverse, s.hostRate, s.pitch, s.cutoff, s.resonance, s.pan,
                 s.gate, s.send);
    }
  }
  // A stopped voice counts as zero frames and shares the exit of samples too short to play. At
  // rest, volume and pan follow the settings directly, leaving the next strike nothing to glide
  // from.
  const std::size_t frames = channel.playing.load(std::memory_order_relaxed) ? shorterLength(channel.sample) : 0;
  if (frames < 4) {
    channel.smoothedVol = channel.volume;
    channel.smoothedPan = channel.pan;
    stopSilently(channel);
    return;
  }

  // The increment stands first in the condition, so the gate count moves on in every envelope
  // stage.
  if (++channel.gateCounter >= channel.gateLength && channel.envStage != EnvOff && channel.envStage != EnvRelease)
    enterRelease(channel);
  const float level = stepEnvelope(channel);
  if (channel.envStage == EnvOff) {
    stopSilently(channel);
    return;
  }

  const __m128 filtered =
      processStateVariableFilter(channel.filter, channel.filterModeLatched, readAndAdvance(channel, frames));
  channel.smoothedVol = glide(channel.smoothedVol, channel.volume, channel.smoothCoef);
  channel.smoothedPan = glide(channel.smoothedPan, channel.pan, channel.smoothCoef);
  // The pad's duck sets how much of the detector's reduction applies: a gain of 0.4 at duck 0.5
  // gives 1 - 0.6 * 0.5 = 0.7.
  const float duckDepth = limitFloat(1.0f - (1.0f - duckGain) * channel.duck, 0.0f, 1.0f);
  const float gain = level * channel.velocity * channel.smoothedVol * duckDepth;
  __m128 out = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(gain), filtered), panGains(channel.smoothedPan + channel.panOffset));

  if (channel.fadeCount > 0) {
    // Starts at 1, so the old output value is present in full while the new envelope is still near
    // zero, then falls linearly.
    const float weight = static_cast<float>(channel.fadeCount) / static_cast<float>(kDeclickSamples);
    out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(weight), pairOf(channel.fadeL, channel.fadeR)));
    --channel.fadeCount;
  }
  // Taken before the EQ, because a later fade is mixed in ahead of it and must not be equalised
  // twice. Any fade still running is included, so quick repeats join up too.
  channel.lastOutL = leftOf(out);
  channel.lastOutR = rightOf(out);

  out = runEqBands(channel.eq, out);
  const float outL = leftOf(out), outR = rightOf(out);
  accL += outL;
  accR += outR;
  // The louder channel of this voice alone, not of the sums it was added to.
  const float levelL = std::fabs(outL), levelR = std::fabs(outR);
  channel.outputLevel = levelL > levelR ? levelL : levelR;
}

// Overwrites both buffers: each sample is gathered from zero, so silent stretches store zeros.
void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, float* left, float* right) {
  for (int u = 0; u < frames; ++u) {
    float l = 0.0f, r = 0.0f;
    renderVoice(channel, l, r, duckGains[u]);
    left[u] = l * channel.smoothedVol;
    right[u] = r * channel.smoothedVol;
  }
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
  // Depends on the host rate, so it is worked out anew here; startVoice does the same at each
  // strike.
  channel.smoothCoef = smoothCoefficient(workingRate(hostRate));
  channel.smoothedVol = channel.volume;
  channel.smoothedPan = channel.pan;
}
