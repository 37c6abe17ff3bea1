// A VstEvents list of any length, in the layout hosts hand over: the header,
// then one event pointer per event, running past the two the record declares.
#pragma once

#include <cstddef>
#include <vector>

#include "vst2/vst2.h"

struct EventListStorage {
  std::vector<VstIntPtr> slots;
};

// Room for up to capacity event pointers, all null, and a zeroed header.
void reserveEventList(EventListStorage& list, size_t capacity);
VstEvents* eventListHeader(EventListStorage& list);
VstEvent** eventListPointers(EventListStorage& list);
