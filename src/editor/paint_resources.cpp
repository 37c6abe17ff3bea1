/*
 * Holds one set of paint objects for every open editor and creates fonts on demand. A mutex guards
 * the user count and the pointer, so each successful acquire needs one release.
 */
#include "editor/paint_resources.h"

#include <mutex>

#include "editor/graphics_startup.h"

namespace {

std::mutex sharedMutex;
int sharedUsers = 0;
SharedPaint* shared = nullptr;

}  // namespace

SharedPaint* acquireSharedPaint() {
  std::lock_guard lock(sharedMutex);
  if (sharedUsers == 0) {
    // A failed start leaves the count at zero, so the next call tries again.
    if (!startGraphics()) return nullptr;
    shared = new SharedPaint();
  }
  ++sharedUsers;
  return shared;
}

void releaseSharedPaint() {
  std::lock_guard lock(sharedMutex);
  if (sharedUsers == 0) return;
  if (--sharedUsers > 0) return;
  delete shared;
  shared = nullptr;
  stopGraphics();
}

const Font& fontOf(FontTable& table, float pixels, bool bold) {
  for (int i = 0; i < table.count; ++i)
    if (table.slots[i].pixels == pixels && table.slots[i].bold == bold) return *table.slots[i].font;
  // A full table reuses its last slot; the panel never names this many.
  int slot = table.count < kFontTableSize ? table.count++ : kFontTableSize - 1;
  // Overwriting a slot destroys its old font, ending references to it.
  table.slots[slot] = {pixels, bold, std::make_unique<Font>(pixels, bold)};
  return *table.slots[slot].font;
}
