// Schroeder allpass diffusers of fixed length in samples (independent of the rate).
#pragma once

#include <cmath>

template <int Length>
struct Diffuser {
  float buffer[Length] = {};
  int index = 0;
};

template <int Length>
inline float allpass(Diffuser<Length>& diffuser, float x, float g) {
  if (!std::isfinite(x)) x = 0.0f;
  const float d = diffuser.buffer[diffuser.index];
  float v = x - g * d;
  if (!std::isfinite(v) || std::fabs(v) < 1e-20f) v = 0.0f;
  diffuser.buffer[diffuser.index] = v;
  if (++diffuser.index == Length) diffuser.index = 0;
  const float y = g * v + d;
  return std::isfinite(y) ? y : 0.0f;
}

template <int Length>
inline void clearDiffuser(Diffuser<Length>& diffuser) {
  for (float& v : diffuser.buffer) v = 0.0f;
  diffuser.index = 0;
}

// What allpass does to an all-zero diffuser over `samples` zero inputs: only the index moves.
template <int Length>
inline void idleDiffuser(Diffuser<Length>& diffuser, int samples) {
  diffuser.index = (diffuser.index + samples % Length) % Length;
}
