/*
 * Holds caught faults in a fixed set of slots until a thread that may touch files writes them out.
 * recordShieldFault claims a free slot with one atomic exchange, so it needs no lock or heap.
 * writeRecordedShieldFaults takes logBusy, then formats each recorded slot into one shared buffer,
 * appends it to the log and frees the slot. recordedCount tells writers whether anything is left
 * to do.
 */
#include "resilience/shield_log.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "platform/os.h"
#include "shared/plugin_names.h"

namespace {

// `name` already contains the code in hexadecimal, so a log line prints it alone.
struct ExceptionNameRow {
  std::uint32_t code;
  const char* name;
};

constexpr ExceptionNameRow kExceptionNames[] = {
    {0x80000002, "0x80000002 (DATATYPE_MISALIGNMENT)"},
    {0x80000003, "0x80000003 (BREAKPOINT)"},
    {0x80000004, "0x80000004 (SINGLE_STEP)"},
    {0xC0000005, "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)"},
    {0xC0000006, "0xC0000006 (IN_PAGE_ERROR)"},
    {0xC000001D, "0xC000001D (ILLEGAL_INSTRUCTION)"},
    {0xC0000025, "0xC0000025 (NONCONTINUABLE_EXCEPTION)"},
    {0xC000008C, "0xC000008C (ARRAY_BOUNDS_EXCEEDED)"},
    {0xC000008D, "0xC000008D (FLT_DENORMAL_OPERAND)"},
    {0xC000008E, "0xC000008E (FLT_DIVIDE_BY_ZERO)"},
    {0xC000008F, "0xC000008F (FLT_INEXACT_RESULT)"},
    {0xC0000090, "0xC0000090 (FLT_INVALID_OPERATION)"},
    {0xC0000091, "0xC0000091 (FLT_OVERFLOW)"},
    {0xC0000092, "0xC0000092 (FLT_STACK_CHECK)"},
    {0xC0000093, "0xC0000093 (FLT_UNDERFLOW)"},
    {0xC0000094, "0xC0000094 (INT_DIVIDE_BY_ZERO)"},
    {0xC0000095, "0xC0000095 (INT_OVERFLOW)"},
    {0xC0000096, "0xC0000096 (PRIV_INSTRUCTION)"},
    {0xC00000FD, "0xC00000FD (STACK_OVERFLOW)"},
    {0xE06D7363, "0xE06D7363 (CPP_EXCEPTION)"},  // thrown by code built with Microsoft's compiler
    {kCppThrowCode, "0x20474343 (CPP_EXCEPTION)"},
};

// A slot goes round in this order. In kFilling and kWriting it belongs to the one thread that
// claimed it, and only that thread touches the entry.
enum SlotState : int { kFree, kFilling, kRecorded, kWriting };

struct PendingSlot {
  std::atomic<int> state{kFree};
  ShieldLogEntry entry;
};

// Process-wide: every instance and thread shares the one log.
PendingSlot pendingSlots[kPendingShieldFaults];
// Raised before a slot turns kRecorded and lowered after it is claimed for writing, so it never
// drops below zero.
std::atomic<int> recordedCount{0};
std::atomic<bool> logBusy{false};
char entryText[1024];  // used only while logBusy is held

// False when the slot is not in `from`, or another thread got there first; the slot then stays as
// it is.
bool claim(PendingSlot& slot, int from, int to) { return slot.state.compare_exchange_strong(from, to); }

// Call only while holding logBusy, since entryText and the buffers behind appendShieldLog are
// shared. Entries go out in slot order, which need not be the order of the faults.
void writeRecorded() {
  for (PendingSlot& slot : pendingSlots) {
    if (!claim(slot, kRecorded, kWriting)) continue;
    std::size_t length = formatShieldEntry(slot.entry, entryText, sizeof entryText);
    appendShieldLog(entryText, length);
    recordedCount.fetch_sub(1);
    // Freed last: from here a new fault may overwrite the entry.
    slot.state.store(kFree);
  }
}

}  // namespace

const char* exceptionName(std::uint32_t code) {
  for (const ExceptionNameRow& row : kExceptionNames)
    if (row.code == code) return row.name;
  return "UNKNOWN_EXCEPTION";
}

std::size_t formatShieldEntry(const ShieldLogEntry& entry, char* text, std::size_t size) {
  std::tm local = os::localTime(entry.time);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The address as Windows prints "0x%p": sixteen upper-case digits, the same on every platform.
  int length = std::snprintf(text, size,
                             "[%s] [KORVEL HOST SHIELD ACTIVE]\n"
                             "  Plugin:    %s\n"
                             "  Component: %s\n"
                             "  Exception: %s\n"
                             "  Address:   0x%016" PRIXPTR "\n"
                             "  Thread ID: %lu (0x%lX)\n"
                             "  Action:    DAW SHIELDED. Auto-bypassed cleanly without host crash.\n\n",
                             stamp, kEffectName, entry.component ? entry.component : "Unknown",
                             exceptionName(entry.fault.code), reinterpret_cast<std::uintptr_t>(entry.fault.address),
                             static_cast<unsigned long>(entry.fault.threadId),
                             static_cast<unsigned long>(entry.fault.threadId));
  if (length < 0 || size == 0) return 0;
  // snprintf returns the length the whole text would have had. With a size of 1024, a text of 1100
  // characters was cut to 1023, and that is what is returned.
  return static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1;
}

bool recordShieldFault(const char* component, const ShieldFault& fault) {
  for (PendingSlot& slot : pendingSlots) {
    if (!claim(slot, kFree, kFilling)) continue;
    slot.entry = {component, fault, std::time(nullptr)};
    recordedCount.fetch_add(1);
    // Published only once the entry is complete, so a writer that claims the slot sees all of it.
    slot.state.store(kRecorded);
    return true;
  }
  return false;
}

void writeRecordedShieldFaults() {
  // A writer that finds new entries after letting go takes the log again, so none waits for a
  // later call.
  while (recordedCount.load() > 0) {
    // The holder checks the count again after letting go, so a fault recorded meanwhile is still
    // picked up.
    if (logBusy.exchange(true)) return;
    writeRecorded();
    logBusy.store(false);
  }
}
