// Floats compared as their bits: 0 and -0 differ, and a NaN equals the same NaN.
#pragma once

#include <bit>
#include <cstdint>

constexpr bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
