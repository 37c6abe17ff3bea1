// Probe steps on the dispatcher and the parameter callbacks.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "host_callback.h"
#include "json_writer.h"
#include "plugin_queries.h"
#include "probe_steps.h"

namespace {

// Filler for the buffers a plug-in is asked to write into. It differs from the zero byte, so a
// lone terminator still counts as a write.
constexpr char kSentinel = '#';
constexpr size_t kProbeBuffer = 512;

std::string number(long long value) { return std::to_string(value); }

// Six significant digits: one third becomes 0.333333 and 0.5 stays 0.5. snprintf takes the decimal
// separator from the C locale, so after a locale step that answered comma the same 0.5 comes out
// as 0,5.
std::string decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

// How far into a sentinel-filled buffer the plug-in wrote.
size_t writtenSpan(const char* buffer, size_t size) {
  // Scanning back from the end counts the terminator and any gaps: "ab" with its terminator in a
  // filled buffer gives 3. A result of 0 means that no byte differs from the filler.
  size_t span = size;
  while (span > 0 && buffer[span - 1] == kSentinel) --span;
  return span;
}

// The step arrives split into words, so they are joined with single spaces to restore a text that
// contains some. Without arguments the plug-in gets a pointer to an empty string, not a null
// pointer, and the step does not fail.
std::string canDoStep(ProbeContext& context, const ProbeArguments& arguments, bool&) {
  std::string text;
  for (const std::string& word : arguments) text += (text.empty() ? "" : " ") + word;
  return number(dispatch(context.plugin, effCanDo, 0, 0, text.data()));
}

// Integer opcode, index and value; ptr is null.
std::string dispatchStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long opcode = 0, index = 0, value = 0;
  double opt = 0.0;
  // Only the opcode is required. An argument left out keeps its 0, while one that is present but
  // unreadable fails the whole step before the plug-in is called.
  if (!probeInteger(arguments, 0, opcode) || (arguments.size() > 1 && !probeInteger(arguments, 1, index)) ||
      (arguments.size() > 2 && !probeInteger(arguments, 2, value)) ||
      (arguments.size() > 3 && !probeNumber(arguments, 3, opt))) {
    failed = true;
    return {};
  }
  // Opcode and index are narrowed to 32 bits without a range check, so negative and unknown
  // numbers reach the plug-in as typed.
  return number(dispatch(context.plugin, static_cast<VstInt32>(opcode), static_cast<VstInt32>(index),
                         static_cast<VstIntPtr>(value), nullptr, static_cast<float>(opt)));
}

// Asks for a text in a buffer filled beforehand, so the answer shows how many bytes the plug-in
// touched as well as what it wrote.
std::string textStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long opcode = 0, index = 0;
  if (!probeInteger(arguments, 0, opcode) || (arguments.size() > 1 && !probeInteger(arguments, 1, index))) {
    failed = true;
    return {};
  }
  char buffer[kProbeBuffer];
  // The fill has to come before the call, since writtenSpan would otherwise count whatever the
  // stack held.
  std::memset(buffer, kSentinel, sizeof(buffer));
  VstIntPtr result =
      dispatch(context.plugin, static_cast<VstInt32>(opcode), static_cast<VstInt32>(index), 0, buffer);
  size_t span = writtenSpan(buffer, sizeof(buffer));
  // Tells a plug-in that wrote nothing from one that wrote an empty string: the latter leaves its
  // terminator and prints "" with span=1.
  if (span == 0) return number(result) + " untouched";
  // The span, not the buffer size, is the limit handed on, which keeps the filler out of a text
  // that has no terminator.
  return number(result) + " " + jsonQuoted(terminatedText(buffer, span)) + " span=" + number(static_cast<long long>(span));
}

