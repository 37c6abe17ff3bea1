// Probe steps on the audio callback, MIDI event lists and the host transport.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include "event_list.h"
#include "host_callback.h"
#include "probe_steps.h"
#include "song_time.h"

namespace {

// Filled into the buffers before a call, so samples the plug-in did not write can be recognised
// afterwards.
constexpr float kUntouched = 7.0f;  // no sane output reaches it
constexpr int kMaxSlots = 64;
// Limits the buffers: 64 slots of 65536 floats come to 16 MiB.
constexpr long long kMaxFrames = 65536;

// Inside the first page, which no process maps.
float* const kBadOutput = reinterpret_cast<float*>(0x10);

// One letter per output slot: '-' null, 'X' the bad pointer, 'U' untouched, '0' silence,
// 'S' finite signal, 'P' partly written, 'N' non-finite samples.
char classify(const float* buffer, long long frames) {
  // Both pointer checks must come before the loop, which would otherwise read through them.
  if (!buffer) return '-';
  if (buffer == kBadOutput) return 'X';
  long long untouched = 0;
  bool signal = false;
  for (long long index = 0; index < frames; ++index) {
    float sample = buffer[index];
    // One non-finite sample decides the letter, even if other samples were left untouched.
    if (!std::isfinite(sample)) return 'N';
    if (sample == kUntouched) ++untouched;
    else if (sample != 0.0f) signal = true;
  }
  if (untouched == frames) return 'U';
  // Some samples were written and some not; this comes before the signal test, so a half-filled
  // buffer is not reported as plain signal or silence.
  if (untouched > 0) return 'P';
  return signal ? 'S' : '0';
}

// "null=I,J,..." or "bad=I,J,...": the slots given that pointer instead of a buffer.
bool parseSlotList(const std::string& argument, const std::string& prefix, bool (&marked)[kMaxSlots + 1]) {
  // An empty list such as "null=" is accepted and marks nothing. The return value tells whether
  // both the prefix and every item fitted, so the caller can try one prefix after the other.
  if (argument.rfind(prefix, 0) != 0) return false;
  std::stringstream list(argument.substr(prefix.size()));
  std::string item;
  while (std::getline(list, item, ',')) {
    long long slot = 0;
    if (!parseBoundedInt(item, 0, kMaxSlots - 1, slot)) return false;
    marked[slot] = true;
  }
  return true;
}

// Bad arguments, or a plug-in without processReplacing, set failed and return an empty answer,
// which makes runStep print the usage. The inputs are passed as null. As an example, "process 64 3
// null=1" passes a buffer, null and a buffer, and answers "S-S" if both buffers receive a signal.
std::string processStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long frames = 0, slots = 0;
  bool isNull[kMaxSlots + 1] = {};
  bool isBad[kMaxSlots + 1] = {};
  AEffect* effect = context.plugin.effect;
  bool listsRead = true;
  for (size_t position = 2; position < arguments.size(); ++position)
    listsRead = listsRead && (parseSlotList(arguments[position], "null=", isNull) ||
                              parseSlotList(arguments[position], "bad=", isBad));
  if (!probeInteger(arguments, 0, frames) || frames > kMaxFrames || !probeInteger(arguments, 1, slots) ||
      slots < 0 || slots > kMaxSlots || !listsRead || !effect->processReplacing) {
    failed = true;
    return {};
  }
  // A frame count of 0 or -1 is still passed to the plug-in as given. The buffers then hold one
  // sample, so a write in spite of the count shows up as something other than U.
  long long length = frames > 0 ? frames : 1;
  std::vector<std::vector<float>> buffers(static_cast<size_t>(slots),
                                          std::vector<float>(static_cast<size_t>(length), kUntouched));
  // One entry more than the largest slot count, so the pointer after the last slot is null. A slot
  // listed as both null and bad is null.
  float* outputs[kMaxSlots + 1] = {};
  for (long long slot = 0; slot < slots; ++slot)
    outputs[slot] = isNull[slot] ? nullptr : isBad[slot] ? kBadOutput : buffers[static_cast<size_t>(slot)].data();
  effect->processReplacing(effect, nullptr, outputs, static_cast<VstInt32>(frames));
  // Moves the host's position on after the block, so that the next process step continues from
  // there; counts below zero do not move it back.
  advanceTransport(hostRecord(), frames > 0 ? static_cast<int>(frames) : 0);
  std::string answer;
  for (long long slot = 0; slot < slots; ++slot) answer += classify(outputs[slot], length);
  return answer.empty() ? "none" : answer;
}

// There are no buffers to inspect, so "done" says only that the call returned.
std::string processNullOutputsStep(ProbeContext& context, const ProbeArguments&, bool& failed) {
  AEffect* effect = context.plugin.effect;
  if (!effect->processReplacing) {
    failed = true;
    return {};
  }
  effect->processReplacing(effect, nullptr, nullptr, 64);
  return "done";
}

// events and isNull run in parallel, one entry per pointer to be sent. A null item still takes an
// entry in events, which keeps the indices aligned.
struct EventList {
  std::vector<VstEvent> events;
  std::vector<bool> isNull;
  int countOverride = 0;
  bool overrideCount = false;
};

// The end check refuses trailing characters: "90" gives the byte 0x90, while "9g" stops at the g
// and fails. byte is overwritten even on failure.
bool parseHexByte(const std::string& text, char& byte) {
  if (text.empty() || text.size() > 2) return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 16);
  byte = static_cast<char>(value);
  return end == text.c_str() + text.size();
}

