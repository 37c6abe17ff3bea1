#include "samples/edit_sines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Frames per part: enough to be worth a thread's turn, few enough to share out a long carrier.
constexpr std::size_t kPartFrames = 8192;
// About 2 MB of resynthesis sines per thread at most; beyond it they are computed each time.
constexpr std::size_t kMostResynthSines = std::size_t{1} << 18;

}  // namespace

void CarrierSines::require(double step, std::size_t frames) {
  auto found = std::find_if(carriers_.begin(), carriers_.end(), [step](const Carrier& c) { return c.step == step; });
  if (found == carriers_.end()) found = carriers_.insert(carriers_.end(), Carrier{step, {}});
  if (found->sines.size() < frames) found->sines.resize(frames);
}

void CarrierSines::prepare() {
  parts_.clear();
  for (int c = 0; c < static_cast<int>(carriers_.size()); ++c) {
    const Carrier& carrier = carriers_[static_cast<std::size_t>(c)];
    double phase = 0.0;
    for (std::size_t first = 0; first < carrier.sines.size(); first += kPartFrames) {
      const std::size_t end = std::min(first + kPartFrames, carrier.sines.size());
      parts_.push_back({c, first, end, phase});
      for (std::size_t i = first; i < end; ++i) phase += carrier.step;
    }
  }
}

void CarrierSines::fillPart(int part) {
  const Part& p = parts_[static_cast<std::size_t>(part)];
  Carrier& carrier = carriers_[static_cast<std::size_t>(p.carrier)];
  double phase = p.phase;
  for (std::size_t i = p.first; i < p.end; ++i, phase += carrier.step)
    carrier.sines[i] = static_cast<float>(std::sin(phase));
}

const float* CarrierSines::find(double step) const {
  for (const Carrier& carrier : carriers_)
    if (carrier.step == step) return carrier.sines.data();
  return nullptr;
}

double ResynthSines::computed(std::size_t period, std::size_t sinceCrossing, double phase) {
  if (byPeriod_.empty()) byPeriod_.resize(kResynthLongestPeriod + 1);
  std::vector<double>& sines = byPeriod_[period];
  const double sine = std::sin(2.0 * std::numbers::pi * phase);
  // Frames after a crossing come in order, so the next one missing is the next one reached.
  if (sinceCrossing == sines.size() && kept_ < kMostResynthSines) {
    sines.push_back(sine);
    ++kept_;
  }
  return sine;
}
