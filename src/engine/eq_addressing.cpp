/*
 * Resolves a pad index to one EQ chain inside the engine, then hands the call to the overload of
 * the same name that takes an EqChain. Band numbers, values and return values pass through
 * unchanged, so no limits on them are applied here.
 */
#include "engine/eq_addressing.h"

// The reference points into the engine, so edits act on its own chain and it must not outlive the
// engine. The range test comes before the indexing: -1 or kPadCount never reaches pads, but a
// setter given either changes the master.
EqChain& eqChainOf(Engine& engine, int pad) {
  return pad >= 0 && pad < kPadCount ? engine.pads[pad].eq : engine.masterEq;
}

// Same choice for a const engine, which the getters need; keep both conditions alike, or reads and
// writes would address different chains.
const EqChain& eqChainOf(const Engine& engine, int pad) {
  return pad >= 0 && pad < kPadCount ? engine.pads[pad].eq : engine.masterEq;
}

int getEqBandCount(const Engine& engine, int pad) { return getEqBandCount(eqChainOf(engine, pad)); }
float getEqFreq(const Engine& engine, int pad, int band) { return getEqFreq(eqChainOf(engine, pad), band); }
float getEqGain(const Engine& engine, int pad, int band) { return getEqGain(eqChainOf(engine, pad), band); }
float getEqQ(const Engine& engine, int pad, int band) { return getEqQ(eqChainOf(engine, pad), band); }
int getEqType(const Engine& engine, int pad, int band) { return getEqType(eqChainOf(engine, pad), band); }

void setEqFreq(Engine& engine, int pad, int band, float hz) { setEqFreq(eqChainOf(engine, pad), band, hz); }
void setEqGain(Engine& engine, int pad, int band, float db) { setEqGain(eqChainOf(engine, pad), band, db); }
void setEqQ(Engine& engine, int pad, int band, float q) { setEqQ(eqChainOf(engine, pad), band, q); }
void setEqType(Engine& engine, int pad, int band, int code) {
  setEqType(eqChainOf(engine, pad), band, code);
}

int addEqBand(Engine& engine, int pad, float hz, float db, float q) {
  return addEqBand(eqChainOf(engine, pad), hz, db, q);
}
bool removeEqBand(Engine& engine, int pad, int band) { return removeEqBand(eqChainOf(engine, pad), band); }
void setEqBandCount(Engine& engine, int pad, int count) { setEqBandCount(eqChainOf(engine, pad), count); }
void resetEq(Engine& engine, int pad) { resetEq(eqChainOf(engine, pad)); }
float eqResponseDb(const Engine& engine, int pad, float hz) {
  return eqResponseDb(eqChainOf(engine, pad), hz);
}
bool isEqActive(const Engine& engine, int pad) { return isEqActive(eqChainOf(engine, pad)); }
