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
    jsonKey(json, "answered");
    jsonBool(json, pin.answered);
    jsonKey(json, "label");
    jsonString(json, pin.label);
    jsonKey(json, "shortLabel");
    jsonString(json, pin.shortLabel);
    jsonKey(json, "flags");
    jsonNumber(json, static_cast<long long>(pin.flags));
    jsonKey(json, "arrangementType");
    jsonNumber(json, static_cast<long long>(pin.arrangementType));
    jsonEndObject(json);
  }
  jsonEndArray(json);
}

void writeTextField(JsonWriter& json, const char* key, const std::string& text) {
  jsonKey(json, key);
  jsonString(json, text);
}

void writeNumberField(JsonWriter& json, const char* key, long long number) {
  jsonKey(json, key);
  jsonNumber(json, number);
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
  writeTextField(json, "effectName", info.effectName);
  writeTextField(json, "vendor", info.vendor);
  writeTextField(json, "product", info.product);
  writeNumberField(json, "vendorVersion", info.vendorVersion);
  writeTextField(json, "magic", fourCharText(info.magic));
  writeTextField(json, "uniqueID", fourCharText(info.uniqueID));
  writeNumberField(json, "uniqueIDNumber", info.uniqueID);
  writeNumberField(json, "version", info.version);
  writeNumberField(json, "vstVersion", info.vstVersion);
  writeNumberField(json, "flags", info.flags);
  writeTextField(json, "flagNames", flagNames(info.flags));
  writeNumberField(json, "category", info.category);
  writeTextField(json, "categoryName", categoryName(info.category));
  writeNumberField(json, "numInputs", info.numInputs);
  writeNumberField(json, "numOutputs", info.numOutputs);
  writeNumberField(json, "numParams", info.numParams);
  writeNumberField(json, "numPrograms", info.numPrograms);
  writeNumberField(json, "initialDelay", info.initialDelay);
  writeNumberField(json, "currentProgram", info.currentProgram);
  jsonKey(json, "programs");
  jsonBeginArray(json);
  for (const std::string& name : info.programNames) jsonString(json, name);
  jsonEndArray(json);
  jsonKey(json, "parameters");
  jsonBeginArray(json);
  for (const ParameterInfo& parameter : info.parameters) {
    jsonBeginObject(json);
    writeTextField(json, "name", parameter.name);
    writeTextField(json, "label", parameter.label);
    writeTextField(json, "display", parameter.display);
    jsonKey(json, "value");
    jsonNumber(json, static_cast<double>(parameter.value));
    jsonEndObject(json);
  }
  jsonEndArray(json);
  writePinsJson(json, "inputs", info.inputs);
  writePinsJson(json, "outputs", info.outputs);
  jsonKey(json, "canDo");
  jsonBeginObject(json);
  for (const CanDoAnswer& answer : info.canDo) writeNumberField(json, answer.text.c_str(), answer.answer);
  jsonEndObject(json);
  jsonEndObject(json);
  jsonFinish(json);
}
