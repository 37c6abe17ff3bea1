// The audio side of one instance: everything a render pass reads or writes. Other threads reach
// it only through the hand-overs its fields name: Shared values, atomics, the pad edit guard
// for sample buffers, published EQ sets and the editor strike rings.
#pragma once

#include <atomic>
#include <mutex>

#include "engine/delay/delay.h"
#include "engine/eq/eq.h"
#include "engine/master/drive.h"
#include "engine/master/glue.h"
#include "engine/master/sidechain.h"
#include "engine/mix/mix.h"
#include "engine/note_queue.h"
#include "engine/note_repeat.h"
#include "engine/pad_strikes.h"
#include "engine/voice/pad_channel.h"
#include "kits/white_noise.h"
#include "sequencer/clock.h"
#include "sequencer/pattern.h"
#include "shared/sample_rate.h"

// The audio side's passes counted in inRenderCount. Each is open at most once at a time (one audio
// thread per instance), so a caught fault can close exactly the pass its own call left open.
enum class AudioPass { render, midiEvents };
constexpr int kAudioPassKinds = 2;

struct Engine {
  PadChannel pads[kPadCount];

  Pattern patterns[kPatternCount];  // the editor edits them, the clock plays them
  SequencerState sequencer;
  StepHits stepHits;  // the clock's hits of the current sample

  NoteQueue noteQueue;    // host notes waiting for their sample
  NoteRepeatState noteRepeat;
  PadStrikeList strikes;  // the control path's strikes waiting for the voices
  SharedRandomStream random;  // random bars and the pattern tools; one per instance, so no thread's history matters

  SidechainState sidechain;
  SendDelay delay;
  DriveState drive;
  GlueState glue;
  EqChain masterEq;
  MixState mix;

  // Audio exclusion: the audio side counts itself in, sample writers wait it out.
  std::atomic<int> inRenderCount{0};
  std::atomic<bool> renderWaitRelease{false};
  std::atomic<bool> passOpen[kAudioPassKinds] = {};  // which audio-side pass is counted in now
  // Set when the host shield catches a fault: a call that never returned may still hold sampleMutex.
  std::atomic<bool> shieldFaulted{false};
  std::mutex sampleMutex;  // one sample writer at a time
};

// The record as a new instance starts: factory grooves, default EQ bands, voices at rest.
void constructEngine(Engine& engine);
// A rate change from the host: voices stop, filters and glides restart for the new rate.
void setEngineRate(Engine& engine, float rate);
// As at creation or a restart: also the delay lines, the sidechain, glue, drive and the clock.
void initEngineRate(Engine& engine, float rate);
