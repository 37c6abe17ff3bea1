/*
 * Questions an opened plug-in about itself and gathers the answers in one EffectInfo; separate
 * helpers turn its raw codes into text. The counts are stored just as the plug-in gave them, while
 * the lists are cut to a limit, so a list can be shorter than its count. Gathering may step
 * through the programs to read their names, so nothing else should rely on the current program
 * meanwhile.
 */
#include "effect_info.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr const char* kStandardCanDo[] = {
    "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "offline", "midiProgramNames", "bypass", "MidiKeyBasedInstrumentRule", "conformsToWindowRules",
    "noRealTime", "plugAsChannelInsert", "plugAsSend", "mixDryWet", "multipass", "metapass", "1in1out",
    "1in2out", "2in1out", "2in2out", "2in4out", "4in2out", "4in4out", "4in8out", "8in4out", "8in8out",
    "noIn32Out"};

struct FlagName {
  int bit;
  const char* name;
};

constexpr FlagName kFlagNames[] = {{effFlagsHasEditor, "HasEditor"},
                                   {effFlagsCanReplacing, "CanReplacing"},
                                   {effFlagsProgramChunks, "ProgramChunks"},
                                   {effFlagsIsSynth, "IsSynth"},
                                   {effFlagsNoSoundInStop, "NoSoundInStop"},
                                   {effFlagsCanDoubleReplacing, "CanDoubleReplacing"}};

constexpr const char* kCategoryNames[] = {"Unknown",      "Effect",     "Synth",         "Analysis",
                                          "Mastering",    "Spacializer", "RoomFx",       "SurroundFx",
                                          "Restoration",  "OfflineProcess", "Shell",     "Generator"};

// A host count read from the record is never trusted for an allocation size.
int boundedCount(int count, int limit) { return count < 0 ? 0 : (count > limit ? limit : count); }

constexpr int kMaxListed = 100000;

std::vector<std::string> programNames(const HostedPlugin& plugin, int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  // Program 0 serves as the probe: an answer of 0 means the indexed query is not supported. A
  // count of 0 passes as indexed, so an empty list neither asks the plug-in nor switches programs.
  bool indexed = count == 0 || dispatch(plugin, effGetProgramNameIndexed, 0, 0, std::string(512, '\0').data()) != 0;
  if (indexed) {
    for (int program = 0; program < count; ++program)
      names.push_back(queryText(plugin, effGetProgramNameIndexed, program));
    return names;
  }
  // Without the indexed query the only way is to visit every program and come back.
  VstIntPtr current = dispatch(plugin, effGetProgram);
  for (int program = 0; program < count; ++program) {
    dispatch(plugin, effSetProgram, 0, program);
    names.push_back(queryText(plugin, effGetProgramName));
  }
  // gatherEffectInfo reads the parameters after this call; without the return to the earlier
  // program it would report the values of the last one visited.
  dispatch(plugin, effSetProgram, 0, current);
  return names;
}

}  // namespace

EffectInfo gatherEffectInfo(const HostedPlugin& plugin) {
  const AEffect& effect = *plugin.effect;
  EffectInfo info;
  info.effectName = queryText(plugin, effGetEffectName);
  info.vendor = queryText(plugin, effGetVendorString);
  info.product = queryText(plugin, effGetProductString);
  info.vendorVersion = dispatch(plugin, effGetVendorVersion);
  info.magic = effect.magic;
  info.uniqueID = effect.uniqueID;
  info.version = effect.version;
  info.flags = effect.flags;
  info.numInputs = effect.numInputs;
  info.numOutputs = effect.numOutputs;
  info.numParams = effect.numParams;
  info.numPrograms = effect.numPrograms;
  info.initialDelay = effect.initialDelay;
  info.category = dispatch(plugin, effGetPlugCategory);
  info.vstVersion = dispatch(plugin, effGetVstVersion);
  info.currentProgram = static_cast<int>(dispatch(plugin, effGetProgram));
  info.programNames = programNames(plugin, boundedCount(effect.numPrograms, kMaxListed));
  for (int index = 0; index < boundedCount(effect.numParams, kMaxListed); ++index) {
    ParameterInfo parameter;
    parameter.name = queryText(plugin, effGetParamName, index);
    parameter.label = queryText(plugin, effGetParamLabel, index);
    parameter.display = queryText(plugin, effGetParamDisplay, index);
    // A plug-in without a getParameter function is listed with the value 0 for each parameter.
    parameter.value = effect.getParameter ? effect.getParameter(plugin.effect, index) : 0.0f;
    info.parameters.push_back(parameter);
  }
  for (int index = 0; index < boundedCount(effect.numInputs, kMaxListed); ++index)
    info.inputs.push_back(queryPin(plugin, effGetInputProperties, index));
  for (int index = 0; index < boundedCount(effect.numOutputs, kMaxListed); ++index)
    info.outputs.push_back(queryPin(plugin, effGetOutputProperties, index));
  for (const char* text : kStandardCanDo) info.canDo.push_back({text, static_cast<long long>(queryCanDo(plugin, text))});
  return info;
}

// Reads the code from the highest byte down, so 0x41424344 gives ABCD. Bytes outside printable
// ASCII become dots, which keeps the text at four characters: 0x41000042 gives A..B.
std::string fourCharText(int code) {
  auto bits = static_cast<std::uint32_t>(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto c = static_cast<char>((bits >> shift) & 0xFFu);
    text += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return text;
}

// The number is the position in kCategoryNames, so the order of that table must not change: 2
// gives Synth. Negative numbers and those from 12 up give Unknown.
std::string categoryName(long long category) {
  if (category < 0 || category >= static_cast<long long>(std::size(kCategoryNames))) return "Unknown";
  return kCategoryNames[category];
}

// Names come in table order with single spaces between them, so the editor and synth bits together
// give "HasEditor IsSynth". Bits that are not in the table are dropped, and no known bit gives an
// empty string.
std::string flagNames(int flags) {
  std::string names;
  for (const FlagName& flag : kFlagNames) {
    if (!(flags & flag.bit)) continue;
    if (!names.empty()) names += ' ';
    names += flag.name;
  }
  return names;
}
