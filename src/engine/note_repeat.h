// Note repeat: held pads restruck at the repeat division.
#pragma once

struct PluginInstance;

struct NoteRepeatState {
  bool repeatActive = false;
};

void noteRepeatTick(PluginInstance& instance);