std::string pinStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long index = 0;
  bool output = !arguments.empty() && arguments[0] == "output";
  bool input = !arguments.empty() && arguments[0] == "input";
  if ((!output && !input) || !probeInteger(arguments, 1, index)) {
    failed = true;
    return {};
  }
  // Lays the struct over a larger byte buffer, so a write that runs past the end of
  // VstPinProperties lands in the remaining bytes, where the span reveals it as OVERRUN.
  union {
    VstPinProperties properties;
    char bytes[kProbeBuffer];
  } answer;
  std::memset(answer.bytes, kSentinel, sizeof(answer.bytes));
  VstIntPtr result = dispatch(context.plugin, output ? effGetOutputProperties : effGetInputProperties,
                              static_cast<VstInt32>(index), 0, &answer.properties);
  size_t span = writtenSpan(answer.bytes, sizeof(answer.bytes));
  if (span == 0) return number(result) + " untouched";
  // Fields the plug-in left alone still hold the filler. An unwritten 32-bit flags field, four
  // bytes of 0x23, prints as 589505315 rather than 0.
  const VstPinProperties& pin = answer.properties;
  return number(result) + " label=" + jsonQuoted(terminatedText(pin.label, sizeof(pin.label))) +
         " short=" + jsonQuoted(terminatedText(pin.shortLabel, sizeof(pin.shortLabel))) +
         " flags=" + number(pin.flags) + " arrangement=" + number(pin.arrangementType) +
         (span > sizeof(VstPinProperties) ? " OVERRUN" : "");
}

// Calls the record's function pointer directly and leaves the index unchecked against numParams,
// so that out-of-range indexes can be tried.
std::string getParameterStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long index = 0;
  AEffect* effect = context.plugin.effect;
  if (!probeInteger(arguments, 0, index) || !effect->getParameter) {
    failed = true;
    return {};
  }
  return decimal(effect->getParameter(effect, static_cast<VstInt32>(index)));
}

// Neither the index nor the value is limited here, so a value such as 1.5 goes through unchanged.
// The answer "done" says only that the call returned; getParameter shows its effect.
std::string setParameterStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long index = 0;
  double value = 0.0;
  AEffect* effect = context.plugin.effect;
  if (!probeInteger(arguments, 0, index) || !probeNumber(arguments, 1, value) || !effect->setParameter) {
    failed = true;
    return {};
  }
  effect->setParameter(effect, static_cast<VstInt32>(index), static_cast<float>(value));
  return "done";
}

// The same calls through a null effect pointer: the plug-in must not touch it.
std::string nullEffectStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  AEffect* effect = context.plugin.effect;
  long long opcode = 0;
  std::string call = arguments.empty() ? "" : arguments[0];
  // The function pointers still come from the real record; only the effect argument is null. A
  // dispatch whose opcode is missing or unreadable matches none of the calls below and ends as a
  // failed step.
  if (call == "dispatch" && probeInteger(arguments, 1, opcode)) {
    char buffer[kProbeBuffer] = {};
    return number(effect->dispatcher(nullptr, static_cast<VstInt32>(opcode), 0, 0, buffer, 0.0f));
  }
  if (call == "getParameter" && effect->getParameter) return decimal(effect->getParameter(nullptr, 0));
  if (call == "setParameter" && effect->setParameter) {
    effect->setParameter(nullptr, 0, 0.5f);
    return "done";
  }
  if (call == "process" && effect->processReplacing) {
    float left[64] = {}, right[64] = {};
    // Two channels of 64 frames, matching the frame count passed below, then a null that ends the
    // list. The input array itself is null.
    float* outputs[] = {left, right, nullptr};
    effect->processReplacing(nullptr, nullptr, outputs, 64);
    return "done";
  }
  failed = true;
  return {};
}

// The record's object pointer cleared for one call, as after a teardown.
std::string nullObjectStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  AEffect* effect = context.plugin.effect;
  long long opcode = 0;
  if (arguments.size() < 2 || arguments[0] != "dispatch" || !probeInteger(arguments, 1, opcode)) {
    failed = true;
    return {};
  }
  char buffer[kProbeBuffer] = {};
  // Later steps use the same instance, so the pointer is kept here and put back right after the
  // call, before the answer is built.
  void* object = effect->object;
  effect->object = nullptr;
  VstIntPtr result = effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, buffer, 0.0f);
  effect->object = object;
  return number(result);
}

std::string fieldStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  const AEffect& effect = *context.plugin.effect;
  struct Field {
    const char* name;
    long long value;
  };
  // Built anew for each step, so the values are those the record holds now. The two pointer
  // entries become 1 or 0, and processIsProcessReplacing is also 1 when both pointers are null.
  const Field fields[] = {{"magic", effect.magic},           {"numPrograms", effect.numPrograms},
                          {"numParams", effect.numParams},   {"numInputs", effect.numInputs},
                          {"numOutputs", effect.numOutputs}, {"flags", effect.flags},
                          {"initialDelay", effect.initialDelay}, {"uniqueID", effect.uniqueID},
                          {"version", effect.version},
                          {"processDoubleReplacing", effect.processDoubleReplacing != nullptr},
                          {"processIsProcessReplacing",
                           reinterpret_cast<void*>(effect.process) == reinterpret_cast<void*>(effect.processReplacing)}};
  for (const Field& field : fields)
    if (!arguments.empty() && arguments[0] == field.name) return number(field.value);
  failed = true;
  return {};
}

