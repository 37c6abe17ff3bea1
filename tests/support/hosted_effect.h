// An instance with its effect record, reached the way a host reaches it, and a host
// callback that records every automation notification.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "host/effect_record.h"
#include "host/plugin_instance.h"

struct AutomateCall {
  AEffect* effect;
  int index;
  VstIntPtr value;
  void* ptr;
  float opt;
};

// One recorder per test process: the host callback carries no context of its own.
inline std::vector<AutomateCall>& recordedAutomation() {
  static std::vector<AutomateCall> calls;
  return calls;
}

inline VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
  if (opcode == audioMasterAutomate) recordedAutomation().push_back({effect, index, value, ptr, opt});
  return 0;
}

class HostedEffectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    recordedAutomation().clear();
    instance = createInstance(recordingHost);
    effect = createEffectRecord(*instance);
  }

  void TearDown() override {
    destroyInstance(instance);
    delete effect;
  }

  // A text request as a host makes it: an 8-byte buffer pre-filled to show what was written.
  VstIntPtr textRequest(VstInt32 opcode, VstInt32 index, std::string& text) {
    char buffer[kHostTextBuffer + 8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    VstIntPtr result = effect->dispatcher(effect, opcode, index, 0, buffer, 0.0f);
    text.assign(buffer, std::find(buffer, buffer + sizeof buffer, '\0'));
    tailUntouched = std::all_of(buffer + kHostTextBuffer, buffer + sizeof buffer, [](char c) { return c == '#'; });
    return result;
  }

  static constexpr int kHostTextBuffer = 8;
  PluginInstance* instance = nullptr;
  AEffect* effect = nullptr;
  bool tailUntouched = true;  // nothing written past the host's 8 bytes
};
