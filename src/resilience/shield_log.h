// The host shield's log: a fault is recorded where it was caught, on any thread and without heap,
// lock or file; the entries are written later by a thread that may touch files.
#pragma once

#include <cstddef>
#include <ctime>

#include "resilience/shield_guard.h"

constexpr int kPendingShieldFaults = 8;  // recorded, not yet written; beyond that a fault goes unlogged

struct ShieldLogEntry {
  const char* component = nullptr;  // "VeskoDispatcher", "VeskoProcessReplacing", "VeskoWndProc"
  ShieldFault fault;
  std::time_t time = 0;  // wall-clock second of the fault
};

// "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)" and so on; "UNKNOWN_EXCEPTION" for any other code.
const char* exceptionName(std::uint32_t code);
// The entry's seven lines and its blank line; the length written, cut to `size` - 1.
std::size_t formatShieldEntry(const ShieldLogEntry& entry, char* text, std::size_t size);

// Keeps the entry until it is written; false when every slot is taken. Safe on the audio thread.
bool recordShieldFault(const char* component, const ShieldFault& fault);
// Writes every recorded entry and frees its slot; not on the audio thread. While another thread
// is writing, returns at once: that writer takes the new entries too.
void writeRecordedShieldFaults();
