// The crash vault seen from the instance: when the editor's changes are saved, and what a
// recovery brings back. Changes from the host (automation, programs, chunks) are never saved:
// only the editor calls these, on its own thread.
#pragma once

#include <cstdint>
#include <string>

#include "resilience/crash_vault.h"

struct PluginInstance;

struct SessionVault {
  SessionDebounce debounce;
  std::string replacedState;  // the whole chunk a recovery replaced, for one undo; empty when none
};

// An editor action changed sound or pattern data at tick `now`; the save follows 1.5 s later.
void markSessionChanged(PluginInstance& instance, std::uint64_t now);
// At once, after a typed value or a finished drag. True when the file now holds the session.
bool saveSessionNow(PluginInstance& instance);
// From the editor's timer: saves once the last change is 1.5 s old; a failed save is tried again
// at the next tick.
void saveSessionWhenDue(PluginInstance& instance, std::uint64_t now);

// What the vault would bring back, so the editor can ask before it does.
struct SessionOffer {
  bool available = false;  // a whole session text is in the file
  int kit = -1;            // its studio kit, -1 when the text names none
  std::int64_t savedAt = 0;  // seconds since 1970 (UTC)
};
SessionOffer sessionOffer();
// Applies the vault's session; the state it replaced is kept for undoRecovery. False, with
// nothing changed, when the file is missing, cut short or refused by the chunk reader.
bool recoverSession(PluginInstance& instance);
// Puts back what the last recovery replaced; false when there is nothing to put back.
bool undoRecovery(PluginInstance& instance);
