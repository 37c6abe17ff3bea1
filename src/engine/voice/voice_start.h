// What a strike asks of a voice.
#pragma once

// The arguments of a voice start, kept while a late trigger counts down.
struct VoiceStart {
  float velocity = 0.0f;
  float hostRate = 0.0f;
  int slice = 0;
  bool reverse = false;
  float pitch = 0.0f;      // semitones added to the pad's own
  float cutoff = 0.0f;     // exponent: cutoff x 2^(4 cutoff)
  float resonance = 0.0f;  // added to the pad's own
  float pan = 0.0f;        // added to the glided pan
  float gate = 1.0f;       // multiplier of the pad's gate time
  float send = 0.0f;       // delay send level
};
