// What a strike asks of a voice, and the ring that carries the editor's strikes to it.
#pragma once

#include <atomic>
#include <cstdint>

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

// Each pad has a single-producer, single-consumer ring: the producer is any editor or host thread
// holding sampleMutex, the consumer the render pass.
constexpr std::uint32_t kEditorStrikeSlots = 8;  // strikes one pad can queue between two blocks

struct EditorStrike {
  std::uint32_t ticket;  // order across all pads
  VoiceStart start;
  float late;
  double samplesPerStep;
};

struct EditorStrikeQueue {
  EditorStrike slots[kEditorStrikeSlots] = {};
  std::atomic<std::uint32_t> written{0};  // advanced by the producer only
  std::atomic<std::uint32_t> taken{0};    // advanced by the consumer only
  std::uint32_t lastTicket = 0;           // producer side, under sampleMutex
};
