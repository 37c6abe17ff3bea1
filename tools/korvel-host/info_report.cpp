#include "info_report.h"

#include <cstdio>

#include "json_writer.h"

namespace {

void printPinsText(const char* title, const std::vector<PinInfo>& pins) {
  std::printf("%s (%zu):\n", title, pins.size());
  for (size_t index = 0; index < pins.size(); ++index) {
    const PinInfo& pin = pins[index];
    if (!pin.answered) {
      std::printf("  %3zu  (no properties)\n", index);
      continue;
    }
    std::printf("  %3zu  %-40s short %-8s flags %d arrangement %d\n", index, jsonQuoted(pin.label).c_str(),
                jsonQuoted(pin.shortLabel).c_str(), pin.flags, pin.arrangementType);
  }
}

void writePinsJson(JsonWriter& json, const char* key, const std::vector<PinInfo>& pins) {
  jsonKey(json, key);
  jsonBeginArray(json);
  for (const PinInfo& pin : pins) {
    jsonBeginObject(json);
    jsonBoolField(json, "answered", pin.answered);
    jsonTextField(json, "label", pin.label);
    jsonTextField(json, "shortLabel", pin.shortLabel);
    jsonIntegerField(json, "flags", pin.flags);
    jsonIntegerField(json, "arrangementType", pin.arrangementType);
    jsonEndObject(json);
  }
  jsonEndArray(json);
}

}  // namespace

void printInfoText(const EffectInfo& info) {
  std::printf("effect name:    %s\n", jsonQuoted(info.effectName).c_str());
  std::printf("vendor:         %s\n", jsonQuoted(info.vendor).c_str());
  std::printf("product:        %s\n", jsonQuoted(info.product).c_str());
  std::printf("vendor version: %lld\n", info.vendorVersion);
  std::printf("magic:          %s (0x%08X)\n", fourCharText(info.magic).c_str(), static_cast<unsigned>(info.magic));
  std::printf("unique ID:      %s (%d)\n", fourCharText(info.uniqueID).c_str(), info.uniqueID);
  std::printf("version:        %d\n", info.version);
  std::printf("VST version:    %lld\n", info.vstVersion);
  std::printf("flags:          0x%X %s\n", static_cast<unsigned>(info.flags), flagNames(info.flags).c_str());
  std::printf("category:       %lld %s\n", info.category, categoryName(info.category).c_str());
  std::printf("inputs:         %d\n", info.numInputs);
  std::printf("outputs:        %d\n", info.numOutputs);
  std::printf("parameters:     %d\n", info.numParams);
  std::printf("programs:       %d (current %d)\n", info.numPrograms, info.currentProgram);
  std::printf("initial delay:  %d\n", info.initialDelay);
  std::printf("program names (%zu):\n", info.programNames.size());
  for (size_t index = 0; index < info.programNames.size(); ++index)
    std::printf("  %4zu  %s\n", index, jsonQuoted(info.programNames[index]).c_str());
  std::printf("parameters (%zu): index name label display value\n", info.parameters.size());
  for (size_t index = 0; index < info.parameters.size(); ++index) {
    const ParameterInfo& parameter = info.parameters[index];
    std::printf("  %4zu  %-12s %-8s %-12s %.6f\n", index, jsonQuoted(parameter.name).c_str(),
                jsonQuoted(parameter.label).c_str(), jsonQuoted(parameter.display).c_str(),
                static_cast<double>(parameter.value));
  }
  printPinsText("input pins", info.inputs);
  printPinsText("output pins", info.outputs);
  std::printf("canDo:\n");
  for (const CanDoAnswer& answer : info.canDo) std::printf("  %-28s %lld\n", answer.text.c_str(), answer.answer);
}

void printInfoJson(const EffectInfo& info) {
  JsonWriter json;
  jsonBeginObject(json);
  jsonTextField(json, "effectName", info.effectName);
  jsonTextField(json, "vendor", info.vendor);
  jsonTextField(json, "product", info.product);
  jsonIntegerField(json, "vendorVersion", info.vendorVersion);
  jsonTextField(json, "magic", fourCharText(info.magic));
  jsonTextField(json, "uniqueID", fourCharText(info.uniqueID));
  jsonIntegerField(json, "uniqueIDNumber", info.uniqueID);
  jsonIntegerField(json, "version", info.version);
  jsonIntegerField(json, "vstVersion", info.vstVersion);
  jsonIntegerField(json, "flags", info.flags);
  jsonTextField(json, "flagNames", flagNames(info.flags));
  jsonIntegerField(json, "category", info.category);
  jsonTextField(json, "categoryName", categoryName(info.category));
  jsonIntegerField(json, "numInputs", info.numInputs);
  jsonIntegerField(json, "numOutputs", info.numOutputs);
  jsonIntegerField(json, "numParams", info.numParams);
  jsonIntegerField(json, "numPrograms", info.numPrograms);
  jsonIntegerField(json, "initialDelay", info.initialDelay);
  jsonIntegerField(json, "currentProgram", info.currentProgram);
  jsonKey(json, "programs");
  jsonBeginArray(json);
  for (const std::string& name : info.programNames) jsonString(json, name);
  jsonEndArray(json);
  jsonKey(json, "parameters");
  jsonBeginArray(json);
  for (const ParameterInfo& parameter : info.parameters) {
    jsonBeginObject(json);
    jsonTextField(json, "name", parameter.name);
    jsonTextField(json, "label", parameter.label);
    jsonTextField(json, "display", parameter.display);
    jsonRealField(json, "value", static_cast<double>(parameter.value));
    jsonEndObject(json);
  }
  jsonEndArray(json);
  writePinsJson(json, "inputs", info.inputs);
  writePinsJson(json, "outputs", info.outputs);
  jsonKey(json, "canDo");
  jsonBeginObject(json);
  for (const CanDoAnswer& answer : info.canDo) jsonIntegerField(json, answer.text.c_str(), answer.answer);
  jsonEndObject(json);
  jsonEndObject(json);
  jsonFinish(json);
}
