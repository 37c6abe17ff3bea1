// EQ operations addressed the way the editor and the state chunk name them: by pad index.
#include "engine/eq/eq.h"
#include "host/plugin_instance.h"

// Reaches one EQ chain of a plugin instance by pad index, with overloads that mirror the chain
// functions. eqChainOf picks the chain and the other functions hand it on with their remaining
// arguments untouched, so value limits, band checks, locking and publishing all happen in the
// chain functions. An index from 0 to kPadCount - 1 selects that pad's chain. Any other index,
// such as -1 or kPadCount, selects the master EQ, so a wrong pad index edits the master instead of
// failing.
EqChain& eqChainOf(PluginInstance& instance, int pad) {
  return pad >= 0 && pad < kPadCount ? instance.pads[pad].eq : instance.masterEq;
}

const EqChain& eqChainOf(const PluginInstance& instance, int pad) {
  return pad >= 0 && pad < kPadCount ? instance.pads[pad].eq : instance.masterEq;
}

// The inner call passes an EqChain, so it resolves to the chain overload and does not recurse. The
// lock is held per call, so a count read here can be outdated by the next call.
int getEqBandCount(const PluginInstance& instance, int pad) { return getEqBandCount(eqChainOf(instance, pad)); }
float getEqFreq(const PluginInstance& instance, int pad, int band) { return getEqFreq(eqChainOf(instance, pad), band); }
float getEqGain(const PluginInstance& instance, int pad, int band) { return getEqGain(eqChainOf(instance, pad), band); }
float getEqQ(const PluginInstance& instance, int pad, int band) { return getEqQ(eqChainOf(instance, pad), band); }
int getEqType(const PluginInstance& instance, int pad, int band) { return getEqType(eqChainOf(instance, pad), band); }

void setEqFreq(PluginInstance& instance, int pad, int band, float hz) { setEqFreq(eqChainOf(instance, pad), band, hz); }
void setEqGain(PluginInstance& instance, int pad, int band, float db) { setEqGain(eqChainOf(instance, pad), band, db); }
void setEqQ(PluginInstance& instance, int pad, int band, float q) { setEqQ(eqChainOf(instance, pad), band, q); }
void setEqType(PluginInstance& instance, int pad, int band, int code) {
  setEqType(eqChainOf(instance, pad), band, code);
}

int addEqBand(PluginInstance& instance, int pad, float hz, float db, float q) {
  return addEqBand(eqChainOf(instance, pad), hz, db, q);
}
bool removeEqBand(PluginInstance& instance, int pad, int band) { return removeEqBand(eqChainOf(instance, pad), band); }
void setEqBandCount(PluginInstance& instance, int pad, int count) { setEqBandCount(eqChainOf(instance, pad), count); }
void resetEq(PluginInstance& instance, int pad) { resetEq(eqChainOf(instance, pad)); }
float eqResponseDb(const PluginInstance& instance, int pad, float hz) {
  return eqResponseDb(eqChainOf(instance, pad), hz);
}
bool isEqActive(const PluginInstance& instance, int pad) { return isEqActive(eqChainOf(instance, pad)); }
