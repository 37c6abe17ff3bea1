#include "engine/master/drive_saturator.h"

#include <cstdint>

#include "engine/master/ln_cosh.h"
#include "engine/master/tanh_saturators.h"

namespace {

// A sample whose argument or previous input leaves the table, loud or not finite, goes through
// the scalar form, which takes the table's tail and repairs what needs repair; nothing is kept for
// the next run.
[[gnu::noinline]] void tanhSatScalar(DriveSaturator& sat, double k, Pair in, Pair& out) {
  const double left = tanhSat(in[0], sat.previousIn.left, k);
  const double right = tanhSat(in[1], sat.previousIn.right, k);
  out = Pair{left, right};
  sat.lnCoshK = -1.0;
}

// Lanes of u inside the table; comparisons are false for NaN, so non-finite lanes are outside.
inline PairMask insideLnCoshTable(Pair u) { return absolute(u) < both(kLnCoshTableEnd); }
inline bool bothInsideLnCoshTable(Pair u) { return laneMask(insideLnCoshTable(u)) == 3; }

// Where two arguments in 0..10 fall in the table: the nearest points, rounded as the scalar lookup
// rounds, through the vector conversions (fewer instructions than the rounding constant, which
// counts more here than the conversions' latency), and the offsets from them in point steps.
struct PointPlaces {
  __m128i index;  // in the two low 32-bit lanes
  Pair offset;
};

inline PointPlaces lnCoshPlaces(Pair a) {
  const Pair steps = a * both(kLnCoshPointsPerUnit);
  const __m128i index = _mm_cvtpd_epi32(steps.lanes);
  return {index, steps - Pair(_mm_cvtepi32_pd(index))};
}

// Two table points' second-order expansions, lane by lane.
struct PointExpansions {
  Pair value;
  Pair slope;
  Pair curve;
};

inline PointExpansions pointExpansions(const LnCoshPoint& left, const LnCoshPoint& right) {
  return {Pair{left.value, right.value}, Pair{left.slope, right.slope}, Pair{left.curve, right.curve}};
}

inline Pair lnCoshNear(const PointExpansions& points, Pair offset) {
  return points.value + (points.slope + points.curve * offset) * offset;
}

// Where each sample's argument falls in the table. The indices reach the pass that reads the
// points through memory rather than a register move each, and neither pass's chain from one
// sample's load to its store is long.
struct LnCoshRunPlaces {
  alignas(16) std::int32_t index[kSaturatorRunMax][4];
  Pair offset[kSaturatorRunMax];
};

inline const LnCoshPoint& leftPoint(const LnCoshRunPlaces& places, int i) {
  return lnCoshTable.points[places.index[i][0]];
}

inline const LnCoshPoint& rightPoint(const LnCoshRunPlaces& places, int i) {
  return lnCoshTable.points[places.index[i][1]];
}

// Returns how many samples from the first have their arguments inside the table: past the first
// that does not, the indices mean nothing, and the run must not read the points there. Counted
// only for the rare run that leaves the table.
template <typename ArgumentAt>
int placeRun(ArgumentAt argumentAt, LnCoshRunPlaces& places, int n) {
  int inside = 3;
  for (int i = 0; i < n; ++i) {
    const Pair u = argumentAt(i);
    inside &= laneMask(insideLnCoshTable(u));
    const PointPlaces at = lnCoshPlaces(absolute(u));
    _mm_store_si128(reinterpret_cast<__m128i*>(places.index[i]), at.index);
    places.offset[i] = at.offset;
  }
  if (inside == 3) return n;
  int leading = 0;
  while (bothInsideLnCoshTable(argumentAt(leading))) ++leading;
  return leading;
}

Pair lnCoshAtPlace(const LnCoshRunPlaces& places, int i) {
  return lnCoshNear(pointExpansions(leftPoint(places, i), rightPoint(places, i)), places.offset[i]);
}

void lnCoshFromPlaces(const LnCoshRunPlaces& places, Pair* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = lnCoshAtPlace(places, i);
}

// ln cosh at two arguments inside the table.
inline Pair lnCoshTableInside(Pair u) {
  const PointPlaces at = lnCoshPlaces(absolute(u));
  const LnCoshPoint& left = lnCoshTable.points[_mm_cvtsi128_si32(at.index)];
  const LnCoshPoint& right = lnCoshTable.points[_mm_cvtsi128_si32(_mm_shuffle_epi32(at.index, 1))];
  return lnCoshNear(pointExpansions(left, right), at.offset);
}

// Sample i's previous input with sample i's k lies at sample i - 1's points wherever k moved too
// little to carry it past the points' midway: its offsets from them then. False where it did
// not, anywhere in the run, or where it left the table.
bool placeBeforeAtPreviousPoints(const Pair* in, const double* k, const LnCoshRunPlaces& at, Pair* offsetBefore,
                                 int n) {
  int inside = 3;
  __m128i samePoints = _mm_set1_epi32(-1);
  for (int i = 1; i < n; ++i) {
    const Pair v = in[i - 1] * k[i];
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
    const PointExpansions points = pointExpansions(leftPoint(at, i), rightPoint(at, i));
    lnCoshAt[i] = lnCoshNear(points, at.offset[i]);
    lnCoshBefore[i + 1] = lnCoshNear(points, offsetBefore[i + 1]);
  }
}

inline PairMask tinySteps(Pair step) { return absolute(step) < both(kAdaaMinStep); }

// The two forms of tanhSat with the linear part of x added back; p: the previous input. Lanes with
// a tiny step divide by (nearly) zero in the quotient form; the midpoint form replaces them.
[[gnu::always_inline]] inline Pair quotientForm(Pair x, Pair p, Pair lx, Pair lp, const DriveSaturatorK& drive) {
  const Pair quotient = (lx - lp) * (1.0 / ((x - p) * load(drive.squared)));
  return quotient - (x + p) * 0.5 + x;
}

// tanh(k mid) / k as the scalar form takes it, from the points nearest k x: tanh there, and their
// indices.
[[gnu::always_inline]] inline Pair midpointAt(const LnCoshRunPlaces& places, int i, Pair x, Pair p,
                                              const DriveSaturatorK& drive) {
  const __m128i index = _mm_load_si128(reinterpret_cast<const __m128i*>(places.index[i]));
  const Pair pointTanh{leftPoint(places, i).tanh, rightPoint(places, i).tanh};
  const Pair mid = (x + p) * 0.5;
  const Pair k = load(drive.lanes);
  const Pair u = mid * k;
  const Pair tanhOverK = withSignOf(tanhMagnitudeOverK(pointTanh, Pair(_mm_cvtepi32_pd(index)), absolute(u), k), u);
  return tanhOverK - mid + x;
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
    const PairMask tiny = tinySteps(x - p);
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
  PairMask anyTiny = noLanes();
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

// What the next run reuses: the last input, and ln cosh at it with the k it was taken with.
inline void keepForNext(DriveSaturator& sat, Pair lastIn, Pair lastLnCosh, double k) {
  store(sat.previousIn, lastIn);
  store(sat.previousLnCosh, lastLnCosh);
  sat.lnCoshK = k;
}

// The leading samples of a run that the table holds, sample 0's previous input included: returns
// how many, 0 when the first leaves it. ln cosh at the previous input is the last run's lookup when
// the k is unchanged.
int tanhSatRunInside(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n) {
  const Pair k = load(drive.lanes);
  const Pair p0 = load(sat.previousIn);
  const bool kept = sat.lnCoshK == drive.k;  // then k p0 passed the table check a run ago
  if (!kept && !bothInsideLnCoshTable(p0 * k)) return 0;
  LnCoshRunPlaces places;
  n = placeRun([&](int i) { return in[i] * k; }, places, n);
  if (n == 0) return 0;
  // A copy the run's stores cannot alias, so k^2 stays in a register.
  const DriveSaturatorK runDrive = drive;
  const auto sameDrive = [&runDrive](int) -> const DriveSaturatorK& { return runDrive; };
  const Pair lnCoshFirstBefore = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * k);
  const int tinyCount = tinyStepsIfLeading(p0, in, [](int) { return true; }, n);
  if (4 * tinyCount >= 3 * n) {
    quietRun(p0, in, places, sameDrive,
             [&](int i) { return i == 0 ? lnCoshFirstBefore : lnCoshAtPlace(places, i - 1); }, tinyCount, out, n);
    keepForNext(sat, in[n - 1], lnCoshAtPlace(places, n - 1), drive.k);
    return n;
  }
  // lnCosh[i + 1] at input i, lnCosh[0] at the input before the run.
  Pair lnCosh[kSaturatorRunMax + 1];
  lnCosh[0] = lnCoshFirstBefore;
  lnCoshFromPlaces(places, lnCosh + 1, n);
  finishRun(p0, in, places, lnCosh + 1, lnCosh, sameDrive, out, n);
  keepForNext(sat, in[n - 1], lnCosh[n], drive.k);
  return n;
}

// As above with a k of its own for every sample. ln cosh at the previous input is looked up again
// with each sample's k; where k did not change that is the value the last run kept, bit for bit.
int tanhSatRunVaryingKInside(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n) {
  const Pair p0 = load(sat.previousIn);
  const Pair k0 = both(k[0]);
  const bool kept = sat.lnCoshK == k[0];
  if (!kept && !bothInsideLnCoshTable(p0 * k0)) return 0;
  LnCoshRunPlaces placesAt;
  n = placeRun([&](int i) { return in[i] * k[i]; }, placesAt, n);
  if (n == 0) return 0;
  const auto driveAt = [k](int i) { return saturatorK(k[i]); };
  // Sample 0's previous input passed the check above.
  const auto previousInside = [&](int i) { return i == 0 || bothInsideLnCoshTable(in[i - 1] * k[i]); };
  const Pair lnCoshFirstBefore = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * k0);
  const int tinyCount = tinyStepsIfLeading(p0, in, previousInside, n);
  if (4 * tinyCount >= 3 * n) {
    quietRun(p0, in, placesAt, driveAt,
             [&](int i) { return i == 0 ? lnCoshFirstBefore : lnCoshTableInside(in[i - 1] * k[i]); }, tinyCount, out,
             n);
    keepForNext(sat, in[n - 1], lnCoshAtPlace(placesAt, n - 1), k[n - 1]);
    return n;
  }
  Pair lnCoshAt[kSaturatorRunMax];
  Pair lnCoshBefore[kSaturatorRunMax + 1];  // the last one is not used
  Pair offsetBefore[kSaturatorRunMax + 1];
  if (placeBeforeAtPreviousPoints(in, k, placesAt, offsetBefore, n)) {
    offsetBefore[n] = both(0.0);
    lnCoshFromSharedPlaces(placesAt, offsetBefore, lnCoshAt, lnCoshBefore, n);
  } else {
    // Sample 0's previous input is the run's p0, inside the table; the others' are the run's own,
    // which another sample's k can carry out of it.
    LnCoshRunPlaces placesBefore;
    n = placeRun([&](int i) { return (i == 0 ? p0 : in[i - 1]) * k[i]; }, placesBefore, n);
    lnCoshFromPlaces(placesAt, lnCoshAt, n);
    lnCoshFromPlaces(placesBefore, lnCoshBefore, n);
  }
  lnCoshBefore[0] = lnCoshFirstBefore;
  finishRun(p0, in, placesAt, lnCoshAt, lnCoshBefore, driveAt, out, n);
  keepForNext(sat, in[n - 1], lnCoshAt[n - 1], k[n - 1]);
  return n;
}

}  // namespace

// A run that leaves the table goes in passes as far as the table holds it, through the scalar form
// where it leaves, and on from there.
void tanhSatRun(DriveSaturator& sat, const DriveSaturatorK& drive, const Pair* in, Pair* out, int n) {
  for (int done = 0; done < n;) {
    const int inside = tanhSatRunInside(sat, drive, in + done, out + done, n - done);
    if (inside == 0) tanhSatScalar(sat, drive.k, in[done], out[done]);
    done += inside == 0 ? 1 : inside;
  }
}

void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n) {
  for (int done = 0; done < n;) {
    const int inside = tanhSatRunVaryingKInside(sat, k + done, in + done, out + done, n - done);
    if (inside == 0) tanhSatScalar(sat, k[done], in[done], out[done]);
    done += inside == 0 ? 1 : inside;
  }
}
