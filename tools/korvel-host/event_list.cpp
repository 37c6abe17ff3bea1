#include "event_list.h"

namespace {

constexpr size_t kHeaderSlots = offsetof(VstEvents, events) / sizeof(VstIntPtr);
// The two pointers the record declares stay behind the last event.
constexpr size_t kDeclaredPointers = 2;

}  // namespace

void reserveEventList(EventListStorage& list, size_t capacity) {
  list.slots.assign(kHeaderSlots + capacity + kDeclaredPointers, 0);
}

VstEvents* eventListHeader(EventListStorage& list) { return reinterpret_cast<VstEvents*>(list.slots.data()); }

VstEvent** eventListPointers(EventListStorage& list) {
  return reinterpret_cast<VstEvent**>(list.slots.data() + kHeaderSlots);
}
