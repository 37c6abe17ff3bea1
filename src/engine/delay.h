// The tempo-synced send delay.
#pragma once

struct SendDelay {
  bool enabled = false;
  float delayReturn = 0.0f;
};

// Clears both lines and all character state.
void delayClear(SendDelay& delay);
// Re-tunes everything rate-dependent for a new host rate.
void delayReset(SendDelay& delay, float hostRate);
void delayProcess(SendDelay& delay, float inL, float inR, float hostRate, double tempo, float& outL, float& outR);
