// Questions a host may ask through effVendorSpecific, by the index it passes.
#pragma once

#include "vst2/vst2.h"

// The GDI and GDI+ objects every editor of the process holds; a test host counts leaks with it.
constexpr VstInt32 kEditorObjectsQuery = fourCharCode('K', 'v', 'G', 'o');
