// The host side of the VST 2 callback: transport and tempo the plug-in asks
// for, and a record of what the plug-in told the host.
#pragma once

#include <cstdint>
#include <vector>

#include "vst2/vst2.h"

struct HostTransport {
  double sampleRate = 44100.0;
  int blockSize = 512;   // the largest block
  double tempo = 120.0;  // beats per minute
  bool playing = false;
  bool timeInfoAvailable = true;      // false: audioMasterGetTime answers null
  bool songPositionAvailable = true;  // false: the time information carries no musical position
  // The song position counts frames from where the transport started or last jumped, so that no
  // rounding builds up over a long render.
  double anchorBeats = 0.0;  // quarter notes
  long long framesSinceAnchor = 0;
  double loopStartBeats = 0.0;  // the position jumps back here on reaching loopEndBeats
  double loopEndBeats = 0.0;    // no loop unless after loopStartBeats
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
};

// korvel-host hosts one plug-in per process; the callback has no context
// argument, so the record is process-wide.
HostRecord& hostRecord();
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// Moves the song position on by a rendered block when the transport plays; at the loop's end it
// jumps back to the loop's start, as hosts do between two blocks.
void advanceTransport(HostRecord& host, int frames);
// Quarter notes at the next block's first frame.
double songPosition(const HostTransport& transport);
// Frames until the playing position reaches the loop's end, where a host ends the block; -1 for none.
long long framesToLoopEnd(const HostTransport& transport);
