#include "samples/sample_edits.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kits/soft_clip.h"
#include "samples/edit_sines.h"
#include "shared/limit.h"
#include "shared/sample_spans.h"
#include "shared/stereo_pair.h"

const SampleEditButton kSampleEditButtons[kSampleEditButtonCount] = {
    {"NORM", {kEditNormalise, 0, 0.0f, 0.0f}}, {"REV", {kEditReverse, 0, 0.0f, 0.0f}},
    {"SNAP", {kEditSnap, 0, 0.75f, 0.0f}},     {"CRUSH", {kEditCrush, 8, 2.0f, 0.0f}},
    {"DEC", {kEditCrush, 16, 4.0f, 0.0f}},     {"FOLD", {kEditFold, 0, 0.5f, 0.0f}},
    {"RING", {kEditRing, 0, 240.0f, 0.0f}},    {"M/S", {kEditMidSide, 0, 0.6f, 0.0f}},
    {"RSYN", {kEditResynth, 0, 0.5f, 0.0f}},   {"SUB", {kEditSub, 0, 0.4f, 0.0f}},
};

// Four frames at a time where the lanes round as the scalar expressions do; the scalar form
// takes the remainder. Edits whose result may overflow scrub their own output as they go.
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSubHz = 55.0;
constexpr std::size_t kResynthStartPeriod = 100;  // frames, until the first usable crossing

using Buffer = std::vector<float>;

double editRate(int sampleRate) { return sampleRate > 1000 ? sampleRate : 44100.0; }

std::size_t sharedLength(const Buffer& left, const Buffer& right) { return std::min(left.size(), right.size()); }

float scrub(float x) { return std::isfinite(x) ? x : 0.0f; }

// The phase step of a ring or sub edit's carrier.
double carrierStep(const SampleEdit& edit, double rate) {
  return edit.type == kEditRing ? kTwoPi * edit.amount / rate : kTwoPi * kSubHz / rate;
}

template <typename Lanes, typename Scalar>
void forEachFrame(float* x, std::size_t n, Lanes lanes, Scalar scalar) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(x + i, lanes(_mm_loadu_ps(x + i), i));
  for (; i < n; ++i) x[i] = scalar(x[i], i);
}

void scale(Buffer& channel, float gain) {
  const __m128 gains = _mm_set1_ps(gain);
  forEachFrame(
      channel.data(), channel.size(), [gains](__m128 x, std::size_t) { return _mm_mul_ps(x, gains); },
      [gain](float x, std::size_t) { return x * gain; });
}

void normalise(Buffer& left, Buffer& right) {
  float peak = 0.0f;
  for (const Buffer* channel : {&left, &right})
    peak = peakOfSpan(channel->data(), static_cast<int>(channel->size()), peak);
  if (!(peak > 0.0001f)) return;
  const float gain = 0.999f / peak;
  scale(left, gain);
  scale(right, gain);
}

void reverse(Buffer& channel) {
  float* front = channel.data();
  float* back = front + channel.size();
  for (; back - front >= 8; front += 4, back -= 4) {
    const __m128 head = _mm_loadu_ps(front), tail = _mm_loadu_ps(back - 4);
    _mm_storeu_ps(front, _mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_ps(back - 4, _mm_shuffle_ps(head, head, _MM_SHUFFLE(0, 1, 2, 3)));
  }
  std::reverse(front, back);
}

void snap(Buffer& left, Buffer& right, double rate, float amount) {
  const std::size_t count = std::min(static_cast<std::size_t>(0.04 * rate), sharedLength(left, right));
  const float boost = 3.0f * amount;  // b - 1 with b = 3 amount + 1
  const float frames = static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float gain = (1.0f - static_cast<float>(i) / frames) * boost + 1.0f;
    left[i] = scrub(softClip(left[i] * gain));
    right[i] = scrub(softClip(right[i] * gain));
  }
}

