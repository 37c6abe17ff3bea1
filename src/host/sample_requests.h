// The host's requests to put files on pads (kSampleRequestCode in shared/vendor_requests.h).
#pragma once

#include "vst2/vst2.h"

struct PluginInstance;

// 1 when the request was carried out; 0 for anything else, including a size that is not ours.
VstIntPtr answerSampleRequest(PluginInstance& instance, VstIntPtr value, void* ptr);