// Adds one entry per item, except that count=N changes only the claimed number of events; when
// repeated, the last one counts. Fields an item does not set stay zero.
bool parseEventItem(const std::string& item, EventList& list) {
  VstEvent event;
  std::memset(&event, 0, sizeof(event));
  event.byteSize = sizeof(VstEvent);
  long long number = 0;
  if (item == "null") {
    list.events.push_back(event);
    list.isNull.push_back(true);
    return true;
  }
  if (item.rfind("count=", 0) == 0) {
    // Only counts the list can back: zero or negative.
    if (!parseBoundedInt(item.substr(6), -1000000, 0, number)) return false;
    list.countOverride = static_cast<int>(number);
    list.overrideCount = true;
    return true;
  }
  if (item == "sysex") {
    event.type = kVstSysExType;
  } else if (item.rfind("type=", 0) == 0) {
    if (!parseBoundedInt(item.substr(5), -0x7FFFFFFF, 0x7FFFFFFF, number)) return false;
    event.type = static_cast<VstInt32>(number);
  } else if (item.rfind("midi:", 0) == 0) {
    std::stringstream bytes(item.substr(5));
    std::string byte;
    // A MIDI event is written in place over the generic record, so the list can hold every kind in
    // one vector. "midi:90:3C:64" fills midiData with 0x90, 0x3C and 0x64.
    VstMidiEvent& midi = reinterpret_cast<VstMidiEvent&>(event);
    midi.type = kVstMidiType;
    for (int index = 0; index < 3; ++index)
      if (!std::getline(bytes, byte, ':') || !parseHexByte(byte, midi.midiData[index])) return false;
  } else {
    return false;
  }
  list.events.push_back(event);
  list.isNull.push_back(false);
  return true;
}

// Parses all items before taking any pointer into list.events, because a growing vector may move
// its elements. The list and the storage live until dispatch has returned. A missing argument or
// "none" sends an empty list.
std::string eventsStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  EventList list;
  std::stringstream items(arguments.empty() ? std::string() : arguments[0]);
  std::string item;
  while (std::getline(items, item, ','))
    if (item != "none" && !parseEventItem(item, list)) {
      failed = true;
      return {};
    }
  EventListStorage storage;
  reserveEventList(storage, list.events.size());
  VstEvents* header = eventListHeader(storage);
  // The pointers are filled in whatever count is claimed: "null,sysex,count=0" stores two pointers
  // under a numEvents of 0.
  header->numEvents = list.overrideCount ? list.countOverride : static_cast<VstInt32>(list.events.size());
  VstEvent** slots = eventListPointers(storage);
  for (size_t index = 0; index < list.events.size(); ++index)
    slots[index] = list.isNull[index] ? nullptr : &list.events[index];
  return std::to_string(dispatch(context.plugin, effProcessEvents, 0, 0, header));
}

// Changes the shared host record without calling the plug-in, so the setting stays in force for
// later steps. "none" leaves the playing flag as it was, and both "play" and "stop" make time info
// available again.
std::string transportStep(ProbeContext&, const ProbeArguments& arguments, bool& failed) {
  HostTransport& transport = hostRecord().transport;
  std::string mode = arguments.empty() ? "" : arguments[0];
  if (mode == "play" || mode == "stop") {
    transport.timeInfoAvailable = true;
    transport.playing = mode == "play";
  } else if (mode == "none") {
    transport.timeInfoAvailable = false;
  } else {
    failed = true;
    return {};
  }
  return "done";
}

std::string tempoStep(ProbeContext&, const ProbeArguments& arguments, bool& failed) {
  double tempo = 0.0;
  // Zero and negative tempos are refused, so the host record keeps its last positive value.
  if (!probeNumber(arguments, 0, tempo) || tempo <= 0.0) {
    failed = true;
    return {};
  }
  hostRecord().transport.tempo = tempo;
  return "done";
}

// The plug-in gets the rate as a float, even when it is zero or negative: "rate 0" sends 0 and
// leaves the host's own rate unchanged. The answer is the dispatcher's return value.
std::string rateStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  double rate = 0.0;
  if (!probeNumber(arguments, 0, rate)) {
    failed = true;
    return {};
  }
  // The host keeps a usable rate for its own time info, whatever the plug-in is told.
  if (rate > 0.0) hostRecord().transport.sampleRate = rate;
  return std::to_string(dispatch(context.plugin, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate)));
}

// Each entry gives the name findStep compares, the usage text shown by --list and after a failure,
// and the function to run.
const ProbeStep kAudioSteps[] = {
    {"process", "process FRAMES SLOTS [null=I,J,...] [bad=I,J,...]  (one block into SLOTS output pointers, null or "
                "0x10 where listed; a letter per slot: - null, X bad, U untouched, 0 silence, S signal, "
                "P partly written, N non-finite)", processStep},
    {"processNullOutputs", "processNullOutputs  (processReplacing with a null output array)", processNullOutputsStep},
    {"events", "events ITEM,ITEM,...  (effProcessEvents; items: null, sysex, type=N, midi:SS:NN:VV in hex, "
               "count=N to claim zero or fewer events, none)", eventsStep},
    {"transport", "transport play|stop|none  (none: audioMasterGetTime answers null)", transportStep},
    {"tempo", "tempo BPM", tempoStep},
    {"rate", "rate HZ  (effSetSampleRate)", rateStep},
};

}  // namespace

// The table refers to a static array, so callers may keep pointers to its steps.
ProbeStepTable audioProbeSteps() { return {kAudioSteps, std::size(kAudioSteps)}; }
