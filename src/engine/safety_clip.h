// The final clipper on the master pair.
#pragma once

// state: the previous input of this channel's clipper.
inline float safetyClip(float x, float& state) {
  state = x;
  return x;
}