// floor(x) without the library call: through an integer below 2^23, where a float may still
// have a fraction; the value itself above, where it has none (and for NaN, infinities and zeros).
float floorOf(float x) {
  if (!(std::fabs(x) < 8388608.0f) || x == 0.0f) return x;
  const auto whole = static_cast<float>(static_cast<int>(x));  // towards zero
  return whole > x ? whole - 1.0f : whole;
}

__m128 floorOf(__m128 x) {
  const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
  const __m128 keep = _mm_or_ps(_mm_cmpnlt_ps(magnitude, _mm_set1_ps(8388608.0f)), _mm_cmpeq_ps(x, _mm_setzero_ps()));
  const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
  const __m128 floored = _mm_sub_ps(whole, _mm_and_ps(_mm_cmpgt_ps(whole, x), _mm_set1_ps(1.0f)));
  return _mm_or_ps(_mm_and_ps(keep, x), _mm_andnot_ps(keep, floored));
}

// Crushes the frames from 0 four groups of one, two or four at a time: the groups' first
// frames quantised together, then spread over the groups. Answers where the frames left begin.
template <std::size_t Hold, typename Quantise>
std::size_t crushInFours(Buffer& left, Buffer& right, std::size_t n, Quantise quantise) {
  std::size_t start = 0;
  for (; start + 4 * Hold <= n; start += 4 * Hold)
    for (Buffer* channel : {&left, &right}) {
      float* frames = channel->data() + start;
      const __m128 q = quantise(_mm_setr_ps(frames[0], frames[Hold], frames[2 * Hold], frames[3 * Hold]));
      if constexpr (Hold == 1) _mm_storeu_ps(frames, q);
      if constexpr (Hold == 2) {
        _mm_storeu_ps(frames, _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 0, 0)));
        _mm_storeu_ps(frames + 4, _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 2, 2)));
      }
      if constexpr (Hold == 4) {
        _mm_storeu_ps(frames, _mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_ps(frames + 4, _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_ps(frames + 8, _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_ps(frames + 12, _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)));
      }
    }
  return start;
}

// Each group of `hold` frames takes the quantised value of its first frame.
void crush(Buffer& left, Buffer& right, int mode, float amount) {
  const std::size_t n = sharedLength(left, right);
  if (n == 0) return;
  const float steps = std::ldexp(1.0f, std::clamp(mode, 1, 16));
  // Limited while still a float: a huge amount must never reach the integer conversion.
  const auto hold = static_cast<std::size_t>(limit<float>(std::trunc(amount), 1.0f, static_cast<float>(n)));
  auto quantise = [steps](float x) { return scrub(floorOf(steps * x + 0.5f) / steps); };
  // Dividing by a power of two rounds as multiplying by its exact inverse does.
  const __m128 stepLanes = _mm_set1_ps(steps), inverse = _mm_set1_ps(1.0f / steps), half = _mm_set1_ps(0.5f);
  auto quantiseLanes = [stepLanes, inverse, half](__m128 x) {
    return finiteOrZero(_mm_mul_ps(floorOf(_mm_add_ps(_mm_mul_ps(x, stepLanes), half)), inverse));
  };
  std::size_t start = 0;
  if (hold == 1) start = crushInFours<1>(left, right, n, quantiseLanes);
  if (hold == 2) start = crushInFours<2>(left, right, n, quantiseLanes);
  if (hold == 4) start = crushInFours<4>(left, right, n, quantiseLanes);
  for (; start < n; start += hold) {
    const std::size_t end = std::min(start + hold, n);
    const float heldLeft = quantise(left[start]);
    const float heldRight = quantise(right[start]);
    std::fill(left.data() + start, left.data() + end, heldLeft);
    std::fill(right.data() + start, right.data() + end, heldRight);
  }
}

