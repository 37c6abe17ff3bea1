/*
 * Writes the patterns into the saved-state text as differences from the factory grooves, and reads
 * them back. Both directions share one compact reference, built on first use, that holds the
 * factory's flags and its non-default cells. Saving walks the touched bars of each pattern beside
 * that reference and emits a "B" record for flags or a "C" record for a cell where they differ.
 * Loading first returns the engine to the factory state, because the text says nothing of what
 * matches it, and then applies the records one by one. Cells pass through a plain value struct in
 * both directions, which makes comparing and copying uniform.
 */
#include "host/pattern_section.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/chunk_cursor.h"
#include "shared/decimal_text.h"

namespace {

// Loading finds the section by this exact text, so changing it makes sections saved earlier go
// unread.
constexpr std::string_view kPatternMarker = "|PAT1:";
constexpr int kValueDecimals = 5;

// A step cell as plain values, in the record's order.
struct CellValues {
  // valuesOf fills this struct by position. A float moved here but not there would swap with its
  // neighbour without a compile error.
  float velocity;
  int ratchet;
  bool reverse;
  float cutoff, resonance, pitch, pan, gate, late, delaySend, delaySendShown;
  bool muted, triplet;
};

[[gnu::always_inline]] inline CellValues valuesOf(const StepCell& cell) {
  return {cell.velocity, cell.ratchet, cell.reverse, cell.cutoff, cell.resonance, cell.pitch, cell.pan, cell.gate,
          cell.late,     cell.delaySend, cell.delaySendShown, cell.muted, cell.triplet};
}

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// Bitwise, so a signed zero or an odd value is saved too; without branches, as nearly every cell
// of a pattern compares equal.
[[gnu::always_inline]] inline bool sameValues(const CellValues& a, const CellValues& b) {
  // XOR leaves zero only for identical bits, and OR gathers any difference. Thus 0.0 and -0.0
  // differ, while a NaN equals itself when its bits match.
  const std::uint32_t floats = (bitsOf(a.velocity) ^ bitsOf(b.velocity)) | (bitsOf(a.cutoff) ^ bitsOf(b.cutoff)) |
                               (bitsOf(a.resonance) ^ bitsOf(b.resonance)) | (bitsOf(a.pitch) ^ bitsOf(b.pitch)) |
                               (bitsOf(a.pan) ^ bitsOf(b.pan)) | (bitsOf(a.gate) ^ bitsOf(b.gate)) |
                               (bitsOf(a.late) ^ bitsOf(b.late)) | (bitsOf(a.delaySend) ^ bitsOf(b.delaySend)) |
                               (bitsOf(a.delaySendShown) ^ bitsOf(b.delaySendShown));
  const unsigned others = static_cast<unsigned>(a.ratchet ^ b.ratchet) | (a.reverse ^ b.reverse) |
                          (a.muted ^ b.muted) | (a.triplet ^ b.triplet);
  return (floats | others) == 0;
}

// Bar 0 is the lowest bit: bars 0 and 2 enabled give 5. applyBarRecord unpacks the same layout.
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

// The factory grooves as the writer compares with them, built once per process: which steps of
// each lane's bar differ from the reset cell, those cells, and each pattern's bar and chain flags.
struct FactoryReference {
  // Bit n stands for step n. Set bits tell how many entries of cells belong to the bar, starting
  // at its firstCell, so no count is stored.
  std::uint16_t changedSteps[kPatternCount][kLaneCount][kBarCount] = {};
  std::uint32_t firstCell[kPatternCount][kLaneCount][kBarCount] = {};  // of the bar's changed steps
  std::vector<CellValues> cells;  // in pattern, lane, bar, step order
  int bars[kPatternCount] = {};
  int chains[kPatternCount] = {};
};

const CellValues& resetCell() {
  static const CellValues reset = valuesOf(StepCell{});
  return reset;
}

// The static local is built by the first caller and any concurrent caller waits for it. Afterwards
// it is only read, so references into it stay valid while the process runs normally.
const FactoryReference& factoryReference() {
  static const std::unique_ptr<const FactoryReference> reference = [] {
    struct Grooves {
      Pattern patterns[kPatternCount];
    };
    const auto built = std::make_unique<Grooves>();  // 6 MB: on the heap, and only until compacted
    fillFactoryGrooves(built->patterns);
    const Pattern* grooves = built->patterns;
    auto made = std::make_unique<FactoryReference>();
    for (int p = 0; p < kPatternCount; ++p) {
      made->bars[p] = barMask(grooves[p]);
      made->chains[p] = chainMask(grooves[p]);
      for (int lane = 0; lane < kLaneCount; ++lane)
        for (int bar = 0; bar < kBarCount; ++bar) {
          // Recorded before the bar's steps are scanned, so it is the index its first changed cell
          // will get. A bar with no changes gets the start of the next one, which FactoryBar never
          // reads.
          made->firstCell[p][lane][bar] = static_cast<std::uint32_t>(made->cells.size());
          for (int step = 0; step < kStepCount; ++step) {
            const CellValues cell = valuesOf(grooves[p].lanes[lane].bars[bar].steps[step]);
            if (sameValues(cell, resetCell())) continue;
            made->changedSteps[p][lane][bar] |= static_cast<std::uint16_t>(1u << step);
            made->cells.push_back(cell);
          }
        }
    }
    return made;
  }();
  return *reference;
}

// The factory's cells of one bar, step 0 first.
class FactoryBar {
 public:
  // The cell pointer may stand one past the last cell when the bar has no changes; next then
  // returns only the reset cell and never follows it.
  FactoryBar(const FactoryReference& factory, int pattern, int lane, int bar)
      : changed_(factory.changedSteps[pattern][lane][bar]),
        cell_(factory.cells.data() + factory.firstCell[pattern][lane][bar]),
        reset_(resetCell()) {}
  // Call it exactly once per step, in order, since the cell pointer advances only on changed
  // steps. With changed bits 0 and 4, calls give the first stored cell, three reset cells, then
  // the second stored cell.
  const CellValues& next() {
    const bool changed = (changed_ >> step_++ & 1) != 0;
    return changed ? *cell_++ : reset_;
  }

