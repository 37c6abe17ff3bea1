// The requests the plug-in makes of its host.
#pragma once

struct PluginInstance;

struct HostTime {
  bool playing = false;
  bool positionValid = false;  // the host gave ppqPosition
  double ppqPosition = 0.0;    // quarter notes
  double tempo = 120.0;        // beats per minute
};

// Stopped, position 0, 120 BPM without a callback or when the host answers null.
HostTime queryHostTime(PluginInstance& instance);
// value is limited to 0..1; skipped without a callback or effect record.
void notifyHostAutomate(PluginInstance& instance, int index, float value);
