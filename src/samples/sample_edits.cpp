#include "samples/sample_edits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kits/soft_clip.h"
#include "shared/limit.h"

const SampleEditButton kSampleEditButtons[kSampleEditButtonCount] = {
    {"NORM", {kEditNormalise, 0, 0.0f, 0.0f}}, {"REV", {kEditReverse, 0, 0.0f, 0.0f}},
    {"SNAP", {kEditSnap, 0, 0.75f, 0.0f}},     {"CRUSH", {kEditCrush, 8, 2.0f, 0.0f}},
    {"DEC", {kEditCrush, 16, 4.0f, 0.0f}},     {"FOLD", {kEditFold, 0, 0.5f, 0.0f}},
    {"RING", {kEditRing, 0, 240.0f, 0.0f}},    {"M/S", {kEditMidSide, 0, 0.6f, 0.0f}},
    {"RSYN", {kEditResynth, 0, 0.5f, 0.0f}},   {"SUB", {kEditSub, 0, 0.4f, 0.0f}},
};

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSubHz = 55.0;
constexpr double kResynthStartPeriod = 100.0;  // frames, until the first usable crossing

using Buffer = std::vector<float>;

double editRate(int sampleRate) { return sampleRate > 1000 ? sampleRate : 44100.0; }

std::size_t sharedLength(const Buffer& left, const Buffer& right) { return std::min(left.size(), right.size()); }

void normalise(Buffer& left, Buffer& right) {
  float peak = 0.0f;
  for (const Buffer* channel : {&left, &right})
    for (float x : *channel) peak = std::max(peak, std::fabs(x));
  if (!(peak > 0.0001f)) return;
  const float gain = 0.999f / peak;
  for (Buffer* channel : {&left, &right})
    for (float& x : *channel) x *= gain;
}

void snap(Buffer& left, Buffer& right, double rate, float amount) {
  const std::size_t count = std::min(static_cast<std::size_t>(0.04 * rate), sharedLength(left, right));
  const float boost = 3.0f * amount;  // b - 1 with b = 3 amount + 1
  const float frames = static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float gain = (1.0f - static_cast<float>(i) / frames) * boost + 1.0f;
    left[i] = softClip(left[i] * gain);
    right[i] = softClip(right[i] * gain);
  }
}

// Each group of `hold` frames takes the quantised value of its first frame.
void crush(Buffer& left, Buffer& right, int mode, float amount) {
  const std::size_t n = sharedLength(left, right);
  if (n == 0) return;
  const float steps = std::ldexp(1.0f, std::clamp(mode, 1, 16));
  // Limited while still a float: a huge amount must never reach the integer conversion.
  const auto hold = static_cast<std::size_t>(limit<float>(std::trunc(amount), 1.0f, static_cast<float>(n)));
  auto quantise = [steps](float x) { return std::floor(steps * x + 0.5f) / steps; };
  for (std::size_t start = 0; start < n; start += hold) {
    const std::size_t end = std::min(start + hold, n);
    const float heldLeft = quantise(left[start]);
    const float heldRight = quantise(right[start]);
    std::fill(left.begin() + static_cast<std::ptrdiff_t>(start), left.begin() + static_cast<std::ptrdiff_t>(end), heldLeft);
    std::fill(right.begin() + static_cast<std::ptrdiff_t>(start), right.begin() + static_cast<std::ptrdiff_t>(end), heldRight);
  }
}

void fold(Buffer& left, Buffer& right, float amount) {
  const float drive = 4.0f * amount + 1.0f;
  for (Buffer* channel : {&left, &right})
    for (float& x : *channel) x = foldIntoUnit(x * drive);
}

void ring(Buffer& left, Buffer& right, double rate, float amount) {
  const double step = kTwoPi * amount / rate;
  double phase = 0.0;
  for (std::size_t i = 0, n = sharedLength(left, right); i < n; ++i, phase += step) {
    const auto carrier = static_cast<float>(std::sin(phase));
    left[i] *= carrier;
    right[i] *= carrier;
  }
}

void midSide(Buffer& left, Buffer& right, float amount) {
  const float width = amount + 1.0f;
  for (std::size_t i = 0, n = sharedLength(left, right); i < n; ++i) {
    const float mid = (left[i] + right[i]) / 2.0f;
    const float side = (left[i] - right[i]) / 2.0f * width;
    left[i] = mid + side;
    right[i] = mid - side;
  }
}

double resynthWave(int mode, double phase) {
  switch (mode) {
    case 0: return std::sin(kTwoPi * phase);
    case 1: return 2.0 * phase - 1.0;
    case 2: return phase < 0.5 ? 1.0 : -1.0;
    default: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
  }
}

// A wave locked to the left channel's upward crossings replaces part of the sound.
void resynthesise(Buffer& left, Buffer& right, int mode, float amount) {
  if (left.size() < 2 || right.size() < left.size()) return;
  double period = kResynthStartPeriod;
  double phase = 0.0;
  std::size_t lastCrossing = 0;
  const double dry = 1.0 - static_cast<double>(amount);
  for (std::size_t i = 1; i < left.size(); ++i) {
    if (left[i - 1] <= 0.0f && left[i] > 0.0f) {
      const std::size_t distance = i - lastCrossing;
      if (distance >= 5 && distance <= 3999) period = static_cast<double>(distance);
      lastCrossing = i;
      phase = 0.0;
    }
    phase += 1.0 / period;
    if (phase >= 1.0) phase -= 1.0;
    const double wave = 0.7 * amount * resynthWave(mode, phase);
    left[i] = static_cast<float>(dry * left[i] + wave);
    right[i] = static_cast<float>(dry * right[i] + wave);
  }
}

void addSub(Buffer& left, Buffer& right, double rate, float amount) {
  if (left.empty() || right.size() < left.size()) return;
  const double step = kTwoPi * kSubHz / rate;
  double phase = 0.0;
  for (std::size_t i = 0; i < left.size(); ++i, phase += step) {
    const auto tone = static_cast<float>(std::sin(phase)) * amount;
    left[i] += tone;
    right[i] += tone;
  }
}

void zeroNonFinite(Buffer& channel) {
  for (float& x : channel)
    if (!std::isfinite(x)) x = 0.0f;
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

void applySampleEdit(Buffer& left, Buffer& right, int sampleRate, const SampleEdit& edit) {
  if (!isSampleEditRecord(edit)) return;
  const double rate = editRate(sampleRate);
  switch (edit.type) {
    case kEditNormalise: normalise(left, right); break;
    case kEditReverse:
      std::reverse(left.begin(), left.end());
      std::reverse(right.begin(), right.end());
      break;
    case kEditSnap: snap(left, right, rate, edit.amount); break;
    case kEditCrush: crush(left, right, edit.mode, edit.amount); break;
    case kEditFold: fold(left, right, edit.amount); break;
    case kEditRing: ring(left, right, rate, edit.amount); break;
    case kEditMidSide: midSide(left, right, edit.amount); break;
    case kEditResynth: resynthesise(left, right, edit.mode, edit.amount); break;
    case kEditSub: addSub(left, right, rate, edit.amount); break;
    default: break;
  }
  zeroNonFinite(left);
  zeroNonFinite(right);
}
