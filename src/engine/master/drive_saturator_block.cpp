#include "engine/master/drive_saturator_block.h"

#include <cstdint>

#include "engine/master/drive_saturator.h"
#include "engine/master/drive_stages.h"

namespace {

// A run that leaves the table somewhere goes sample by sample, repairs and all.
[[gnu::noinline]] void tanhSatSampleBySample(DriveSaturator& sat, const double* k, const Pair* in, Pair* out,
                                             int n) {
  for (int i = 0; i < n; ++i) out[i] = tanhSatPair(in[i], sat, saturatorK(k[i]));
}

// Where each sample's argument falls in the table. The indices reach the pass that reads the
// points through memory rather than a register move each, and neither pass's chain from one
// sample's load to its store is long.
struct LnCoshRunPlaces {
  alignas(16) std::int32_t index[kSaturatorRunMax][4];
  Pair offset[kSaturatorRunMax];
};

// False when an argument lies outside the table: its index means nothing then, and the run must
// not read the points.
template <typename ArgumentAt>
bool placeRun(ArgumentAt argumentAt, LnCoshRunPlaces& places, int n) {
  int inside = 3;
  for (int i = 0; i < n; ++i) {
    const Pair u = argumentAt(i);
    inside &= laneMask(insideLnCoshTable(u));
    const PointPlaces at = lnCoshPlaces(absolute(u));
    _mm_store_si128(reinterpret_cast<__m128i*>(places.index[i]), at.index);
    places.offset[i] = at.offset;
  }
  return inside == 3;
}

Pair lnCoshAtPlace(const LnCoshRunPlaces& places, int i) {
  return lnCoshFromPoints(lnCoshTable.points[places.index[i][0]], lnCoshTable.points[places.index[i][1]],
                          places.offset[i]);
}

void lnCoshFromPlaces(const LnCoshRunPlaces& places, Pair* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = lnCoshAtPlace(places, i);
}

// Sample i's previous input with sample i's k lies at sample i - 1's points wherever k moved too
// little to carry it past the points' midway: its offsets from them then. False where it did
// not, anywhere in the run, or where it left the table.
bool placeBeforeAtPreviousPoints(const Pair* in, const double* k, const LnCoshRunPlaces& at, Pair* offsetBefore,
                                 int n) {
  int inside = 3;
  __m128i samePoints = _mm_set1_epi32(-1);
  for (int i = 1; i < n; ++i) {
    const Pair v = in[i - 1] * both(k[i]);
    inside &= laneMask(insideLnCoshTable(v));
    const PointPlaces place = lnCoshPlaces(absolute(v));
    const __m128i previous = _mm_load_si128(reinterpret_cast<const __m128i*>(at.index[i - 1]));
    samePoints = _mm_and_si128(samePoints, _mm_cmpeq_epi32(place.index, previous));
    offsetBefore[i] = place.offset;
  }
  return inside == 3 && _mm_movemask_epi8(samePoints) == 0xffff;
}

// Each sample's points serve its own argument and the next sample's previous input.
void lnCoshFromSharedPlaces(const LnCoshRunPlaces& at, const Pair* offsetBefore, Pair* lnCoshAt, Pair* lnCoshBefore,
                            int n) {
  for (int i = 0; i < n; ++i) {
    const PointExpansions points =
        pointExpansions(lnCoshTable.points[at.index[i][0]], lnCoshTable.points[at.index[i][1]]);
    lnCoshAt[i] = lnCoshNear(points, at.offset[i]);
    lnCoshBefore[i + 1] = lnCoshNear(points, offsetBefore[i + 1]);
  }
}

// Sample i's midpoint form, from the points its own argument was looked up at; p: its previous input.
[[gnu::always_inline]] inline Pair midpointAt(const LnCoshRunPlaces& places, int i, Pair x, Pair p,
                                              const DriveSaturatorK& drive) {
  const __m128i index = _mm_load_si128(reinterpret_cast<const __m128i*>(places.index[i]));
  return midpointForm(pointTanhs(lnCoshTable.points[places.index[i][0]], lnCoshTable.points[places.index[i][1]], index),
                      x, p, drive);
}

// The midpoint forms of the listed samples; each listed sample's step is made again from its
// inputs, and only its tiny lanes change.
template <typename DriveAt>
void midpointRun(const int* at, int count, Pair previous, const Pair* in, const LnCoshRunPlaces& places,
                 DriveAt driveAt, Pair* out) {
  for (int t = 0; t < count; ++t) {
    const int i = at[t];
    const Pair x = in[i];
    const Pair p = i == 0 ? previous : in[i - 1];
    out[i] = select(tinySteps(x - p), midpointAt(places, i, x, p, driveAt(i)), out[i]);
  }
}

// How many of a run's steps are tiny in both lanes, counted only where one of the first two is: a
// busy signal leaves at once. previousInsideAt(i): whether the full path could look sample i's
// previous input up; where it could not, the count is 0 and the run takes the full path.
template <typename PreviousInside>
int tinyStepsIfLeading(Pair previous, const Pair* in, PreviousInside previousInsideAt, int n) {
  const bool firstTiny = laneMask(tinySteps(in[0] - previous)) == 3;
  if (!firstTiny && (n < 2 || laneMask(tinySteps(in[1] - in[0])) != 3)) return 0;
  int count = 0;
  bool inside = true;
  Pair p = previous;
  for (int i = 0; i < n; ++i) {
    count += laneMask(tinySteps(in[i] - p)) == 3;
    inside &= previousInsideAt(i);
    p = in[i];
  }
  return inside ? count : 0;
}

// A run that steps tiny at most samples, as quiet passages do, takes the midpoint forms throughout
// and then the quotients only where a lane's step is not tiny, from lookups of their own: the full
// path would make every quotient and throw most away. lnCoshBefore(i): ln cosh at sample i's
// previous input with sample i's k.
template <typename DriveAt, typename LnCoshBefore>
void quietRun(Pair previous, const Pair* in, const LnCoshRunPlaces& places, DriveAt driveAt,
              LnCoshBefore lnCoshBefore, int tinyCount, Pair* out, int n) {
  Pair p = previous;
  for (int i = 0; i < n; ++i) {
    out[i] = midpointAt(places, i, in[i], p, driveAt(i));
    p = in[i];
  }
  if (tinyCount == n) return;
  p = previous;
  for (int i = 0; i < n; ++i) {
    const Pair x = in[i];
    const PairBits tiny = tinySteps(x - p);
    if (laneMask(tiny) != 3) {
      out[i] = select(tiny, out[i], quotientForm(x, p, lnCoshAtPlace(places, i), lnCoshBefore(i), driveAt(i)));
    }
    p = x;
  }
}

// The quotients of the whole run, then the midpoint forms redone for the samples that need them,
// listed without a branch: quiet passages take the midpoint form at about half the samples, in
// stretches a branch per sample would mispredict at every turn. Runs without a tiny step, most
// runs of a busy signal, skip the list. lnCoshBefore[i]: ln cosh at sample i's previous input with
// sample i's k.
template <typename DriveAt>
void finishRun(Pair previous, const Pair* in, const LnCoshRunPlaces& places, const Pair* lnCoshAt,
               const Pair* lnCoshBefore, DriveAt driveAt, Pair* out, int n) {
  PairBits anyTiny{0, 0};
  Pair p = previous;
  for (int i = 0; i < n; ++i) {
    const Pair x = in[i];
    out[i] = quotientForm(x, p, lnCoshAt[i], lnCoshBefore[i], driveAt(i));
    anyTiny |= tinySteps(x - p);
    p = x;
  }
  if (laneMask(anyTiny) == 0) return;
  int tinyAt[kSaturatorRunMax];
  int tinyCount = 0;
  p = previous;
  for (int i = 0; i < n; ++i) {
    tinyAt[tinyCount] = i;
    tinyCount += laneMask(tinySteps(in[i] - p)) != 0;
    p = in[i];
  }
  midpointRun(tinyAt, tinyCount, previous, in, places, driveAt, out);
}

}  // namespace

