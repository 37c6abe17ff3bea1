// Note repeat: while "REPEAT HOLD" is held, pads are restruck at the step division.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/voice/pad_channel.h"

struct Engine;

constexpr float kRepeatVelocity = 0.9f;
constexpr std::uint32_t kStrikeNextTick = 0xFFFFFFFFu;  // a phase past any repeat length

struct NoteRepeatState {
  // Written by the editor through pressRepeat/releaseRepeat, read by the audio thread.
  std::atomic<bool> repeatActive{false};
  std::atomic<std::uint32_t> presses{0};  // a new press restarts the count while the transport is stopped
  Shared<bool> repeatPads[kPadCount] = {true, true, true, true, true, true, true, true,
                                        true, true, true, true, true, true, true, true};

  // Audio thread only.
  std::uint32_t pressesSeen = 0;
  std::uint32_t phase = kStrikeNextTick;  // samples since the last repeat strike
};

// Editor: "REPEAT HOLD" pressed / released.
void pressRepeat(NoteRepeatState& repeat);
void releaseRepeat(NoteRepeatState& repeat);
// Once per sample after the clock while repeatActive is set. With the transport
// running the strikes follow the clock's step grid; stopped, a press strikes at
// once and then every repeat length counted from the press.
void noteRepeatTick(Engine& engine);
