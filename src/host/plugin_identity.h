// How the plug-in names and counts itself to the host.
#pragma once

#include "engine/render_loop.h"
#include "kits/kit_table.h"
#include "vst2/vst2.h"

constexpr const char* kEffectName = "KorvelVesko";
constexpr const char* kVendorName = "Korvel Audio";
constexpr const char* kProductName = "KorvelVesko Drum Sampler";
constexpr VstInt32 kVendorVersion = 3600;
constexpr VstInt32 kUniqueId = fourCharCode('K', 'V', 'S', 'K');
constexpr VstInt32 kEffectFlags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
constexpr VstInt32 kOutputCount = kMaxOutputs;  // every output the mixer writes
constexpr VstInt32 kProgramCount = kKitCount;   // a program is a studio kit

constexpr std::size_t kProgramNameLimit = 24;
constexpr std::size_t kParameterTextLimit = 8;
constexpr std::size_t kIdentityTextLimit = 32;
constexpr std::size_t kPinLabelLimit = 64;
constexpr std::size_t kPinShortLabelLimit = 8;
