// What both graphics backends share: the count of live handles and the clip test.
#include <atomic>

#include "editor/graphics.h"

namespace {

std::atomic<int> liveObjects{0};

}  // namespace

bool rectsIntersect(const RectF& a, const RectF& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

RectF spillBox(const RectF& box, float textWidth, const StringFormat& format) {
  if (textWidth <= box.w || (format.ellipsis() && textWidth > box.w * kTextSpill)) return box;
  float grow = textWidth - box.w + 2.0f;
  float left = format.horizontal() == Align::nearSide ? box.x
               : format.horizontal() == Align::centre ? box.x - grow / 2
                                                      : box.x - grow;
  return {left, box.y, box.w + grow, box.h};
}

int liveGraphicsObjects() { return liveObjects.load(); }

void GraphicsObject::adopt(void* handle, int status) {
  handle_ = handle;
  record(status);
  if (handle_) liveObjects.fetch_add(1);
}

void GraphicsObject::release() {
  if (handle_) liveObjects.fetch_sub(1);
  handle_ = nullptr;
}

bool Graphics::visible(const RectF& rect) const {
  if (!clip_) return true;
  RectF device{rect.x + translation_.x, rect.y + translation_.y, rect.w, rect.h};
  for (const RectF& part : clip_->rects())
    if (rectsIntersect(device, part)) return true;
  return false;
}
