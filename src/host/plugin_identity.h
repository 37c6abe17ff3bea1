// How the plug-in names and counts itself to the host.
#pragma once

#include "engine/mix/mix.h"
#include "kits/kit_table.h"
#include "shared/plugin_names.h"
#include "vst2/vst2.h"

constexpr VstInt32 kVstVersion = 2400;  // the interface version every VST 2.4 plug-in answers
constexpr VstInt32 kUniqueId = fourCharCode('K', 'V', 'S', 'K');
constexpr VstInt32 kEffectFlags = effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
constexpr VstInt32 kOutputCount = kMaxOutputs;  // every output the mixer writes
constexpr VstInt32 kProgramCount = kKitCount;   // a program is a studio kit

constexpr std::size_t kProgramNameLimit = 24;
constexpr std::size_t kParameterTextLimit = 8;
constexpr std::size_t kIdentityTextLimit = 32;
constexpr std::size_t kPinLabelLimit = 64;
constexpr std::size_t kPinShortLabelLimit = 8;
