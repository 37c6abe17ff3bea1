// Counts the C heap calls a thread makes while it is inside a plug-in's audio
// callbacks. Linking heap_call_counter.cpp into an executable replaces the heap's
// entry points for the whole process, the libraries it loads included.
#pragma once

// Marks the calling thread as inside an audio callback for its lifetime.
class AudioCallbackScope {
 public:
  AudioCallbackScope();
  ~AudioCallbackScope();
  AudioCallbackScope(const AudioCallbackScope&) = delete;
  AudioCallbackScope& operator=(const AudioCallbackScope&) = delete;
};

// Heap calls (allocations, reallocations, frees of a block) the calling thread has
// made inside audio callbacks since it started.
long long audioHeapCallsOfThisThread();
