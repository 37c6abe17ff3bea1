// The 320 studio kits.
#pragma once

constexpr int kKitCount = 320;

struct StudioKit {
  const char* name;
};

// Clamped to 0..319.
const StudioKit& kitRow(int kit);
