// The host side of the VST 2 callback: transport and tempo the plug-in asks
// for, and a record of what the plug-in told the host.
#pragma once

#include <cstdint>
#include <vector>

#include "vst2/vst2.h"

struct HostTransport {
  double sampleRate = 44100.0;
  int blockSize = 512;
  double tempo = 120.0;  // beats per minute
  bool playing = false;
  bool timeInfoAvailable = true;  // false: audioMasterGetTime answers null
  double samplePosition = 0.0;    // frames since the start of the song
};

struct AutomationRecord {
  int index;
  float value;
};

struct HostRecord {
  HostTransport transport;
  VstTimeInfo timeInfo;  // handed to the plug-in; stays valid between calls
  std::vector<AutomationRecord> automation;
  int windowWidth = 0;  // last audioMasterSizeWindow request
  int windowHeight = 0;
  std::uint64_t callCounts[128];  // per host opcode
  // Resizes the plug-in's editor frame on audioMasterSizeWindow; none outside `editor`.
  bool (*resizeEditor)(AEffect* effect, int width, int height) = nullptr;
};

// korvel-host hosts one plug-in per process; the callback has no context
// argument, so the record is process-wide.
HostRecord& hostRecord();
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// Moves the song position on by a rendered block when the transport plays.
void advanceTransport(HostRecord& host, int frames);
