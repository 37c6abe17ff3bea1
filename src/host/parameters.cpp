#include "host/parameters.h"

#include "host/plugin_instance.h"

void setParameterDefaults(PluginInstance&) {}
void applyParameter(PluginInstance& instance, int index, float value, bool) {
  if (index < 0 || index >= kParameterCount) return;
  instance.params[index] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
void parameterName(int, char* text, std::size_t size) {
  if (size > 0) text[0] = 0;
}
void parameterLabel(int, char* text, std::size_t size) {
  if (size > 0) text[0] = 0;
}
void parameterDisplay(const PluginInstance&, int, char* text, std::size_t size) {
  if (size > 0) text[0] = 0;
}
