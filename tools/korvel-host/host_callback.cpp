#include "host_callback.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kHostVendor = "Korvel Audio";
constexpr const char* kHostProduct = "korvel-host";
constexpr VstIntPtr kHostVendorVersion = 1;
constexpr VstIntPtr kHostVstVersion = 2400;

constexpr const char* kHostCanDo[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow",
                                      "startStopProcess"};

// Host strings are 64 bytes in the interface.
constexpr size_t kHostStringLimit = 64;

void copyText(void* destination, const char* text) {
  if (!destination) return;
  char* out = static_cast<char*>(destination);
  size_t length = std::strlen(text);
  if (length > kHostStringLimit - 1) length = kHostStringLimit - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

VstIntPtr answerCanDo(const void* ptr) {
  if (!ptr) return 0;
  for (const char* known : kHostCanDo)
    if (std::strcmp(static_cast<const char*>(ptr), known) == 0) return 1;
  return 0;
}

// Slack for a position computed to land exactly on the loop's end.
constexpr double kPositionTolerance = 1e-9;  // quarter notes

double framesPerBeat(const HostTransport& transport) { return 60.0 / transport.tempo * transport.sampleRate; }

bool looping(const HostTransport& transport) { return transport.loopEndBeats > transport.loopStartBeats; }

VstTimeInfo* fillTimeInfo(HostRecord& host) {
  const HostTransport& transport = host.transport;
  if (!transport.timeInfoAvailable) return nullptr;
  VstTimeInfo& info = host.timeInfo;
  std::memset(&info, 0, sizeof(info));
  const double position = songPosition(transport);
  info.samplePos = position * framesPerBeat(transport);
  info.sampleRate = transport.sampleRate;
  info.tempo = transport.tempo;
  info.timeSigNumerator = 4;
  info.timeSigDenominator = 4;
  info.flags = kVstTempoValid | kVstTimeSigValid;
  if (transport.songPositionAvailable) {
    info.ppqPos = position;
    info.barStartPos = std::floor(position / 4.0) * 4.0;  // 4/4
    info.flags |= kVstPpqPosValid | kVstBarsValid;
  }
  if (looping(transport)) {
    info.cycleStartPos = transport.loopStartBeats;
    info.cycleEndPos = transport.loopEndBeats;
    info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
  }
  if (transport.playing) info.flags |= kVstTransportPlaying;
  return &info;
}

}  // namespace

HostRecord& hostRecord() {
  static HostRecord record{};
  return record;
}

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  HostRecord& host = hostRecord();
  if (opcode >= 0 && opcode < static_cast<VstInt32>(std::size(host.callCounts))) ++host.callCounts[opcode];
  switch (opcode) {
    case audioMasterAutomate: host.automation.push_back({index, opt}); return 0;
    case audioMasterVersion: return kHostVstVersion;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(fillTimeInfo(host));
    case audioMasterSizeWindow:
      host.windowWidth = index;
      host.windowHeight = static_cast<int>(value);
      return 1;
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(host.transport.sampleRate);
    case audioMasterGetBlockSize: return host.transport.blockSize;
    case audioMasterGetVendorString: copyText(ptr, kHostVendor); return ptr ? 1 : 0;
    case audioMasterGetProductString: copyText(ptr, kHostProduct); return ptr ? 1 : 0;
    case audioMasterGetVendorVersion: return kHostVendorVersion;
    case audioMasterCanDo: return answerCanDo(ptr);
    case audioMasterGetLanguage: return 1;  // English
    default: return 0;
  }
}

void advanceTransport(HostRecord& host, int frames) {
  HostTransport& transport = host.transport;
  if (!transport.playing) return;
  const bool beforeLoopEnd = looping(transport) && songPosition(transport) < transport.loopEndBeats;
  transport.framesSinceAnchor += frames;
  if (beforeLoopEnd && songPosition(transport) >= transport.loopEndBeats - kPositionTolerance) {
    transport.anchorBeats = transport.loopStartBeats;
    transport.framesSinceAnchor = 0;
  }
}

double songPosition(const HostTransport& transport) {
  return transport.anchorBeats + static_cast<double>(transport.framesSinceAnchor) / framesPerBeat(transport);
}

long long framesToLoopEnd(const HostTransport& transport) {
  const double position = songPosition(transport);
  if (!transport.playing || !looping(transport) || position >= transport.loopEndBeats) return -1;
  // The first frame at or past the end starts the next pass.
  const double frames = std::ceil((transport.loopEndBeats - position) * framesPerBeat(transport) - 1e-6);
  return frames < 1.0 ? 1 : static_cast<long long>(frames);
}
