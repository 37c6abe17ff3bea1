/*
 * Tabulates ln cosh at even steps from 0; index 512 lands exactly on 10.
 */
#include "engine/ln_cosh.h"

LnCoshTable makeLnCoshTable() {
  LnCoshTable table{};
  for (int i = 0; i < kLnCoshPoints; ++i) {
    const double x = i * kLnCoshSpacing;
    const double t = std::tanh(x);
    table.points[i] = {lnCoshExact(x), t, (1.0 - t * t) / 2.0};
  }
  return table;
}