 private:
  unsigned changed_;
  int step_ = 0;
  const CellValues* cell_;
  const CellValues& reset_;
};

// Calls visit(lane, bar) for each touched bar of the pattern, in lane and bar order.
template <typename Visit>
void forTouchedBars(const Pattern& pattern, Visit visit) {
  // Clearing the lowest set bit each round visits only marked bars: a mask of binary 101 visits
  // bar 0, then bar 2. The mask is read once per lane, so a bar marked during the visits to that
  // lane is not included.
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (unsigned touched = pattern.lanes[lane].touchedBars.load() & 0xFF; touched != 0; touched &= touched - 1)
      visit(lane, std::countr_zero(touched));
}

// Every value gets a comma, the last one too, so a record's final number has to be appended
// separately.
void appendInts(std::string& text, std::initializer_list<int> values) {
  for (int value : values) {
    appendInteger(text, value);
    text += ',';
  }
}

// A cell record is written into one buffer and appended at once: a full state has thousands.
constexpr std::size_t kCellRecordLength = 1 + 6 * (kIntegerLength + 1) + 9 * (kExactDecimalLength + 1) + 4;

void appendCell(std::string& text, int pattern, int lane, int bar, int step, const CellValues& cell) {
  // Nothing checks the bounds while writing. The length covers the letter, six integers and nine
  // decimals each with a comma, and four characters for the last two flags and their separators; a
  // new field must be added to it.
  char record[kCellRecordLength];
  char* out = record;
  *out++ = 'C';
  auto integer = [&out](int x) {
    out = writeInteger(out, x);
    *out++ = ',';
  };
  auto value = [&out](float x) {
    out = writeExactDecimal(out, x, kValueDecimals);
    *out++ = ',';
  };
  for (int x : {pattern, lane, bar, step}) integer(x);
  value(cell.velocity);
  integer(cell.ratchet);
  integer(cell.reverse ? 1 : 0);
  for (float x : {cell.cutoff, cell.resonance, cell.pitch, cell.pan, cell.gate, cell.late, cell.delaySend,
                  cell.delaySendShown})
    value(x);
  *out++ = cell.muted ? '1' : '0';
  *out++ = ',';
  *out++ = cell.triplet ? '1' : '0';
  *out++ = ';';
  text.append(record, static_cast<std::size_t>(out - record));
}

// The limit is inclusive. The result is used as an array index, so a record that fails here must
// not be applied.
bool readInRange(ChunkCursor& cursor, int last, int& value) {
  return readIntThen(cursor, ',', value) && value >= 0 && value <= last;
}

bool readFiniteThen(ChunkCursor& cursor, float& value) {
  return readFloat(cursor, value) && std::isfinite(value) && skipChar(cursor, ',');
}

// All three numbers are checked before anything is stored, so a rejected record leaves the pattern
// alone. "B0,5,3;" enables bars 0 and 2 and chains lanes 0 and 1 of pattern 0. The mask tests also
// reject negative numbers, whose high bits are set.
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

void assignValues(StepCell& cell, const CellValues& values) {
  cell.velocity = values.velocity;
  cell.ratchet = values.ratchet;
  cell.reverse = values.reverse;
  cell.cutoff = values.cutoff;
  cell.resonance = values.resonance;
  cell.pitch = values.pitch;
  cell.pan = values.pan;
  cell.gate = values.gate;
  cell.late = values.late;
  cell.delaySend = values.delaySend;
  cell.delaySendShown = values.delaySendShown;
  cell.muted = values.muted;
  cell.triplet = values.triplet;
}

// Reads in the order appendCell writes. Everything goes into a local first, so a record that
// breaks off midway changes no cell.
bool applyCellRecord(Engine& engine, ChunkCursor& cursor) {
  int pattern = 0, lane = 0, bar = 0, step = 0;
  CellValues v{};
  if (!readInRange(cursor, kPatternCount - 1, pattern) || !readInRange(cursor, kLaneCount - 1, lane) ||
      !readInRange(cursor, kBarCount - 1, bar) || !readInRange(cursor, kStepCount - 1, step) ||
      !readFiniteThen(cursor, v.velocity) || !readIntThen(cursor, ',', v.ratchet) || !readFlag(cursor, v.reverse) ||
      !skipChar(cursor, ','))
    return false;
  for (float* x : {&v.cutoff, &v.resonance, &v.pitch, &v.pan, &v.gate, &v.late, &v.delaySend, &v.delaySendShown})
    if (!readFiniteThen(cursor, *x)) return false;
  if (!readFlag(cursor, v.muted) || !skipChar(cursor, ',') || !readFlag(cursor, v.triplet)) return false;
  assignValues(writableBar(engine.patterns[pattern].lanes[lane], bar).steps[step], v);
  return true;
}

// Only touched bars can differ from the factory's, and only what differs is written back.
void resetToFactory(Engine& engine) {
  // The flags are few and are stored outright; the cells are compared first, and only within
  // touched bars.
  const FactoryReference& factory = factoryReference();
  for (int p = 0; p < kPatternCount; ++p) {
    Pattern& pattern = engine.patterns[p];
    for (int bar = 0; bar < kBarCount; ++bar) pattern.barEnabled[bar].store((factory.bars[p] >> bar & 1) != 0);
    pattern.currentBar.store(0);
    pattern.playingBar.store(0);
    for (int lane = 0; lane < kLaneCount; ++lane) pattern.lanes[lane].chain.store((factory.chains[p] >> lane & 1) != 0);
    forTouchedBars(pattern, [&](int lane, int bar) {
      FactoryBar reference(factory, p, lane, bar);
      for (StepCell& cell : pattern.lanes[lane].bars[bar].steps) {
        const CellValues& wanted = reference.next();
        if (!sameValues(valuesOf(cell), wanted)) assignValues(cell, wanted);
      }
    });
    // Cleared only after the walk above, which relies on these bits to find the bars to restore.
    for (Lane& lane : pattern.lanes) lane.touchedBars.store(0);
  }
}

}  // namespace

