#include "engine/drive_saturator_block.h"

#include "engine/drive_saturator.h"
#include "engine/drive_stages.h"

namespace {

constexpr Pair kTableEnd = both(kLnCoshTableEnd);

bool insideTable(Pair u) { return bothBelow(absolute(u), kTableEnd); }

// Whether tanhSatPair would take its table path at every sample of the run.
bool runInsideTable(const DriveSaturator& sat, bool kept, Pair k, const Pair* in, int n) {
  int inside = 3;
  for (int i = 0; i < n; ++i) inside &= laneMask(absolute(in[i] * k) < kTableEnd);
  return inside == 3 && (kept || insideTable(load(sat.previousIn) * k));
}

// A run that leaves the table somewhere goes sample by sample, repairs and all.
[[gnu::noinline]] void tanhSatSampleBySample(DriveSaturator& sat, const double* k, const Pair* in, Pair* out,
                                             int n) {
  for (int i = 0; i < n; ++i) out[i] = tanhSatPair(in[i], sat, saturatorK(k[i]));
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
  Pair lnCoshAt[kSaturatorRunMax];
  for (int i = 0; i < n; ++i) lnCoshAt[i] = lnCoshTableInside(in[i] * k);
  Pair p = load(sat.previousIn);
  Pair lp = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p * k);
  for (int i = 0; i < n; ++i) {
    const Pair x = in[i];
    out[i] = saturatedFromLnCosh(x, p, lnCoshAt[i], lp, drive);
    p = x;
    lp = lnCoshAt[i];
  }
  store(sat.previousIn, p);
  store(sat.previousLnCosh, lp);
  sat.lnCoshK = drive.k;
}

// ln cosh at the previous input is looked up again with each sample's k; where k did not change
// that is the value tanhSatPair keeps, bit for bit.
void tanhSatRunVaryingK(DriveSaturator& sat, const double* k, const Pair* in, Pair* out, int n) {
  if (n <= 0) return;
  const bool kept = sat.lnCoshK == k[0];
  int inside = kept || insideTable(load(sat.previousIn) * both(k[0])) ? 3 : 0;
  for (int i = 0; i < n; ++i) {
    inside &= laneMask(absolute(in[i] * both(k[i])) < kTableEnd);
    if (i > 0) inside &= laneMask(absolute(in[i - 1] * both(k[i])) < kTableEnd);
  }
  if (inside != 3) {
    tanhSatSampleBySample(sat, k, in, out, n);
    return;
  }
  Pair lnCoshAt[kSaturatorRunMax];
  Pair lnCoshBefore[kSaturatorRunMax];
  for (int i = 0; i < n; ++i) lnCoshAt[i] = lnCoshTableInside(in[i] * both(k[i]));
  const Pair p0 = load(sat.previousIn);
  lnCoshBefore[0] = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p0 * both(k[0]));
  for (int i = 1; i < n; ++i) lnCoshBefore[i] = lnCoshTableInside(in[i - 1] * both(k[i]));
  Pair p = p0;
  for (int i = 0; i < n; ++i) {
    const Pair x = in[i];
    out[i] = saturatedFromLnCosh(x, p, lnCoshAt[i], lnCoshBefore[i], saturatorK(k[i]));
    p = x;
  }
  store(sat.previousIn, p);
  store(sat.previousLnCosh, lnCoshAt[n - 1]);
  sat.lnCoshK = k[n - 1];
}
