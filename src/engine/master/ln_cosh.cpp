#include "engine/master/ln_cosh.h"

LnCoshTable lnCoshTable{};

namespace {

bool fillLnCoshTable(LnCoshTable& table) {
  for (int i = 0; i < kLnCoshPoints; ++i) {
    const double x = i * kLnCoshSpacing;
    const double t = std::tanh(x);
    table.points[i] = {lnCoshExact(x), t * kLnCoshSpacing, (1.0 - t * t) / 2.0 * kLnCoshSpacing * kLnCoshSpacing, t};
  }
  return true;
}

}  // namespace

void buildLnCoshTable() {
  // The guard of a function-local static makes concurrent first calls wait for one build.
  static const bool built = fillLnCoshTable(lnCoshTable);
  (void)built;
}
