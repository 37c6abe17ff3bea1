// The glue stage after the drive: a gentle low lift, soft saturation, soft limiter and DC blocker.
#pragma once

constexpr float kGlueAmount = 0.22f;  // the fixed amount the master chain uses
constexpr float kGlueInputLimit = 32.0f;  // louder inputs are treated as faults and muted
constexpr float kGlueOutputLimit = 1.2f;

struct GlueChannel {
  float low = 0.0f;  // one-pole low-pass memory for the low lift
  float dc = 0.0f;   // DC-blocker memory
};

struct GlueState {
  GlueChannel left;
  GlueChannel right;
  float dcCoef = 1.0f - 31.415926f / 44100.0f;  // pole of the ~5 Hz DC blocker
};

// Clears the memory; the rate coefficient stays.
void resetGlue(GlueState& state);
// Coefficient step for a new host rate, used as its working rate.
void setGlueRate(GlueState& state, float hostRate);
// amount 0..1.
void glueProcess(GlueState& state, float& left, float& right, float amount);
// The same over a span of samples in place.
void glueSpan(GlueState& state, float* left, float* right, int frames, float amount);
