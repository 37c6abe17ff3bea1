// Parametric EQ: up to 24 biquad bands per pad and for the master.
#pragma once

constexpr int kEqSlots = 24;

struct EqBand {
};

struct EqChain {
  EqBand bands[kEqSlots];
  int bandCount = 0;
};

// The four bands every pad and the master start with.
void installDefaultEqBands(EqChain& chain, float hostRate);
// Coefficients for a new rate; the filter memory is kept.
void recomputeEqChain(EqChain& chain, float hostRate);
void clearEqHistory(EqChain& chain);
// Bands 0 .. bandCount-1 in order, in place.
void processEqChain(EqChain& chain, float& left, float& right);
