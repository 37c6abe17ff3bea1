// The host shield's platform layer and the record of one caught fault. One implementation per
// platform: structured exception handling on Windows, a plain call elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os.h"

// The C++ throw code of the plug-in's own compiler; a throw caught inside a guarded region is
// logged under it.
constexpr std::uint32_t kCppThrowCode = 0x20474343;
constexpr std::uint32_t kStackOverflowCode = 0xC00000FD;

struct ShieldFault {
  std::uint32_t code = 0;
  const void* address = nullptr;  // where it happened; null for a C++ throw
  std::uint32_t threadId = 0;
};

using GuardedBody = void (*)(void* context);
// Runs body(context). False when a fault escaped it, with `fault` filled in by the exception
// filter on the faulting stack, before unwinding; nothing else runs there.
bool runGuarded(GuardedBody body, void* context, ShieldFault& fault);
// After a stack overflow has been unwound: gives the thread its guard page back, so it can
// overflow safely again.
void restoreStackGuard();
// Appends text to the shield's log file ("KorvelAudio/CrashReports/host_shield_log.txt" under
// the application-data folder), creating the folders. Called only while the log is held (see
// shield_log.h), so static buffers may be used. Nothing is written without the folder.
void appendShieldLog(const char* text, std::size_t length);

// Runs call.run() guarded. A C++ exception is caught inside the guarded region, so none unwinds
// through the structured handler, which would leave the throw half done. False when the call
// faulted or threw, with the fault's details.
template <typename Call>
bool runShielded(Call& call, ShieldFault& fault) {
  GuardedBody body = [](void* context) {
    auto& guarded = *static_cast<Call*>(context);
    try {
      guarded.run();
    } catch (...) {
      guarded.threw = true;
    }
  };
  if (!runGuarded(body, &call, fault)) return false;
  if (!call.threw) return true;
  fault = {kCppThrowCode, nullptr, os::currentThreadId()};
  return false;
}
