// The host's requests to put files on pads (shared/sample_requests.h).
#pragma once

#include "vst2/vst2.h"

struct PluginInstance;

// 1 when the request was carried out; 0 for anything else, including an index or size that is not
// ours (hosts send other vendor-specific requests).
VstIntPtr answerSampleRequest(PluginInstance& instance, VstInt32 index, VstIntPtr value, void* ptr);
