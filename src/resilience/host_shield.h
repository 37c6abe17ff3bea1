// The guard around the host's entry points: a fault inside silences the instance instead of
// taking the host down. Where the platform has structured exceptions (Windows) the guarded
// region catches hardware faults; everywhere it catches C++ exceptions.
#pragma once

#include <cstdint>

#include "vst2/vst2.h"

struct HWND__;  // the window handle's own type, so the window guard has a window procedure's type

VstIntPtr shieldedDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);
void shieldedProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);

// The guards with the routine they run passed in; the entry points above pass the plug-in's own.
using DispatcherRoutine = VstIntPtr (*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
using AudioRoutine = void (*)(AEffect*, float**, int, VstInt32);
VstIntPtr guardDispatcher(DispatcherRoutine routine, AEffect* effect, VstInt32 opcode, VstInt32 index,
                          VstIntPtr value, void* ptr, float opt);
void guardProcessReplacing(AudioRoutine routine, AEffect* effect, float** outputs, VstInt32 sampleFrames);

// The editor's window procedure runs as `routine` inside the guard; a fault answers with the
// default window procedure and trips `instanceObject` (the effect's object; null before the window
// knows its instance). Windows only.
using WindowRoutine = std::intptr_t (*)(HWND__*, unsigned int, std::uintptr_t, std::intptr_t);
std::intptr_t guardWindowProcedure(WindowRoutine routine, void* instanceObject, HWND__* window, unsigned int message,
                                   std::uintptr_t wParam, std::intptr_t lParam);

// Zeroes each of `count` outputs for `frames` samples, each in its own guard, so a host's bad
// pointer is skipped rather than faulting again.
void silenceOutputs(float** outputs, int count, int frames);
