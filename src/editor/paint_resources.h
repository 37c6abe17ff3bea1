// What painting keeps between paints: fonts and the text cache for the whole process, knob
// bodies per editor. The process-wide part lives from the first open editor to the last close,
// inside the graphics interface's own lifetime.
#pragma once

#include <map>
#include <memory>

#include "editor/graphics.h"
#include "editor/picture_cache.h"

constexpr int kFontTableSize = 24;  // distinct sizes and weights the panel uses

// Fonts by size and weight, created on first use: the four shared ones and every size a widget names.
struct FontTable {
  struct Slot {
    float pixels;
    bool bold;
    std::unique_ptr<Font> font;
  };
  Slot slots[kFontTableSize];
  int count = 0;
};

struct SharedPaint {
  FontTable fonts;
  PictureCache pictures;
};

// Bodies by rounded radius 10..72, each rendered once at four times its size.
struct KnobBodyCache {
  std::map<int, std::unique_ptr<Bitmap>> bodies;
};

// Reference-counted: the first call starts the graphics interface, the last release frees the
// shared objects before stopping it. Null when the interface cannot start.
SharedPaint* acquireSharedPaint();
void releaseSharedPaint();

const Font& fontOf(FontTable& table, float pixels, bool bold);
