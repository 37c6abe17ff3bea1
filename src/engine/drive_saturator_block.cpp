#include "engine/drive_saturator_block.h"

#include <cstdint>

#include "engine/drive_saturator.h"
#include "engine/drive_stages.h"

namespace {

// Whether tanhSatPair would take its table path at every sample of the run.
bool runInsideTable(const DriveSaturator& sat, bool kept, Pair k, const Pair* in, int n) {
  int inside = 3;
  for (int i = 0; i < n; ++i) inside &= laneMask(insideLnCoshTable(in[i] * k));
  return inside == 3 && (kept || bothInsideLnCoshTable(load(sat.previousIn) * k));
}

// A run that leaves the table somewhere goes sample by sample, repairs and all.
[[gnu::noinline]] void tanhSatSampleBySample(DriveSaturator& sat, const double* k, const Pair* in, Pair* out,
                                             int n) {
  for (int i = 0; i < n; ++i) out[i] = tanhSatPair(in[i], sat, saturatorK(k[i]));
}

// ln cosh at each sample's argument, in two passes: where each falls in the table, then the
// points' expansions. The indices reach the second pass through memory rather than a register
// move each, and neither pass's chain from one sample's load to its store is long.
template <typename ArgumentAt>
void lnCoshRun(ArgumentAt argumentAt, Pair* out, int n) {
  alignas(16) std::int32_t index[kSaturatorRunMax][4];
  Pair offset[kSaturatorRunMax];
  for (int i = 0; i < n; ++i) {
    const PointPlaces at = lnCoshPlaces(absolute(argumentAt(i)));
    _mm_store_si128(reinterpret_cast<__m128i*>(index[i]), at.index);
    offset[i] = at.offset;
  }
  for (int i = 0; i < n; ++i) {
    out[i] = lnCoshFromPoints(lnCoshTable.points[index[i][0]], lnCoshTable.points[index[i][1]], offset[i]);
  }
}

// The midpoint forms of the listed samples, in passes as the lookups are.
template <typename DriveAt>
void midpointRun(const int* at, int count, const Pair* mid, const PairBits* tiny, DriveAt driveAt, Pair* y) {
  Pair argument[kSaturatorRunMax];
  TanhNearPoints near[kSaturatorRunMax];
  bool inside[kSaturatorRunMax];
  for (int t = 0; t < count; ++t) argument[t] = midpointArgument(mid[at[t]], driveAt(at[t]));
  for (int t = 0; t < count; ++t) {
    inside[t] = bothInsideLnCoshTable(argument[t]);
    if (inside[t]) near[t] = tanhNearPoints(absolute(argument[t]));
  }
  for (int t = 0; t < count; ++t) {
    const int i = at[t];
    const Pair tanh = inside[t] ? tanhFromNearPoints(near[t], argument[t]) : tableTanhScalars(argument[t]);
    y[i] = select(tiny[i], tanh / load(driveAt(i).lanes), y[i]);
  }
}

// The quotients of the whole run, then the midpoint forms of the samples that need them, found
// without a branch: quiet passages take the midpoint form at about half the samples, in stretches
// a branch per sample would mispredict at every turn. lnCoshBefore[i]: ln cosh at sample i's
// previous input with sample i's k.
template <typename DriveAt>
void finishRun(Pair previous, const Pair* in, const Pair* lnCoshAt, const Pair* lnCoshBefore, DriveAt driveAt,
               Pair* out, int n) {
  Pair mid[kSaturatorRunMax];
  Pair y[kSaturatorRunMax];
  PairBits tiny[kSaturatorRunMax];
  int tinyAt[kSaturatorRunMax];
  int tinyCount = 0;
  Pair p = previous;
  for (int i = 0; i < n; ++i) {
    const Pair x = in[i];
    mid[i] = (x + p) * both(0.5);
    const Pair step = x - p;
    y[i] = lnCoshQuotient(step, lnCoshAt[i], lnCoshBefore[i], driveAt(i));
    tiny[i] = tinySteps(step);
    tinyAt[tinyCount] = i;
    tinyCount += laneMask(tiny[i]) != 0;
    p = x;
  }
  midpointRun(tinyAt, tinyCount, mid, tiny, driveAt, y);
  for (int i = 0; i < n; ++i) out[i] = y[i] - mid[i] + in[i];  // in may be out: read before written
}

}  // namespace

void tanhSatRun(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n) {
  const Pair k = load(drive.lanes);
  const bool kept = sat.lnCoshK == drive.k;
  if (n <= 0) return;
  if (!runInsideTable(sat, kept, k, in, n)) {
    for (int i = 0; i < n; ++i) out[i] = tanhSatPair(in[i], sat, drive);
    return;
  }
  // lnCosh[i + 1] at input i, lnCosh[0] at the input before the run.
  Pair lnCosh[kSaturatorRunMax + 1];
  const Pair p0 = load(sat.previousIn);
  lnCosh[0] = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * k);
  lnCoshRun([&](int i) { return in[i] * k; }, lnCosh + 1, n);
  const Pair last = in[n - 1];
  finishRun(p0, in, lnCosh + 1, lnCosh, [&drive](int) -> const DriveSaturatorK& { return drive; }, out, n);
  store(sat.previousIn, last);
  store(sat.previousLnCosh, lnCosh[n]);
  sat.lnCoshK = drive.k;
}

// ln cosh at the previous input is looked up again with each sample's k; where k did not change
// that is the value tanhSatPair keeps, bit for bit.
void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n) {
  if (n <= 0) return;
  const bool kept = sat.lnCoshK == k[0];
  int inside = kept || bothInsideLnCoshTable(load(sat.previousIn) * both(k[0])) ? 3 : 0;
  for (int i = 0; i < n; ++i) {
    inside &= laneMask(insideLnCoshTable(in[i] * both(k[i])));
    if (i > 0) inside &= laneMask(insideLnCoshTable(in[i - 1] * both(k[i])));
  }
  if (inside != 3) {
    tanhSatSampleBySample(sat, k, in, out, n);
    return;
  }
  Pair lnCoshAt[kSaturatorRunMax];
  Pair lnCoshBefore[kSaturatorRunMax];
  const Pair p0 = load(sat.previousIn);
  lnCoshRun([&](int i) { return in[i] * both(k[i]); }, lnCoshAt, n);
  // Sample 0's previous input is the run's p0; the others' are the run's own.
  lnCoshRun([&](int i) { return (i == 0 ? p0 : in[i - 1]) * both(k[i]); }, lnCoshBefore, n);
  if (kept) lnCoshBefore[0] = load(sat.previousLnCosh);
  const Pair last = in[n - 1];
  finishRun(p0, in, lnCoshAt, lnCoshBefore, [k](int i) { return saturatorK(k[i]); }, out, n);
  store(sat.previousIn, last);
  store(sat.previousLnCosh, lnCoshAt[n - 1]);
  sat.lnCoshK = k[n - 1];
}