void tanhSatRun(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n) {
  if (n <= 0) return;
  const Pair k = load(drive.lanes);
  const Pair p0 = load(sat.previousIn);
  const bool kept = sat.lnCoshK == drive.k;
  LnCoshRunPlaces places;
  if (!placeRun([&](int i) { return in[i] * k; }, places, n) || !(kept || bothInsideLnCoshTable(p0 * k))) {
    for (int i = 0; i < n; ++i) out[i] = tanhSatPair(in[i], sat, drive);
    return;
  }
  // A copy the run's stores cannot alias, so k^2 stays in a register.
  const DriveSaturatorK runDrive = drive;
  const auto sameDrive = [&runDrive](int) -> const DriveSaturatorK& { return runDrive; };
  const Pair lnCoshFirstBefore = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * k);
  const int tinyCount = tinyStepsIfLeading(p0, in, [](int) { return true; }, n);
  if (4 * tinyCount >= 3 * n) {
    quietRun(p0, in, places, sameDrive,
             [&](int i) { return i == 0 ? lnCoshFirstBefore : lnCoshAtPlace(places, i - 1); }, tinyCount, out, n);
    keepForNext(sat, in[n - 1], lnCoshAtPlace(places, n - 1), drive.k);
    return;
  }
  // lnCosh[i + 1] at input i, lnCosh[0] at the input before the run.
  Pair lnCosh[kSaturatorRunMax + 1];
  lnCosh[0] = lnCoshFirstBefore;
  lnCoshFromPlaces(places, lnCosh + 1, n);
  finishRun(p0, in, places, lnCosh + 1, lnCosh, sameDrive, out, n);
  keepForNext(sat, in[n - 1], lnCosh[n], drive.k);
}