// Entries keep the order of the record and repeated indexes are not merged: two changes of
// parameter 0 read "2 0=0.5 0=0.75". An empty record gives "0".
std::string automationStep(ProbeContext&, const ProbeArguments&, bool&) {
  const HostRecord& host = hostRecord();
  std::string answer = number(static_cast<long long>(host.automation.size()));
  for (const AutomationRecord& record : host.automation)
    answer += " " + number(record.index) + "=" + decimal(record.value);
  return answer;
}

std::string hostCallsStep(ProbeContext&, const ProbeArguments& arguments, bool& failed) {
  long long opcode = 0;
  const HostRecord& host = hostRecord();
  // The opcode indexes callCounts below, so both ends of the range are checked first; a number
  // outside the table fails the step.
  if (!probeInteger(arguments, 0, opcode) || opcode < 0 || opcode >= static_cast<long long>(std::size(host.callCounts))) {
    failed = true;
    return {};
  }
  return number(static_cast<long long>(host.callCounts[opcode]));
}

std::string hostWindowStep(ProbeContext&, const ProbeArguments&, bool&) {
  const HostRecord& host = hostRecord();
  return number(host.windowWidth) + "x" + number(host.windowHeight);
}

// Some hosts switch the whole process to the user's locale; the plug-in's texts must not follow.
std::string localeStep(ProbeContext&, const ProbeArguments& arguments, bool& failed) {
  if (arguments.empty()) {
    failed = true;
    return {};
  }
  for (const std::string& name : arguments) {
    // setlocale returns null for a name it does not accept and leaves the locale as it was, so the
    // next name gets its turn.
    if (!std::setlocale(LC_ALL, name.c_str())) continue;
    char text[16];
    // Formatting a number shows the separator really in force, which the locale's name alone would
    // not. The locale is not restored, so it also applies to the steps that follow.
    std::snprintf(text, sizeof(text), "%.1f", 0.5);
    return std::string(text) == "0,5" ? "comma" : "point";
  }
  return "unavailable";
}

// The name selects the step and the usage explains a malformed one. A new row needs no other
// change here, because the count is taken from the array.
const ProbeStep kDispatcherSteps[] = {
    {"canDo", "canDo TEXT  (effCanDo with the text; prints the answer)", canDoStep},
    {"dispatch", "dispatch OPCODE [INDEX [VALUE [OPT]]]  (null ptr; prints the answer)", dispatchStep},
    {"text", "text OPCODE [INDEX]  (a 512-byte buffer of '#'; prints answer, text, bytes written)", textStep},
    {"pin", "pin output|input INDEX  (pin properties; prints answer, labels, flags)", pinStep},
    {"getParameter", "getParameter INDEX", getParameterStep},
    {"setParameter", "setParameter INDEX VALUE", setParameterStep},
    {"nullEffect", "nullEffect dispatch OPCODE | getParameter | setParameter | process", nullEffectStep},
    {"nullObject", "nullObject dispatch OPCODE  (object field cleared for the call)", nullObjectStep},
    {"field", "field magic|numPrograms|numParams|numInputs|numOutputs|flags|initialDelay|uniqueID|version|"
              "processDoubleReplacing|processIsProcessReplacing", fieldStep},
    {"automation", "automation  (audioMasterAutomate calls so far: count index=value ...)", automationStep},
    {"hostCalls", "hostCalls OPCODE  (how often the plug-in called the host with the opcode)", hostCallsStep},
    {"hostWindow", "hostWindow  (the last audioMasterSizeWindow request: WIDTHxHEIGHT, 0x0 before any)", hostWindowStep},
    {"locale", "locale NAME...  (the first of the names the C library accepts, for the whole process; "
               "prints comma, point or unavailable)", localeStep},
};

}  // namespace

ProbeStepTable dispatcherProbeSteps() { return {kDispatcherSteps, std::size(kDispatcherSteps)}; }
