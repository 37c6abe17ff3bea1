// The sines the sample edits take from the standard library, each computed once however many
// edits and pads use it. Values are the library's own, so an edit gives the same samples with or
// without them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

// float(sin(phase)) for the phases 0, step, step + step, ...: summed frame by frame as an edit
// sums its carrier's phase. One carrier per step, as long as the longest sound that needs it.
class CarrierSines {
 public:
  // Makes room for a carrier of `step` over `frames` frames.
  void require(double step, std::size_t frames);
  // Sums the phases; from then on every part is filled once, in any order and on any thread.
  void prepare();
  int partCount() const { return static_cast<int>(parts_.size()); }
  void fillPart(int part);
  // The carrier of `step`, as long as required and filled; null if none was.
  const float* find(double step) const;

 private:
  struct Carrier {
    double step = 0.0;
    std::vector<float> sines;
  };
  struct Part {
    int carrier;
    std::size_t first;
    std::size_t end;
    double phase;  // at `first`
  };
  std::vector<Carrier> carriers_;
  std::vector<Part> parts_;
};

// The resynthesis locks to upward crossings that many frames apart.
constexpr std::size_t kResynthShortestPeriod = 5;
constexpr std::size_t kResynthLongestPeriod = 3999;

// sin(2 pi phase) for the resynthesis wave, by its period and the frames since the last upward
// crossing: the phase restarts at each crossing and adds 1 / period from there, so those two
// determine it. Kept up to a bound of values; one instance per thread.
class ResynthSines {
 public:
  // The sines kept for `period`, from the frame after a crossing on.
  std::span<const double> kept(std::size_t period) const {
    return period < byPeriod_.size() ? std::span<const double>(byPeriod_[period]) : std::span<const double>();
  }
  // The sine for `phase`, which the period gives at `sinceCrossing`; kept when it is the next
  // frame missing there (spans from kept() may then be stale).
  double computed(std::size_t period, std::size_t sinceCrossing, double phase);
  // Room for one sound's wave, reused from edit to edit.
  std::vector<double>& waves() { return waves_; }

 private:
  std::vector<std::vector<double>> byPeriod_;
  std::vector<double> waves_;
  std::size_t kept_ = 0;
};
