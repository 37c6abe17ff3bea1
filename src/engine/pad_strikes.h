// Strikes of the notes, the clock and the note repeat. While the render loop runs its control
// path ahead of the voices, each strike waits here for the voices to reach its frame, so that the
// voices can render whole spans between strikes; at any other time a strike plays at once.
#pragma once

#include "engine/voice/pad_channel.h"
#include "engine/note_queue.h"

struct Engine;

// Room for a full note queue, a step of every lane, a ratchet of every lane and a repeat of
// every pad in the last sample the control path runs ahead.
constexpr int kStrikesPerSampleLimit = kQueuedNoteLimit + 3 * kPadCount;
constexpr int kPadStrikeLimit = 2 * kStrikesPerSampleLimit;

struct PadStrike {
  int frame = 0;
  int pad = 0;
  bool chokes = true;  // a trigger (chokes, may start late); else the voice alone restarts now
  VoiceStart start;
  float late = 0.0f;
  double samplesPerStep = 0.0;
};

struct PadStrikeList {
  bool deferring = false;  // the control path is ahead of the voices
  int frame = 0;           // its frame meanwhile
  int count = 0;
  int played = 0;  // strikes before this one are done
  PadStrike strikes[kPadStrikeLimit];
};

// Audio thread, at once: chokes the pad's group, then starts the voice now or `late` of a step later.
void triggerPad(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep);
// A trigger: chokes the pad's group, then starts the voice now or `late` of a step later.
void strikePad(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep);
// The voice alone restarts, without choking.
void restartPadVoice(Engine& engine, int pad, const VoiceStart& start);

// The control path: from here on strikes wait, at frame `frame` of the block.
void deferStrikes(PadStrikeList& list, int frame);
bool strikesNearlyFull(const PadStrikeList& list);
// The voices have reached `frame`: the strikes waiting for it or earlier play, in order.
void playStrikesUpTo(Engine& engine, int frame);
// The frame of the next strike still waiting, or `otherwise`.
int nextStrikeFrame(const PadStrikeList& list, int otherwise);
// Done: every strike is played and strikes play at once again.
void endDeferring(PadStrikeList& list);
