// The section words and number formats of the state text that its writer and reader share.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/state_chunk.h"

constexpr std::size_t kChunkHeaderLength = std::string_view(kChunkHeader).size();
inline constexpr std::string_view kEqMarker = "|EQ2:";
inline constexpr std::string_view kSampleEditMarker = "|SFX1:";
inline constexpr std::string_view kPadFilesMarker = "|SMP1:";  // the files loaded onto pads
inline constexpr std::string_view kPadKitsMarker = "|KIT1:";   // pads sounding a kit of their own
constexpr std::size_t kVaultMinimumBytes = 16;

constexpr int kEqGroupCount = 17;  // the master, then pads 0..15

// Decimals of the fixed forms; a value those do not carry exactly is written in full instead.
constexpr int kParameterDecimals = 5;
constexpr int kEqFreqDecimals = 1;
constexpr int kEqGainDecimals = 2;
constexpr int kEqQDecimals = 2;
constexpr int kEditDecimals = 5;
