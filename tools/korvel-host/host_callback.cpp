#include "host_callback.h"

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

VstTimeInfo* fillTimeInfo(HostRecord& host) {
  const HostTransport& transport = host.transport;
  if (!transport.timeInfoAvailable) return nullptr;
  VstTimeInfo& info = host.timeInfo;
  std::memset(&info, 0, sizeof(info));
  info.samplePos = transport.samplePosition;
  info.sampleRate = transport.sampleRate;
  info.ppqPos = transport.samplePosition / transport.sampleRate * transport.tempo / 60.0;
  info.tempo = transport.tempo;
  info.barStartPos = static_cast<double>(static_cast<long long>(info.ppqPos / 4.0)) * 4.0;  // 4/4
  info.timeSigNumerator = 4;
  info.timeSigDenominator = 4;
  info.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  if (transport.playing) info.flags |= kVstTransportPlaying;
  return &info;
}

}  // namespace

HostRecord& hostRecord() {
  static HostRecord record{};
  return record;
}

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  HostRecord& host = hostRecord();
  if (opcode >= 0 && opcode < static_cast<VstInt32>(std::size(host.callCounts))) ++host.callCounts[opcode];
  switch (opcode) {
    case audioMasterAutomate: host.automation.push_back({index, opt}); return 0;
    case audioMasterVersion: return kHostVstVersion;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(fillTimeInfo(host));
    case audioMasterSizeWindow:
      host.windowWidth = index;
      host.windowHeight = static_cast<int>(value);
      return host.resizeEditor ? (host.resizeEditor(effect, index, static_cast<int>(value)) ? 1 : 0) : 1;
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
  if (host.transport.playing) host.transport.samplePosition += frames;
}