// ln cosh at the previous input is looked up again with each sample's k; where k did not change
// that is the value tanhSatPair keeps, bit for bit.
void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n) {
  if (n <= 0) return;
  const Pair p0 = load(sat.previousIn);
  const Pair k0 = both(k[0]);
  // Where the kept value stands for sample 0's previous input, p0 passed the table check with this
  // k a sample ago.
  const bool kept = sat.lnCoshK == k[0];
  LnCoshRunPlaces placesAt;
  if (!placeRun([&](int i) { return in[i] * both(k[i]); }, placesAt, n) || !(kept || bothInsideLnCoshTable(p0 * k0))) {
    tanhSatSampleBySample(sat, k, in, out, n);
    return;
  }
  const auto driveAt = [k](int i) { return saturatorK(k[i]); };
  // Sample 0's previous input passed the check above.
  const auto previousInside = [&](int i) { return i == 0 || bothInsideLnCoshTable(in[i - 1] * both(k[i])); };
  const Pair lnCoshFirstBefore = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * k0);
  const int tinyCount = tinyStepsIfLeading(p0, in, previousInside, n);
  if (4 * tinyCount >= 3 * n) {
    quietRun(p0, in, placesAt, driveAt,
             [&](int i) { return i == 0 ? lnCoshFirstBefore : lnCoshTableInside(in[i - 1] * both(k[i])); },
             tinyCount, out, n);
    keepForNext(sat, in[n - 1], lnCoshAtPlace(placesAt, n - 1), k[n - 1]);
    return;
  }
  Pair lnCoshAt[kSaturatorRunMax];
  Pair lnCoshBefore[kSaturatorRunMax + 1];  // the last one is not used
  Pair offsetBefore[kSaturatorRunMax + 1];
  if (placeBeforeAtPreviousPoints(in, k, placesAt, offsetBefore, n)) {
    offsetBefore[n] = both(0.0);
    lnCoshFromSharedPlaces(placesAt, offsetBefore, lnCoshAt, lnCoshBefore, n);
  } else {
    // Sample 0's previous input is the run's p0; the others' are the run's own.
    LnCoshRunPlaces placesBefore;
    if (!placeRun([&](int i) { return (i == 0 ? p0 : in[i - 1]) * both(k[i]); }, placesBefore, n)) {
      tanhSatSampleBySample(sat, k, in, out, n);
      return;
    }
    lnCoshFromPlaces(placesAt, lnCoshAt, n);
    lnCoshFromPlaces(placesBefore, lnCoshBefore, n);
  }
  lnCoshBefore[0] = lnCoshFirstBefore;
  finishRun(p0, in, placesAt, lnCoshAt, lnCoshBefore, driveAt, out, n);
  keepForNext(sat, in[n - 1], lnCoshAt[n - 1], k[n - 1]);
}
