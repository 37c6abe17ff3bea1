// Everything the plug-in answers through effVendorSpecific, by the index the host passes; the
// dispatcher routes on these indexes and answers 0 to any other (hosts send requests of their own).
#pragma once

#include <cstdint>

#include "vst2/vst2.h"

// The GDI and GDI+ objects every editor of the process holds; a test host counts leaks with it.
constexpr VstInt32 kEditorObjectsQuery = fourCharCode('K', 'v', 'G', 'o');

// The plug-in's own requests for putting files on pads, which korvel-host sends so that loading,
// sections, chopping and the library render from the command line: value sizeof(SampleRequest)
// and ptr the request; the answer is 1 when the request was carried out, and the reply text says
// what happened.
constexpr VstInt32 kSampleRequestCode = fourCharCode('K', 'V', 'S', 'F');
constexpr int kSampleReplyLength = 128;

enum SampleRequestKind : std::int32_t {
  kRequestLoadFile = 1,     // pad, path, startSeconds (negative: the liveliest section)
  kRequestChopFile = 2,     // path; option 0 slices at the attacks, 1 in sixteen equal parts
  kRequestLibraryRoot = 3,  // path: indexed as the first library root
  kRequestStepPad = 4,      // pad; option +1 or -1, as the sample bay's "<" and ">"
};

struct SampleRequest {
  std::int32_t kind;
  std::int32_t pad;  // 0..15
  float startSeconds;
  std::int32_t option;
  const char* path;  // UTF-8, zero-terminated
  char reply[kSampleReplyLength];
};
