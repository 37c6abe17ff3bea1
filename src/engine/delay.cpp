/*
 * Writes 0 to both outputs, whatever the input or settings.
 */
#include "engine/delay.h"

void delayClear(SendDelay&) {}
void delayReset(SendDelay&, float) {}
void delayProcess(SendDelay&, float, float, float, double, float& outL, float& outR) {
  outL = 0.0f;
  outR = 0.0f;
}
