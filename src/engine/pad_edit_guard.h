// The one way any non-audio thread replaces a pad's sample against the audio thread.
#pragma once

#include <cstdint>
#include <mutex>

struct Engine;
struct PadChannel;

// Bounded so an edit can never hang the user interface behind a stuck audio thread.
constexpr std::uint64_t kPadEditWaitMilliseconds = 200;

// Scoped handshake: holds sampleMutex, raises the pad's editing flag and bumps its
// sampleGeneration, then waits (yielding) until no render pass is running. When the
// audio side stays busy for 200 ms the guard gives up: editing is lowered, the mutex
// released and acquired() is false, so the caller must leave the pad untouched.
// On release of an acquired guard the generation is bumped again and editing lowered.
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
