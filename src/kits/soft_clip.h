// Rational saturation shared by synthesis and sample edits.
#pragma once

// Unclamped on purpose: reaches 1 at x = 3 and keeps rising slowly (about 1.37 at 10),
// so a hard-driven sound may exceed full scale.
inline float softClip(float x) {
  const float square = x * x;
  return x * (square + 27.0f) / (9.0f * square + 27.0f);
}