// The marker is written even when nothing differs. Loading such a state then still brings the
// factory grooves back instead of keeping the current patterns.
void appendPatternSection(std::string& text, const Engine& engine) {
  const FactoryReference& factory = factoryReference();
  text += kPatternMarker;
  for (int p = 0; p < kPatternCount; ++p) {
    const Pattern& pattern = engine.patterns[p];
    // One record carries both masks in full, even if only one differs, because applyBarRecord sets
    // every bar and chain flag from it.
    if (barMask(pattern) != factory.bars[p] || chainMask(pattern) != factory.chains[p]) {
      text += 'B';
      appendInts(text, {p, barMask(pattern)});
      appendInteger(text, chainMask(pattern));
      text += ';';
    }
    forTouchedBars(pattern, [&](int lane, int bar) {
      FactoryBar reference(factory, p, lane, bar);
      for (int step = 0; step < kStepCount; ++step) {
        const CellValues cell = valuesOf(pattern.lanes[lane].bars[bar].steps[step]);
        // next runs for every step, whether or not the cell is written, which keeps the reference
        // aligned with the step counter.
        if (!sameValues(cell, reference.next())) appendCell(text, p, lane, bar, step, cell);
      }
    });
  }
}

void applyPatternSection(Engine& engine, const char* first, const char* end) {
  ChunkCursor section{first, end};
  if (!findSection(first, end, kPatternMarker, section)) return;
  // Without this, edits made before loading would survive wherever the section has no record for
  // them.
  resetToFactory(engine);
  while (!atEnd(section)) {
    const char kind = peekChar(section);
    // Moving past the letter first means each round advances, so unknown characters cannot stall
    // the loop.
    ++section.at;
    // Parsing works on a copy. If it fails, section still stands just after the letter, and the
    // search for the next ';' starts there, not from wherever the parser stopped.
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
