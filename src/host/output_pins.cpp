/*
 * Turns an output index into a stereo pair and a side, and names the pair after the master mix or
 * a pad's sound. Index 6 is pair 3, left, which reads pads[2] and gives "Out 7/8 (name) L" with
 * the short label "7/8". The index is not checked, so callers must keep it in range.
 */
#include "host/output_pins.h"

#include <cstdio>
#include <cstring>

#include "host/host_text.h"
#include "host/plugin_identity.h"
#include "host/plugin_instance.h"

void fillOutputProperties(const PluginInstance& instance, int index, VstPinProperties& properties) {
  std::memset(&properties, 0, sizeof(properties));
  int pair = index / 2;
  const char* side = index % 2 == 0 ? " L" : " R";
  char label[160];
  char shortLabel[32];
  if (pair == 0) {
    std::snprintf(label, sizeof(label), "Out 1/2 (Master Mix)%s", side);
    std::snprintf(shortLabel, sizeof(shortLabel), "Out 1/2");
  } else {
    const PadSample& sample = instance.engine.pads[pair - 1].sample;
    char padName[64];
    // An empty pad is still named "Empty"; only a nameless one falls back to its number.
    if (sample.name.empty())
      std::snprintf(padName, sizeof(padName), "Pad %d", pair);
    else
      copyHostText(padName, sample.name.c_str(), sizeof(padName));
    std::snprintf(label, sizeof(label), "Out %d/%d (%s)%s", 2 * pair + 1, 2 * pair + 2, padName, side);
    std::snprintf(shortLabel, sizeof(shortLabel), "%d/%d", 2 * pair + 1, 2 * pair + 2);
  }
  // Both texts are built in roomier local buffers and cut to the host's limits here, so a long pad
  // name loses the end of the label first.
  copyHostText(properties.label, label, kPinLabelLimit);
  copyHostText(properties.shortLabel, shortLabel, kPinShortLabelLimit);
  properties.flags = kVstPinIsActive | kVstPinIsStereo;
  properties.arrangementType = 0;
}
