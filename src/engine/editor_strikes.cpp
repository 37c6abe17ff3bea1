/*
 * Merges strikes from several threads into one ordered stream for the audio thread. The editor
 * side stamps each strike with a ticket that is one past the newest on any pad, then writes it to
 * that pad's ring. The drain repeatedly plays the lowest ticket among the ring heads, so order
 * holds across pads.
 */
#include "engine/editor_strikes.h"

#include <mutex>

#include "engine/engine.h"
#include "engine/pad_edit_guard.h"
#include "engine/voice/voice.h"

namespace {

// Tickets compare by serial arithmetic, so their wrap-around never reorders strikes.
bool earlier(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

// Needs sampleMutex held until the ticket is stored in lastTicket, or two strikes could get the
// same number.
std::uint32_t nextTicket(const Engine& engine) {
  std::uint32_t newest = engine.pads[0].editorStrikes.lastTicket;
  for (const PadChannel& pad : engine.pads)
    if (earlier(newest, pad.editorStrikes.lastTicket)) newest = pad.editorStrikes.lastTicket;
  return newest + 1;
}

}  // namespace

void triggerPadLocked(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep) {
  if (pad < 0 || pad >= kPadCount) return;
  std::unique_lock<std::mutex> lock;
  if (!lockSampleMutex(engine, lock)) return;
  EditorStrikeQueue& queue = engine.pads[pad].editorStrikes;
  const std::uint32_t written = queue.written.load(std::memory_order_relaxed);
  // The unsigned difference is the ring's fill, even after the counters wrap. The acquire ensures
  // a reused slot has been fully read by the drain.
  if (written - queue.taken.load(std::memory_order_acquire) >= kEditorStrikeSlots) return;
  const std::uint32_t ticket = nextTicket(engine);
  EditorStrike& slot = queue.slots[written % kEditorStrikeSlots];
  slot = {ticket, start, late, samplesPerStep};
  slot.start.slice = 0;
  slot.start.reverse = false;
  queue.lastTicket = ticket;
  queue.written.store(written + 1, std::memory_order_release);
}

void drainEditorStrikes(Engine& engine) {
  std::uint32_t next[kPadCount];
  std::uint32_t end[kPadCount];
  // The ends are read once, so strikes queued during the drain wait for the next call.
  for (int k = 0; k < kPadCount; ++k) {
    next[k] = engine.pads[k].editorStrikes.taken.load(std::memory_order_relaxed);
    end[k] = engine.pads[k].editorStrikes.written.load(std::memory_order_acquire);
  }
  for (;;) {
    int pad = -1;
    std::uint32_t oldest = 0;
    for (int k = 0; k < kPadCount; ++k) {
      if (next[k] == end[k]) continue;
      const std::uint32_t ticket = engine.pads[k].editorStrikes.slots[next[k] % kEditorStrikeSlots].ticket;
      if (pad < 0 || earlier(ticket, oldest)) {
        pad = k;
        oldest = ticket;
      }
    }
    if (pad < 0) return;
    EditorStrikeQueue& queue = engine.pads[pad].editorStrikes;
    // Copied before taken advances, because the producer may then overwrite the slot.
    const EditorStrike strike = queue.slots[next[pad] % kEditorStrikeSlots];
    queue.taken.store(++next[pad], std::memory_order_release);
    triggerPad(engine, pad, strike.start, strike.late, strike.samplesPerStep);
  }
}
