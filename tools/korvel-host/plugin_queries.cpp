/*
 * Wraps dispatcher calls that answer through a pointer: each query hands the plug-in a zeroed
 * 512-byte buffer and copies the answer into strings or a PinInfo, so nothing returned refers to
 * the buffer.
 */
#include "plugin_queries.h"

#include <cstring>

namespace {

constexpr size_t kAnswerBuffer = 512;

}  // namespace

std::string terminatedText(const char* buffer, size_t size) {
  return std::string(buffer, strnlen(buffer, size));
}

std::string queryText(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index) {
  char buffer[kAnswerBuffer] = {};
  dispatch(plugin, opcode, index, 0, buffer);
  // The last byte is left out, so an answer is cut at 511 characters even if the plug-in fills the
  // whole buffer.
  return terminatedText(buffer, sizeof(buffer) - 1);
}

PinInfo queryPin(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index) {
  // Room behind the record for plug-ins that overrun its label fields.
  union {
    VstPinProperties properties;
    char bytes[kAnswerBuffer];
  } answer;
  std::memset(&answer, 0, sizeof(answer));
  PinInfo pin;
  pin.answered = dispatch(plugin, opcode, index, 0, &answer.properties) != 0;
  // Bounded by the field, so a label without a terminator does not run on into the fields after
  // it.
  pin.label = terminatedText(answer.properties.label, sizeof(answer.properties.label));
  pin.shortLabel = terminatedText(answer.properties.shortLabel, sizeof(answer.properties.shortLabel));
  pin.flags = answer.properties.flags;
  pin.arrangementType = answer.properties.arrangementType;
  return pin;
}

VstIntPtr queryCanDo(const HostedPlugin& plugin, const std::string& text) {
  std::string copy = text;  // the interface passes a mutable pointer
  return dispatch(plugin, effCanDo, 0, 0, copy.data());
}

std::string parameterName(const HostedPlugin& plugin, int index) {
  return queryText(plugin, effGetParamName, index);
}
