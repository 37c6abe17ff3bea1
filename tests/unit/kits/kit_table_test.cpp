/*
 * Checks the studio kit table and the functions that look kits up in it. Rows 64 to 319 are
 * recomputed from a formula over eight categories of 32 materials, while hand-listed rows sample
 * both that part and the 64 rows before it. Range checks then walk the whole table, and the later
 * tests hold filterKits, nextKit, previousKit, kitRow and clampKit against it. Float fields are
 * compared exactly, so an expected value must be the nearest float to its two-place decimal.
 */
#include "kits/kit_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The nearest 32-bit float to a decimal written with two places, as a compiler would read it.
float nearestFloat(int hundredths) {
  char text[16];
  // The zero padding matters: 105 must become "1.05", not "1.5". The argument has to be
  // non-negative, since a negative remainder would print its own minus sign after the point.
  std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
  return std::strtof(text, nullptr);
}

// Order is part of the rule: index i gives both the word and the printed number i + 1, in each
// category alike.
const char* const kMaterials[32] = {"Obsidian", "Copper", "Glass",  "Velvet", "Tide",  "Signal", "Ash",
                                    "Dawn",     "Silt",   "Frost",  "Neon",   "Stone", "Hollow", "Pulse",
                                    "Drift",    "Ember",  "Cloud",  "Wire",   "Bloom", "Grain",  "Quartz",
                                    "Mica",     "Night",  "Rain",   "Slate",  "Cinder", "Lumen", "Vapor",
                                    "Flint",    "Moss",   "Paper",  "Static"};
const char* const kCategories[8] = {"Sub", "Edge", "Break", "Pocket", "Room", "Pop", "Forge", "Foley"};

TEST(KitTable, SecondHalfRowsFollowTheNamingAndTuningRule) {
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < 32; ++i) {
      const int row = 64 + 32 * c + i;
      SCOPED_TRACE(row);
      const StudioKit& kit = kitTable[row];
      char name[32];
      std::snprintf(name, sizeof name, "%s %s %02d", kMaterials[i], kCategories[c], i + 1);
      EXPECT_STREQ(kit.name, name);
      EXPECT_EQ(kit.category, c);
      EXPECT_STREQ(kit.description, kitTable[64 + 32 * c].description);
      // Row 131 has c = 2 and i = 3: recipe 22 % 12 = 10, pitch 88 + 3 * 6 = 106 or 1.06, decay 78
      // + 4 * 7 = 106 or 1.06, drive 120 + 10 * 8 = 200 or 2.00.
      const int recipe = (3 + 5 * c + 3 * i) % 12;
      EXPECT_EQ(kit.recipe, recipe);
      EXPECT_EQ(kit.pitch, nearestFloat(88 + 3 * ((7 * (i + 1)) % 11)));
      EXPECT_EQ(kit.decay, nearestFloat(78 + 4 * ((9 * i + 5 * c + 9) % 13)));
      EXPECT_EQ(kit.drive, nearestFloat(120 + 10 * ((7 + 3 * c + 7 * i) % 13)));
      // Either cause is enough. Row 131 is crushed by recipe 10 alone, as (3 + 4) % 9 is 7; row 72
      // has recipe 3, but its 8 % 9 is 8.
      EXPECT_EQ(kit.crush, recipe == 10 || (i + 2 * c) % 9 == 8);
    }
  }
}

struct TellingRow {
  int row;
  const char* name;
  int recipe;
  float pitch, decay, drive;
  bool crush;
};

TEST(KitTable, TellingRowsHoldTheirListedValues) {
  const TellingRow rows[] = {
      {0, "Sub Neo Trap", 0, 1.00f, 1.00f, 1.60f, false},
      {10, "Vintage 12-Bit Boom", 10, 1.00f, 1.05f, 1.70f, true},
      {27, "Techstep Steel Kit", 8, 1.16f, 0.70f, 2.10f, false},
      {63, "Bamboo & Marimba Kit", 4, 1.15f, 0.96f, 1.20f, false},
      {64, "Obsidian Sub 01", 3, 1.09f, 1.14f, 1.90f, false},
      {72, "Silt Sub 09", 3, 1.12f, 0.90f, 2.30f, true},
      {90, "Lumen Sub 27", 9, 0.0f, 0.0f, 0.0f, true},
      {102, "Ash Edge 07", 2, 0.0f, 0.0f, 0.0f, true},
      {131, "Velvet Break 04", 10, 1.06f, 1.06f, 2.00f, true},
      {319, "Static Foley 32", 11, 1.00f, 1.22f, 2.30f, false},
  };
  for (const TellingRow& expected : rows) {
    SCOPED_TRACE(expected.row);
    const StudioKit& kit = kitTable[expected.row];
    EXPECT_STREQ(kit.name, expected.name);
    EXPECT_EQ(kit.recipe, expected.recipe);
    EXPECT_EQ(kit.crush, expected.crush);
    // Zero can mark an unlisted value because no pitch in the table may fall below 0.85.
    if (expected.pitch == 0.0f) continue;  // only recipe and crush are listed for this row
    EXPECT_EQ(kit.pitch, expected.pitch);
    EXPECT_EQ(kit.decay, expected.decay);
    EXPECT_EQ(kit.drive, expected.drive);
  }
  EXPECT_STREQ(kitTable[64].description, "Low punch, clean transient, and tuned sub weight.");
  EXPECT_STREQ(kitTable[319].description, "Organic tuned texture for melodic rhythm beds.");
  EXPECT_STREQ(kitTable[63].description, "Woody tuned mallet percussion mapped cleanly for melodic beats.");
}

