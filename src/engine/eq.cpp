#include "engine/eq.h"

void installDefaultEqBands(EqChain&, float) {}
void recomputeEqChain(EqChain&, float) {}
void clearEqHistory(EqChain&) {}
void processEqChain(EqChain&, float&, float&) {}
