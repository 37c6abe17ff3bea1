#include "engine/editor_strikes.h"

#include <mutex>

#include "engine/voice/voice.h"
#include "host/plugin_instance.h"

namespace {

// Tickets compare by serial arithmetic, so their wrap-around never reorders strikes.
bool earlier(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

std::uint32_t nextTicket(const PluginInstance& instance) {
  std::uint32_t newest = instance.pads[0].editorStrikes.lastTicket;
  for (const PadChannel& pad : instance.pads)
    if (earlier(newest, pad.editorStrikes.lastTicket)) newest = pad.editorStrikes.lastTicket;
  return newest + 1;
}

}  // namespace

void triggerPadLocked(PluginInstance& instance, int pad, float velocity, float hostRate, float pitch,
                      float cutoff, float resonance, float pan, float gate, float late, float send,
                      double samplesPerStep) {
  if (pad < 0 || pad >= kPadCount) return;
  const std::lock_guard<std::mutex> lock(instance.sampleMutex);
  EditorStrikeQueue& queue = instance.pads[pad].editorStrikes;
  const std::uint32_t written = queue.written.load(std::memory_order_relaxed);
  if (written - queue.taken.load(std::memory_order_acquire) >= kEditorStrikeSlots) return;
  const std::uint32_t ticket = nextTicket(instance);
  queue.slots[written % kEditorStrikeSlots] = {ticket, velocity, hostRate, pitch, cutoff, resonance, pan,
                                               gate,   late,     send,     samplesPerStep};
  queue.lastTicket = ticket;
  queue.written.store(written + 1, std::memory_order_release);
}

void drainEditorStrikes(PluginInstance& instance) {
  std::uint32_t next[kPadCount];
  std::uint32_t end[kPadCount];
  for (int k = 0; k < kPadCount; ++k) {
    next[k] = instance.pads[k].editorStrikes.taken.load(std::memory_order_relaxed);
    end[k] = instance.pads[k].editorStrikes.written.load(std::memory_order_acquire);
  }
  for (;;) {
    int pad = -1;
    std::uint32_t oldest = 0;
    for (int k = 0; k < kPadCount; ++k) {
      if (next[k] == end[k]) continue;
      const std::uint32_t ticket = instance.pads[k].editorStrikes.slots[next[k] % kEditorStrikeSlots].ticket;
      if (pad < 0 || earlier(ticket, oldest)) {
        pad = k;
        oldest = ticket;
      }
    }
    if (pad < 0) return;
    EditorStrikeQueue& queue = instance.pads[pad].editorStrikes;
    const EditorStrike strike = queue.slots[next[pad] % kEditorStrikeSlots];
    queue.taken.store(++next[pad], std::memory_order_release);
    triggerPad(instance, pad, strike.velocity, strike.hostRate, 0, false, strike.pitch, strike.cutoff,
               strike.resonance, strike.pan, strike.gate, strike.late, strike.send, strike.samplesPerStep);
  }
}
