// Audio exclusion: the audio side counts its passes, and the one way any non-audio thread
// replaces a pad's sample against it.
#pragma once

#include <cstdint>
#include <mutex>

struct Engine;
struct PadChannel;
enum class AudioPass;

// Bounded so an edit can never hang the user interface behind a stuck audio thread.
constexpr std::uint64_t kPadEditWaitMilliseconds = 200;

// The audio side's bracket around a render pass or a MIDI event list: no lock, no wait.
void enterAudioPass(Engine& engine, AudioPass pass);
void leaveAudioPass(Engine& engine, AudioPass pass);
// After a fault caught in the call that ran `pass`: closes the pass if that call left it open,
// and leaves every other pass counted.
void abandonAudioPass(Engine& engine, AudioPass pass);

// Takes sampleMutex for a writer on the control side. Waits as long as it takes until the
// shield has caught a fault; from then on a writer gives up after 200 ms, since the holder may
// be a call that never returned. False when it gave up.
bool lockSampleMutex(Engine& engine, std::unique_lock<std::mutex>& lock);

// Scoped handshake: holds sampleMutex, raises the pad's editing flag and bumps its
// sampleGeneration, then waits (yielding) until no render pass is running. When the
// audio side stays busy for 200 ms, or the mutex cannot be had (above), the guard gives up:
// editing is lowered, the mutex released and acquired() is false, so the caller must leave
// the pad untouched. On release of an acquired guard the generation is bumped again and
// editing lowered.
class PadEditGuard {
 public:
  PadEditGuard(Engine& engine, int pad);
  // The same with sampleMutex already held by the caller, who read the pad's sample under it to
  // compute the new one: no other writer can have changed the sample in between.
  PadEditGuard(Engine& engine, int pad, std::unique_lock<std::mutex> held);
  ~PadEditGuard();
  PadEditGuard(const PadEditGuard&) = delete;
  PadEditGuard& operator=(const PadEditGuard&) = delete;

  bool acquired() const { return channel_ != nullptr; }

 private:
  std::unique_lock<std::mutex> lock_;
  PadChannel* channel_ = nullptr;  // null unless the pad may be written
};