// foldIntoUnit on two lanes whose |x + 1| / 4 has an integer part below 2^31: the remainder of
// the division by 4 through that integer is exact, as fmod's is.
__m128d foldPair(__m128d x) {
  const __m128d shifted = _mm_add_pd(x, _mm_set1_pd(1.0));
  const __m128d quotient = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(shifted, _mm_set1_pd(0.25))));
  __m128d phase = _mm_sub_pd(shifted, _mm_mul_pd(quotient, _mm_set1_pd(4.0)));
  phase = _mm_add_pd(phase, _mm_and_pd(_mm_cmplt_pd(phase, _mm_setzero_pd()), _mm_set1_pd(4.0)));
  const __m128d rising = _mm_cmple_pd(phase, _mm_set1_pd(2.0));
  const __m128d up = _mm_sub_pd(phase, _mm_set1_pd(1.0)), down = _mm_sub_pd(_mm_set1_pd(3.0), phase);
  return _mm_or_pd(_mm_and_pd(rising, up), _mm_andnot_pd(rising, down));
}

// Driven values within -3..3 reflect at most once, to 2 - x or -2 - x: exact in float, as the
// double form's result is. Beyond, two lanes at a time in double; huge and non-finite lanes (and
// the remainder) through foldIntoUnit.
void fold(Buffer& channel, float amount) {
  const float drive = 4.0f * amount + 1.0f;
  const __m128 drives = _mm_set1_ps(drive);
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const auto scalar = [drive](float x, std::size_t) { return foldIntoUnit(x * drive); };
  forEachFrame(channel.data(), channel.size(), [&](__m128 x, std::size_t i) {
    const __m128 driven = _mm_mul_ps(x, drives);
    const __m128 magnitude = _mm_and_ps(driven, magnitudeBits);
    const __m128 inside = _mm_cmple_ps(magnitude, _mm_set1_ps(1.0f));
    if (_mm_movemask_ps(inside) == 0xF) return driven;
    __m128 folded;
    if (_mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(3.0f))) == 0xF) {
      const __m128 mirror = _mm_or_ps(_mm_andnot_ps(magnitudeBits, driven), _mm_set1_ps(2.0f));
      folded = _mm_sub_ps(mirror, driven);
    } else if (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(4.0e9f))) == 0xF) {
      folded = _mm_movelh_ps(_mm_cvtpd_ps(foldPair(_mm_cvtps_pd(driven))),
                             _mm_cvtpd_ps(foldPair(_mm_cvtps_pd(_mm_movehl_ps(driven, driven)))));
    } else {  // also for NaN lanes
      alignas(16) float lanes[4];
      _mm_store_ps(lanes, x);
      for (float& lane : lanes) lane = scalar(lane, i);
      return _mm_load_ps(lanes);
    }
    return _mm_or_ps(_mm_and_ps(inside, driven), _mm_andnot_ps(inside, folded));
  }, scalar);
}

void ring(Buffer& left, Buffer& right, const float* carrier) {
  for (Buffer* channel : {&left, &right})
    forEachFrame(
        channel->data(), sharedLength(left, right),
        [carrier](__m128 x, std::size_t i) { return _mm_mul_ps(x, _mm_loadu_ps(carrier + i)); },
        [carrier](float x, std::size_t i) { return x * carrier[i]; });
}

void midSide(Buffer& left, Buffer& right, float amount) {
  const float width = amount + 1.0f;
  const std::size_t n = sharedLength(left, right);
  const __m128 half = _mm_set1_ps(0.5f), widths = _mm_set1_ps(width);
  std::size_t i = 0;
  // Halving is exact, so times 0.5 rounds as over 2 does.
  for (; i + 4 <= n; i += 4) {
    const __m128 l = _mm_loadu_ps(&left[i]), r = _mm_loadu_ps(&right[i]);
    const __m128 mid = _mm_mul_ps(_mm_add_ps(l, r), half);
    const __m128 side = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(l, r), half), widths);
    _mm_storeu_ps(&left[i], finiteOrZero(_mm_add_ps(mid, side)));
    _mm_storeu_ps(&right[i], finiteOrZero(_mm_sub_ps(mid, side)));
  }
  for (; i < n; ++i) {
    const float mid = (left[i] + right[i]) / 2.0f;
    const float side = (left[i] - right[i]) / 2.0f * width;
    left[i] = scrub(mid + side);
    right[i] = scrub(mid - side);
  }
}

