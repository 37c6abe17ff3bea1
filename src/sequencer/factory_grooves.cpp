// The factory grooves every new instance starts with: groove 0 is written out,
// grooves 1..63 are generated from their number.
#include <initializer_list>

#include "sequencer/pattern.h"

namespace {

struct GrooveHit {
  int pad;
  int step;
  float velocity;
  int ratchet;
};

constexpr GrooveHit kGroove0Bar0[] = {
    {0, 0, 0.95f, 1},  {0, 4, 0.95f, 1},  {0, 8, 0.95f, 1},  {0, 12, 0.95f, 1},
    {1, 4, 0.90f, 1},  {1, 12, 0.92f, 1}, {2, 12, 0.85f, 1},
    {4, 0, 0.82f, 1},  {4, 1, 0.62f, 1},  {4, 2, 0.62f, 1},  {4, 3, 0.62f, 1},
    {4, 4, 0.82f, 1},  {4, 5, 0.62f, 1},  {4, 6, 0.62f, 1},  {4, 7, 0.62f, 1},
    {4, 8, 0.82f, 1},  {4, 9, 0.62f, 1},  {4, 10, 0.62f, 1}, {4, 11, 0.62f, 1},
    {4, 12, 0.82f, 1}, {4, 13, 0.62f, 1}, {4, 14, 0.62f, 2}, {4, 15, 0.62f, 4},
    {5, 2, 0.70f, 1},  {5, 10, 0.75f, 1},
};
// The tables for bars 1 to 3 list only additions and overrides, since each bar starts as a copy of
// the one before it.
constexpr GrooveHit kGroove0Bar1[] = {
    {6, 2, 0.80f, 1}, {6, 6, 0.82f, 1}, {6, 10, 0.80f, 1}, {6, 14, 0.85f, 1}, {1, 7, 0.45f, 1},
};
constexpr GrooveHit kGroove0Bar2[] = {
    {0, 10, 0.88f, 1}, {7, 3, 0.75f, 1}, {7, 6, 0.78f, 1}, {7, 11, 0.82f, 1},
};
constexpr GrooveHit kGroove0Bar3[] = {
    {1, 10, 0.70f, 1}, {1, 12, 0.85f, 1}, {1, 13, 0.88f, 1}, {1, 14, 0.92f, 2}, {1, 15, 0.98f, 4},
    {14, 0, 0.85f, 1},
};

template <int N>
void writeHits(Pattern& pattern, int bar, const GrooveHit (&hits)[N]) {
  // Only velocity and ratchet are stored, so the other fields keep what the reset or the copied
  // bar left there.
  for (const GrooveHit& hit : hits) {
    StepCell& cell = pattern.lanes[hit.pad].bars[bar].steps[hit.step];
    cell.velocity.store(hit.velocity);
    cell.ratchet.store(hit.ratchet);
  }
}

// Bars 1..3 are prepared variations; only bar 0 plays until the user enables more.
void writeGroove0(Pattern& pattern) {
  // Each bar must be finished before it is copied, because hits build up: lane 1 step 12 is 0.92
  // in bars 0 to 2, then 0.85 in bar 3.
  writeHits(pattern, 0, kGroove0Bar0);
  copyBar(pattern, 0, 1);
  writeHits(pattern, 1, kGroove0Bar1);
  copyBar(pattern, 1, 2);
  writeHits(pattern, 2, kGroove0Bar2);
  copyBar(pattern, 2, 3);
  writeHits(pattern, 3, kGroove0Bar3);
  // copyBar enabled bars 1 to 3, so this has to come after the copies.
  for (int bar = 0; bar < kBarCount; ++bar) pattern.barEnabled[bar].store(bar == 0);
}

bool isOneOf(int value, std::initializer_list<int> set) {
  for (int member : set)
    if (value == member) return true;
  return false;
}

void writeGeneratedStep(Pattern& pattern, int groove, int bar, int step) {
  const int variant = groove % 8;
  // Moves the pattern five steps earlier with each bar. In groove 4, f is 3, 7, 11 or 14 at steps
  // 7, 11, 15 and 2 of bar 0, but at steps 2, 6, 10 and 13 of bar 1.
  const int f = (3 * groove + 5 * bar + step) % 16;
  auto cell = [&](int pad) -> StepCell& { return pattern.lanes[pad].bars[bar].steps[step]; };

  if (step % 4 == 0)
    cell(0).velocity.store(0.9f);
  else if ((variant >= 4 && isOneOf(f, {3, 7, 11, 14})) || (variant == 2 && step == 10))
    cell(0).velocity.store(0.64f);

  if (step == 4 || step == 12)
    cell(1).velocity.store(0.88f);
  else if ((variant == 1 && step == 15) || (variant == 6 && step == 6))
    cell(1).velocity.store(0.56f);

  if (step % 2 == 0)
    cell(4).velocity.store(step % 4 == 0 ? 0.78f : 0.52f);
  else if (variant == 3 && step % 4 == 3)
    cell(4).velocity.store(0.52f);

  if ((variant == 0 || variant == 5) && step % 4 == 2) cell(6).velocity.store(0.62f);

  // Velocity runs from 0.48 to 0.72 in four levels: groove 2, bar 0, step 3 gives f = 9 and 0.48 +
  // 0.08 * 1 = 0.56.
  if ((variant == 2 || variant == 7) && isOneOf(f, {2, 9, 13}))
    cell(7).velocity.store(0.48f + 0.08f * static_cast<float>((step + groove) % 4));

  if (variant == 4 && (step == 14 || step == 15)) {
    cell(1).ratchet.store(step == 14 ? 2 : 4);
    cell(1).velocity.store(step == 14 ? 0.70f : 0.82f);
  }

  // Both offsets are stored on silent steps too. Lane 4's leaves out the bar, so it repeats in
  // each bar of the groove.
  cell(0).late.store((step + bar + groove) % 5 == 0 ? 0.025f : 0.0f);
  cell(4).late.store((step + groove) % 3 == 0 ? -0.018f : 0.0f);
}

void writeGeneratedGroove(Pattern& pattern, int groove) {
  // Two to four bars: groove 3 gets 2, groove 1 gets 3, groove 2 gets 4. Later bars stay as reset.
  const int bars = groove % 3 + 2;
  for (int bar = 0; bar < kBarCount; ++bar) pattern.barEnabled[bar].store(bar < bars);
  for (int bar = 0; bar < bars; ++bar)
    for (int step = 0; step < kStepCount; ++step) writeGeneratedStep(pattern, groove, bar, step);
}

}  // namespace

void fillFactoryGrooves(Pattern (&patterns)[kPatternCount]) {
  // The reset comes first because the groove writers store only some fields of some cells.
  for (Pattern& pattern : patterns) resetPattern(pattern);
  writeGroove0(patterns[0]);
  for (int groove = 1; groove < kPatternCount; ++groove) writeGeneratedGroove(patterns[groove], groove);
  // Must stay last: resetPattern and copyBar both mark bars touched through writableBar.
  for (Pattern& pattern : patterns)
    for (Lane& lane : pattern.lanes) lane.touchedBars.store(0);
}
