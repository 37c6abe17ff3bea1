// Structured exception handling for the host shield. GCC has no __try, so the guarded region is a
// small assembly routine whose unwind data names the C runtime's scope-table handler with one
// entry: the call it makes, an exception filter, and the place to resume after unwinding.
#include <windows.h>

#include <malloc.h>

#include "resilience/host_shield.h"
#include "resilience/shield_guard.h"
#include "resilience/shield_log.h"
#include "shared/entry_points.h"

namespace {

constexpr DWORD kPathCharacters = 260;
constexpr int kFaultSlotOffset = 32;  // where the guard routine keeps its ShieldFault pointer

// Used only while the log is held; no heap, which a fault may have left locked.
wchar_t appDataPath[kPathCharacters];
wchar_t reportsPath[kPathCharacters];
wchar_t logPath[kPathCharacters];
char crlfText[2048];

bool joinPath(wchar_t* out, const wchar_t* folder, const wchar_t* name) {
  return wcscpy_s(out, kPathCharacters, folder) == 0 && wcscat_s(out, kPathCharacters, name) == 0;
}

// The log is a text file: line ends as the C runtime's text mode writes them.
std::size_t toCrlf(const char* text, std::size_t length) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < length && written + 2 <= sizeof crlfText; ++i) {
    if (text[i] == '\n') crlfText[written++] = '\r';
    crlfText[written++] = text[i];
  }
  return written;
}

}  // namespace

// Runs on the faulting thread before any unwinding, on what may be the last of its stack: it only
// copies three values into the guarded call's own record, found through the guard's frame.
extern "C" LONG korvelShieldFilter(EXCEPTION_POINTERS* pointers, void* establisherFrame) {
  auto* fault = *reinterpret_cast<ShieldFault**>(static_cast<char*>(establisherFrame) + kFaultSlotOffset);
  fault->code = pointers->ExceptionRecord->ExceptionCode;
  fault->address = pointers->ExceptionRecord->ExceptionAddress;
  fault->threadId = GetCurrentThreadId();
  return EXCEPTION_EXECUTE_HANDLER;
}

// bool korvelRunGuarded(GuardedBody body, void* context, ShieldFault* fault): 1 when body returned,
// 0 when the filter took a fault. The nop keeps the call's return address inside the scope.
asm(R"(
  .text
  .globl korvelRunGuarded
  .def korvelRunGuarded; .scl 2; .type 32; .endef
  .seh_proc korvelRunGuarded
korvelRunGuarded:
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movq %r8, 32(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
.LkorvelGuardBegin:
  callq *%rax
  nop
.LkorvelGuardEnd:
  movl $1, %eax
  addq $40, %rsp
  ret
.LkorvelGuardFault:
  xorl %eax, %eax
  addq $40, %rsp
  ret
  .seh_handler __C_specific_handler, @except
  .seh_handlerdata
  .long 1
  .rva .LkorvelGuardBegin, .LkorvelGuardEnd, korvelShieldFilter, .LkorvelGuardFault
  .text
  .seh_endproc
)");

extern "C" bool korvelRunGuarded(GuardedBody body, void* context, ShieldFault* fault);

bool runGuarded(GuardedBody body, void* context, ShieldFault& fault) { return korvelRunGuarded(body, context, &fault); }

void restoreStackGuard() { _resetstkoflw(); }

void appendShieldLog(const char* text, std::size_t length) {
  DWORD appDataLength = GetEnvironmentVariableW(L"APPDATA", appDataPath, kPathCharacters);
  if (appDataLength == 0 || appDataLength >= kPathCharacters) return;
  if (!joinPath(reportsPath, appDataPath, L"\\KorvelAudio")) return;
  CreateDirectoryW(reportsPath, nullptr);
  if (!joinPath(reportsPath, appDataPath, L"\\KorvelAudio\\CrashReports")) return;
  CreateDirectoryW(reportsPath, nullptr);
  if (!joinPath(logPath, reportsPath, L"\\host_shield_log.txt")) return;
  HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, crlfText, static_cast<DWORD>(toCrlf(text, length)), &written, nullptr);
  CloseHandle(file);
}

namespace {

struct WindowCall {
  WindowRoutine routine;
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool threw = false;
  void run() { result = routine(window, message, wParam, lParam); }
};

}  // namespace

std::intptr_t guardWindowProcedure(WindowRoutine routine, void* instanceObject, HWND__* window, unsigned int message,
                                   std::uintptr_t wParam, std::intptr_t lParam) {
  WindowCall call{routine, window, message, wParam, lParam};
  ShieldFault fault;
  if (runShielded(call, fault)) return call.result;
  if (fault.code == kStackOverflowCode) restoreStackGuard();
  tripInstance(instanceObject, ShieldedEntry::window);
  recordShieldFault("VeskoWndProc", fault);
  if (fault.code != kStackOverflowCode) writeRecordedShieldFaults();
  // The default answer reads the same arguments, which may be what faulted: guarded as well, and
  // 0 when it faults too.
  WindowCall fallback{[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::intptr_t { return DefWindowProcW(w, m, wp, lp); },
                      window, message, wParam, lParam};
  ShieldFault again;
  return runShielded(fallback, again) ? fallback.result : 0;
}
