// The 320 studio kits: the factory programs, each the recipe for sixteen pad sounds.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int kKitCount = 320;
constexpr int kKitCategoryCount = 8;
constexpr int kNamedKitCount = 64;     // rows 0..63 carry hand-chosen names
constexpr int kKitsPerAlternateBlock = 32;
constexpr int kRecipeCount = 12;      // kick and snare recipes
constexpr int kCrushRecipe = 10;      // crushed whatever the row's flag says
constexpr float kUnityDrive = 1.6f;

struct StudioKit {
  const char* name;         // at most 22 characters
  std::int32_t category;    // 0..7, index into kitCategoryNames
  const char* description;  // one display line
  std::int32_t recipe;      // 0..11: the kick and snare recipe
  float pitch;              // tuning factor of the kick, the snare body and the cowbell
  float decay;              // length and decay factor of the kick and the snare
  float drive;              // saturation; kUnityDrive is unity
  bool crush;               // 8-bit sample-and-hold on the kick and the snare
};

// The kick and snare recipe, an out-of-range one clamped to 0..11.
int kitRecipe(const StudioKit& kit);
// The kick and the snare are crushed by the row's flag or by the crush recipe.
bool kitCrushes(const StudioKit& kit);
// Drive relative to unity, the factor the kick, the snare and the cowbell scale by.
float relativeDrive(const StudioKit& kit);

extern const std::array<StudioKit, kKitCount> kitTable;
extern const std::array<const char*, kKitCategoryCount> kitCategoryNames;

// Out-of-range kits become the nearest end of the table.
int clampKit(int kit);
const StudioKit& kitRow(int kit);

// Filter 0 lists every kit, 1..8 the kits of category filter - 1; rows ascend.
// Returns the number of rows written.
int filterKits(int filter, std::span<int, kKitCount> rows);

// Stepping wraps around the table.
int nextKit(int kit);
int previousKit(int kit);