// A wave locked to the left channel's upward crossings replaces part of the sound. The crossing
// test reads the previous frame as processed, before any scrubbing. `shape` gives the wave from
// the period, the frames since the phase restarted and the phase; the left channel goes frame by
// frame, the right one after it, two frames at a time in double as the scalar form rounds.
template <typename Shape>
void resynthesise(Buffer& left, Buffer& right, float amount, std::vector<double>& waves, Shape shape) {
  if (left.size() < 2 || right.size() < left.size()) return;
  float* const l = left.data();
  const std::size_t n = left.size();
  waves.resize(n);
  double* const w = waves.data();
  std::size_t period = kResynthStartPeriod;
  double step = 1.0 / static_cast<double>(period);
  double phase = 0.0;
  std::size_t lastCrossing = 0;
  std::size_t sinceReset = 0;
  const double dry = 1.0 - static_cast<double>(amount);
  const double wet = 0.7 * amount;
  float previous = l[0];
  for (std::size_t i = 1; i < n; ++i, ++sinceReset) {
    if (previous <= 0.0f && l[i] > 0.0f) {
      const std::size_t distance = i - lastCrossing;
      if (distance >= kResynthShortestPeriod && distance <= kResynthLongestPeriod) {
        period = distance;
        step = 1.0 / static_cast<double>(period);
      }
      lastCrossing = i;
      phase = 0.0;
      sinceReset = 0;
    }
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
    const double wave = wet * shape(period, sinceReset, phase);
    w[i] = wave;
    previous = static_cast<float>(dry * l[i] + wave);
    l[i] = previous;  // scrubbed below
  }
  float* const r = right.data();
  const __m128d dryLanes = _mm_set1_pd(dry);
  std::size_t i = 1;
  for (; i + 2 <= n; i += 2) {
    auto* const leftPair = reinterpret_cast<__m128i*>(l + i);
    auto* const rightPair = reinterpret_cast<__m128i*>(r + i);
    const __m128d dryPart = _mm_mul_pd(dryLanes, _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(rightPair))));
    const __m128 mixed = _mm_cvtpd_ps(_mm_add_pd(dryPart, _mm_loadu_pd(w + i)));
    _mm_storel_epi64(rightPair, _mm_castps_si128(finiteOrZero(mixed)));
    _mm_storel_epi64(leftPair, _mm_castps_si128(finiteOrZero(_mm_castsi128_ps(_mm_loadl_epi64(leftPair)))));
  }
  for (; i < n; ++i) {
    l[i] = scrub(l[i]);
    r[i] = scrub(static_cast<float>(dry * r[i] + w[i]));
  }
}

void resynthesise(Buffer& left, Buffer& right, int mode, float amount, ResynthSines& sines) {
  switch (mode) {
    case 0: {
      std::size_t keptPeriod = 0;
      std::span<const double> kept = sines.kept(0);
      resynthesise(left, right, amount, sines.waves(), [&](std::size_t period, std::size_t since, double phase) {
        if (period != keptPeriod) kept = sines.kept(keptPeriod = period);
        if (since < kept.size()) return kept[since];
        const double sine = sines.computed(period, since, phase);
        kept = sines.kept(period);
        return sine;
      });
      break;
    }
    case 1:
      resynthesise(left, right, amount, sines.waves(),
                   [](std::size_t, std::size_t, double phase) { return 2.0 * phase - 1.0; });
      break;
    case 2:
      resynthesise(left, right, amount, sines.waves(),
                   [](std::size_t, std::size_t, double phase) { return phase < 0.5 ? 1.0 : -1.0; });
      break;
    default:
      resynthesise(left, right, amount, sines.waves(), [](std::size_t, std::size_t, double phase) {
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
      });
  }
}

