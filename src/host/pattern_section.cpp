#include "host/pattern_section.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/chunk_cursor.h"
#include "host/decimal_text.h"

namespace {

constexpr std::string_view kPatternMarker = "|PAT1:";
constexpr int kValueDecimals = 5;
constexpr int kCellFloats = 9;  // the float fields of a step cell, in the record's order

// Built once per process: what every instance's patterns are compared with when saved.
struct FactoryGrooves {
  Pattern patterns[kPatternCount];
};

const FactoryGrooves& factoryGrooves() {
  static const std::unique_ptr<const FactoryGrooves> grooves = [] {
    auto made = std::make_unique<FactoryGrooves>();
    fillFactoryGrooves(made->patterns);
    return made;
  }();
  return *grooves;
}

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// The cell's floats in record order: velocity, cutoff, resonance, pitch, pan, gate, late, send, shown send.
void cellFloats(const StepCell& cell, float (&out)[kCellFloats]) {
  const float values[kCellFloats] = {cell.velocity, cell.cutoff, cell.resonance, cell.pitch,         cell.pan,
                                     cell.gate,     cell.late,   cell.delaySend, cell.delaySendShown};
  for (int i = 0; i < kCellFloats; ++i) out[i] = values[i];
}

// Bitwise, so a signed zero or an odd value is saved too.
bool sameCell(const StepCell& a, const StepCell& b) {
  float x[kCellFloats], y[kCellFloats];
  cellFloats(a, x);
  cellFloats(b, y);
  for (int i = 0; i < kCellFloats; ++i)
    if (bitsOf(x[i]) != bitsOf(y[i])) return false;
  return a.ratchet == b.ratchet && a.reverse == b.reverse && a.muted == b.muted && a.triplet == b.triplet;
}

int barMask(const Pattern& pattern) {
  int mask = 0;
  for (int bar = 0; bar < kBarCount; ++bar) mask |= pattern.barEnabled[bar].load() ? 1 << bar : 0;
  return mask;
}

int chainMask(const Pattern& pattern) {
  int mask = 0;
  for (int lane = 0; lane < kLaneCount; ++lane) mask |= pattern.lanes[lane].chain.load() ? 1 << lane : 0;
  return mask;
}

void appendInts(std::string& text, std::initializer_list<int> values) {
  for (int value : values) text += std::to_string(value) + ',';
}

void appendCell(std::string& text, int pattern, int lane, int bar, int step, const StepCell& cell) {
  text += 'C';
  appendInts(text, {pattern, lane, bar, step});
  float floats[kCellFloats];
  cellFloats(cell, floats);
  auto value = [&](float x) {
    appendExactDecimal(text, x, kValueDecimals);
    text += ',';
  };
  value(floats[0]);
  appendInts(text, {cell.ratchet.load(), cell.reverse.load() ? 1 : 0});
  for (int i = 1; i < kCellFloats; ++i) value(floats[i]);
  text += cell.muted.load() ? '1' : '0';
  text += ',';
  text += cell.triplet.load() ? '1' : '0';
  text += ';';
}

bool readInRange(ChunkCursor& cursor, int last, int& value) {
  return readIntThen(cursor, ',', value) && value >= 0 && value <= last;
}

bool readFiniteThen(ChunkCursor& cursor, float& value) {
  return readFloat(cursor, value) && std::isfinite(value) && skipChar(cursor, ',');
}

bool applyBarRecord(Engine& engine, ChunkCursor& cursor) {
  int pattern = 0, bars = 0, chains = 0;
  if (!readInRange(cursor, kPatternCount - 1, pattern) || !readIntThen(cursor, ',', bars) ||
      !readInt(cursor, chains) || (bars & ~0xFF) != 0 || (chains & ~0xFFFF) != 0)
    return false;
  Pattern& target = engine.patterns[pattern];
  for (int bar = 0; bar < kBarCount; ++bar) target.barEnabled[bar].store((bars >> bar & 1) != 0);
  for (int lane = 0; lane < kLaneCount; ++lane) target.lanes[lane].chain.store((chains >> lane & 1) != 0);
  return true;
}

bool applyCellRecord(Engine& engine, ChunkCursor& cursor) {
  int pattern = 0, lane = 0, bar = 0, step = 0, ratchet = 0;
  bool reverse = false, muted = false, triplet = false;
  float f[kCellFloats];
  if (!readInRange(cursor, kPatternCount - 1, pattern) || !readInRange(cursor, kLaneCount - 1, lane) ||
      !readInRange(cursor, kBarCount - 1, bar) || !readInRange(cursor, kStepCount - 1, step) ||
      !readFiniteThen(cursor, f[0]) || !readIntThen(cursor, ',', ratchet) || !readFlag(cursor, reverse) ||
      !skipChar(cursor, ','))
    return false;
  for (int i = 1; i < kCellFloats; ++i)
    if (!readFiniteThen(cursor, f[i])) return false;
  if (!readFlag(cursor, muted) || !skipChar(cursor, ',') || !readFlag(cursor, triplet)) return false;
  StepCell& cell = engine.patterns[pattern].lanes[lane].bars[bar].steps[step];
  cell.velocity = f[0];
  cell.ratchet = ratchet;
  cell.reverse = reverse;
  cell.cutoff = f[1];
  cell.resonance = f[2];
  cell.pitch = f[3];
  cell.pan = f[4];
  cell.gate = f[5];
  cell.late = f[6];
  cell.delaySend = f[7];
  cell.delaySendShown = f[8];
  cell.muted = muted;
  cell.triplet = triplet;
  return true;
}

void resetToFactory(Engine& engine) {
  fillFactoryGrooves(engine.patterns);
  for (Pattern& pattern : engine.patterns)
    for (Lane& lane : pattern.lanes) lane.chain.store(true);
}

}  // namespace

void appendPatternSection(std::string& text, const Engine& engine) {
  const FactoryGrooves& factory = factoryGrooves();
  text += kPatternMarker;
  for (int p = 0; p < kPatternCount; ++p) {
    const Pattern& pattern = engine.patterns[p];
    const Pattern& reference = factory.patterns[p];
    if (barMask(pattern) != barMask(reference) || chainMask(pattern) != chainMask(reference)) {
      text += 'B';
      appendInts(text, {p, barMask(pattern)});
      text += std::to_string(chainMask(pattern)) + ';';
    }
    for (int lane = 0; lane < kLaneCount; ++lane)
      for (int bar = 0; bar < kBarCount; ++bar)
        for (int step = 0; step < kStepCount; ++step) {
          const StepCell& cell = pattern.lanes[lane].bars[bar].steps[step];
          if (!sameCell(cell, reference.lanes[lane].bars[bar].steps[step])) appendCell(text, p, lane, bar, step, cell);
        }
  }
}

void applyPatternSection(Engine& engine, const char* first, const char* end) {
  ChunkCursor section{first, end};
  if (!findSection(first, end, kPatternMarker, section)) return;
  resetToFactory(engine);
  while (!atEnd(section)) {
    const char kind = peekChar(section);
    ++section.at;
    ChunkCursor record = section;
    const bool applied = kind == 'B'   ? applyBarRecord(engine, record)
                         : kind == 'C' ? applyCellRecord(engine, record)
                                       : false;
    // A record ends at its ';'; a damaged one is passed over to the next.
    if (applied && skipChar(record, ';'))
      section = record;
    else
      skipPast(section, ';');
  }
}