TEST(KitTable, EveryRowIsWithinItsRanges) {
  for (int row = 0; row < kKitCount; ++row) {
    SCOPED_TRACE(row);
    const StudioKit& kit = kitTable[row];
    EXPECT_LE(std::strlen(kit.name), 22u);
    EXPECT_GE(kit.category, 0);
    EXPECT_LT(kit.category, 8);
    EXPECT_GE(kit.recipe, 0);
    EXPECT_LT(kit.recipe, 12);
    // The formula yields 0.88 to 1.18 for pitch, 0.78 to 1.26 for decay and 1.20 to 2.40 for
    // drive; the wider limits leave room for the rows before 64.
    EXPECT_GE(kit.pitch, 0.85f);
    EXPECT_LE(kit.pitch, 1.18f);
    EXPECT_GE(kit.decay, 0.70f);
    EXPECT_LE(kit.decay, 1.35f);
    EXPECT_GE(kit.drive, 1.19f);
    EXPECT_LE(kit.drive, 2.61f);
    // A null description ends the test here, before strlen would read through it.
    ASSERT_NE(kit.description, nullptr);
    EXPECT_GT(std::strlen(kit.description), 0u);
  }
}

TEST(KitTable, CategoryNames) {
  const char* expected[8] = {"01 // TRAP & 808",      "02 // HOUSE & TECHNO",    "03 // DNB & BREAKS",
                             "04 // LO-FI & BOOM BAP", "05 // LIVE & ACOUSTIC",   "06 // ELECTRONIC & POP",
                             "07 // INDUSTRIAL & CYBER", "08 // WORLD & FOLEY"};
  for (int c = 0; c < 8; ++c) EXPECT_STREQ(kitCategoryNames[c], expected[c]);
}

TEST(KitTable, FilterZeroListsEveryRowInOrder) {
  // filterKits writes row indices into the caller's array, so the array is sized for the largest
  // result, filter 0.
  int rows[kKitCount] = {};
  ASSERT_EQ(filterKits(0, rows), 320);
  for (int i = 0; i < kKitCount; ++i) EXPECT_EQ(rows[i], i);
}

TEST(KitTable, FilterOneListsTheTrapRows) {
  int rows[kKitCount] = {};
  ASSERT_EQ(filterKits(1, rows), 40);
  // Filter n selects category n - 1. The category's eight named rows lie scattered below 64, and
  // its 32 generated rows follow as one block.
  const int named[8] = {0, 2, 7, 12, 13, 14, 15, 16};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rows[i], named[i]);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rows[8 + i], 64 + i);
}

TEST(KitTable, EveryCategoryHoldsFortyRowsAndOutOfRangeFiltersNone) {
  int rows[kKitCount] = {};
  for (int filter = 1; filter <= 8; ++filter) {
    const int count = filterKits(filter, rows);
    EXPECT_EQ(count, 40) << filter;
    for (int i = 0; i < count; ++i) EXPECT_EQ(kitTable[rows[i]].category, filter - 1);
    // A strict rise proves table order and also rules out a row listed twice.
    for (int i = 1; i < count; ++i) EXPECT_LT(rows[i - 1], rows[i]);
  }
  EXPECT_EQ(filterKits(9, rows), 0);
  EXPECT_EQ(filterKits(-1, rows), 0);
}

TEST(KitTable, SteppingWrapsAroundTheTable) {
  EXPECT_EQ(nextKit(0), 1);
  EXPECT_EQ(nextKit(318), 319);
  EXPECT_EQ(nextKit(319), 0);
  EXPECT_EQ(previousKit(0), 319);
  EXPECT_EQ(previousKit(1), 0);
  EXPECT_EQ(previousKit(319), 318);
}

TEST(KitTable, RowLookupClampsTheIndex) {
  // Comparing addresses shows that kitRow refers into the table instead of returning a copy.
  EXPECT_EQ(&kitRow(-3), &kitTable[0]);
  EXPECT_EQ(&kitRow(500), &kitTable[319]);
  EXPECT_EQ(&kitRow(131), &kitTable[131]);
  // The lowest int is written as a subtraction because 2147483648 does not fit a 32-bit int
  // literal.
  EXPECT_EQ(clampKit(-2147483647 - 1), 0);
  EXPECT_EQ(clampKit(2147483647), 319);
}

}  // namespace