void addSub(Buffer& left, Buffer& right, float amount, const float* carrier) {
  if (left.empty() || right.size() < left.size()) return;
  const __m128 amounts = _mm_set1_ps(amount);
  for (Buffer* channel : {&left, &right})
    forEachFrame(
        channel->data(), left.size(),
        [&](__m128 x, std::size_t i) {
          return finiteOrZero(_mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(carrier + i), amounts)));
        },
        [&](float x, std::size_t i) { return scrub(x + carrier[i] * amount); });
}

void zeroNonFinite(Buffer& channel) {
  forEachFrame(
      channel.data(), channel.size(), [](__m128 x, std::size_t) { return finiteOrZero(x); },
      [](float x, std::size_t) { return scrub(x); });
}

// One record over buffers whose frames are finite when `finiteBefore`: the edits that cannot
// make a finite frame otherwise then skip the scrub.
void applyOne(Buffer& left, Buffer& right, double rate, const SampleEdit& edit, bool finiteBefore,
              const CarrierSines& carriers, ResynthSines& resynth) {
  switch (edit.type) {
    case kEditNormalise: normalise(left, right); break;
    case kEditReverse:
      reverse(left);
      reverse(right);
      break;
    case kEditSnap: snap(left, right, rate, edit.amount); break;
    case kEditCrush: crush(left, right, edit.mode, edit.amount); break;
    case kEditFold:
      fold(left, edit.amount);
      fold(right, edit.amount);
      break;
    case kEditRing: ring(left, right, carriers.find(carrierStep(edit, rate))); break;
    case kEditMidSide: midSide(left, right, edit.amount); break;
    case kEditResynth: resynthesise(left, right, edit.mode, edit.amount, resynth); break;
    case kEditSub: addSub(left, right, edit.amount, carriers.find(carrierStep(edit, rate))); break;
    default: break;
  }
  if (finiteBefore) return;
  zeroNonFinite(left);
  zeroNonFinite(right);
}

}  // namespace

bool isSampleEditRecord(const SampleEdit& edit) {
  return edit.type >= 0 && edit.type < kSampleEditTypeCount && std::isfinite(edit.amount) && std::isfinite(edit.extra);
}

float foldIntoUnit(float x) {
  if (!std::isfinite(x)) return 0.0f;
  if (x >= -1.0f && x <= 1.0f) return x;  // also keeps the sign of a zero
  // Reflection is a triangle wave of period 4; in double every step below is exact.
  double phase = std::fmod(static_cast<double>(x) + 1.0, 4.0);
  if (phase < 0.0) phase += 4.0;
  return static_cast<float>(phase <= 2.0 ? phase - 1.0 : 3.0 - phase);
}

bool takesCarrierSines(const SampleEdit& edit) {
  return isSampleEditRecord(edit) && (edit.type == kEditRing || edit.type == kEditSub);
}

void requireCarrierSines(CarrierSines& carriers, const SampleEdit& edit, int sampleRate, std::size_t frames) {
  if (takesCarrierSines(edit)) carriers.require(carrierStep(edit, editRate(sampleRate)), frames);
}

void applySampleEdits(Buffer& left, Buffer& right, int sampleRate, const SampleEdit* edits, int count,
                      const CarrierSines& carriers, ResynthSines& resynth) {
  bool finite = false;  // nothing is known of the frames before the first record
  for (int i = 0; i < count; ++i) {
    if (!isSampleEditRecord(edits[i])) continue;
    applyOne(left, right, editRate(sampleRate), edits[i], finite, carriers, resynth);
    finite = true;
  }
}

void applySampleEdit(Buffer& left, Buffer& right, int sampleRate, const SampleEdit& edit) {
  CarrierSines carriers;
  requireCarrierSines(carriers, edit, sampleRate, std::max(left.size(), right.size()));
  carriers.prepare();
  for (int part = 0; part < carriers.partCount(); ++part) carriers.fillPart(part);
  ResynthSines resynth;
  applySampleEdits(left, right, sampleRate, &edit, 1, carriers, resynth);
}
