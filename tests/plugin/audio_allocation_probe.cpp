// Plays a VST 2 plug-in the way a host with a pool of audio threads does: blocks on
// the main thread first, then on fresh threads one after another, each new to the
// plug-in. Reports the heap calls each thread made inside effProcessEvents and
// processReplacing, and the library's thread-local storage, which a dlopen'ed
// library sets up per thread, with malloc, on the thread's first use.
//   audio_allocation_probe PLUGIN.so
// Exit status 0: no heap call and no thread-local storage; 1: either; 2: cannot run.
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "channel_levels.h"
#include "heap_call_counter.h"
#include "host_callback.h"
#include "hosted_plugin.h"
#include "midi_schedule.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr double kTempo = 120.0;  // beats per minute, 4/4
constexpr int kBlockFrames = 512;
constexpr int kBarsPerThread = 4;
constexpr int kFreshThreads = 4;
constexpr int kProgram = 0;
constexpr int kMagicParameter = 1;
// Pads 1, 2, 4 and 7, one after another across every block.
constexpr unsigned char kPadNotes[] = {36, 37, 39, 42};
constexpr unsigned char kNoteVelocity = 110;
constexpr int kMaxChannels = 1024;

int blocksPerThread() {
  const double frames = kBarsPerThread * 4.0 * 60.0 / kTempo * kSampleRate;
  return static_cast<int>((frames + kBlockFrames - 1) / kBlockFrames);
}

struct AudioBuffers {
  std::vector<std::vector<float>> outputs;
  std::vector<float*> inputPointers;   // null-terminated; the plug-ins probed here take no input
  std::vector<float*> outputPointers;  // null-terminated
};

void prepareBuffers(AudioBuffers& buffers, int inputs, int outputs) {
  buffers.outputs.assign(static_cast<std::size_t>(outputs), std::vector<float>(kBlockFrames, 0.0f));
  buffers.inputPointers.assign(static_cast<std::size_t>(inputs) + 1, nullptr);
  for (auto& output : buffers.outputs) buffers.outputPointers.push_back(output.data());
  buffers.outputPointers.push_back(nullptr);
}

// Every pad note of every block the whole run plays, spread evenly over the block.
std::vector<NoteEvent> padNotes(int blocks) {
  constexpr int kNotes = static_cast<int>(std::size(kPadNotes));
  std::vector<NoteEvent> notes;
  for (int block = 0; block < blocks; ++block)
    for (int index = 0; index < kNotes; ++index) {
      const long long frame = static_cast<long long>(block) * kBlockFrames + index * (kBlockFrames / kNotes);
      notes.push_back({frame, 0x90, kPadNotes[index], kNoteVelocity});
    }
  return notes;
}

struct AudioSession {
  const HostedPlugin& plugin;
  MidiSchedule schedule;
  AudioBuffers buffers;
};

struct ThreadReport {
  long long heapCalls = 0;
  int blocks = 0;
  ChannelLevels master;  // the first output pair together
};

ThreadReport playBlocks(AudioSession& session, int blocks) {
  AEffect* effect = session.plugin.effect;
  HostRecord& host = hostRecord();
  float** outputs = session.buffers.outputPointers.data();
  ThreadReport report;
  for (int block = 0; block < blocks; ++block) {
    for (auto& output : session.buffers.outputs) std::fill(output.begin(), output.end(), 0.0f);
    const long long songFrame = host.transport.framesSinceAnchor;
    VstEvents* events = eventsForBlock(session.schedule, songFrame, kBlockFrames);
    {
      AudioCallbackScope audio;
      if (events) dispatch(session.plugin, effProcessEvents, 0, 0, events);
      effect->processReplacing(effect, session.buffers.inputPointers.data(), outputs, kBlockFrames);
    }
    measureLevels(report.master, outputs[0], kBlockFrames);
    measureLevels(report.master, outputs[1], kBlockFrames);
    advanceTransport(host, kBlockFrames);
    ++report.blocks;
  }
  report.heapCalls = audioHeapCallsOfThisThread();
  return report;
}

void printThreadReport(const char* thread, const ThreadReport& report) {
  std::printf("%s: %lld heap calls in %d blocks, master peak %.4f\n", thread, report.heapCalls, report.blocks,
              report.master.peak);
}

struct ModuleSearch {
  std::uintptr_t address;  // of a function inside the module
  bool found = false;
  std::uint64_t threadLocalBytes = 0;  // size of the PT_TLS segment, 0 without one
};

int inspectModule(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<ModuleSearch*>(data);
  bool holdsAddress = false;
  std::uint64_t threadLocalBytes = 0;
  for (int index = 0; index < info->dlpi_phnum; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (header.p_type == PT_LOAD && search.address >= start && search.address - start < header.p_memsz)
      holdsAddress = true;
    if (header.p_type == PT_TLS) threadLocalBytes = header.p_memsz;
  }
  if (!holdsAddress) return 0;
  search.found = true;
  search.threadLocalBytes = threadLocalBytes;
  return 1;
}

// The program headers of the loaded image that holds the entry point, as the dynamic linker mapped them.
bool findThreadLocalSegment(const HostedPlugin& plugin, std::uint64_t& bytes) {
  ModuleSearch search{reinterpret_cast<std::uintptr_t>(plugin.module.entry)};
  dl_iterate_phdr(inspectModule, &search);
  bytes = search.threadLocalBytes;
  return search.found;
}

// Random bars over the groove's first four bars, through the plug-in's saved state: every bar start
// then draws from the instance's random stream on the audio thread. A plug-in whose state has no
// sequencer section is left as it is.
void turnOnRandomBars(const HostedPlugin& plugin) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(plugin, effGetChunk, 0, 0, &data);
  if (size <= 0 || !data) return;
  std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
  const std::size_t sequencer = text.find("|SEQ1:");
  const std::size_t patterns = text.find("|PAT1:");
  const std::size_t randomFlag = sequencer == std::string::npos ? sequencer : text.find(',', sequencer) + 1;
  if (patterns == std::string::npos || randomFlag == std::string::npos || randomFlag >= text.size()) return;
  text[randomFlag] = '1';
  text.insert(patterns + 6, "B0,15,65535;");  // groove 0: bars 0..3 on, every lane chained
  if (dispatch(plugin, effSetChunk, 0, static_cast<VstIntPtr>(text.size()), text.data()) == 1)
    std::printf("random bars: on over four bars\n");
}

// What a musician turns on: the first program, Magic fully up, random bars.
void prepareSong(const HostedPlugin& plugin) {
  dispatch(plugin, effBeginSetProgram);
  dispatch(plugin, effSetProgram, 0, kProgram);
  dispatch(plugin, effEndSetProgram);
  if (plugin.effect->setParameter) plugin.effect->setParameter(plugin.effect, kMagicParameter, 1.0f);
  turnOnRandomBars(plugin);
}

int probePlugin(const HostedPlugin& plugin) {
  const AEffect& effect = *plugin.effect;
  if (!effect.processReplacing || effect.numOutputs < 2 || effect.numOutputs > kMaxChannels ||
      effect.numInputs < 0 || effect.numInputs > kMaxChannels) {
    std::fprintf(stderr, "audio_allocation_probe: no processReplacing or no output pair to play\n");
    return 2;
  }
  std::uint64_t threadLocalBytes = 0;
  if (!findThreadLocalSegment(plugin, threadLocalBytes)) {
    std::fprintf(stderr, "audio_allocation_probe: the loaded image of the plug-in was not found\n");
    return 2;
  }
  if (threadLocalBytes > 0)
    std::printf("thread-local storage: PT_TLS segment of %llu bytes\n",
                static_cast<unsigned long long>(threadLocalBytes));
  else
    std::printf("thread-local storage: none\n");

  startAudio(plugin, kSampleRate, kBlockFrames);
  prepareSong(plugin);
  const int blocks = blocksPerThread();
  AudioSession session{plugin, {}, {}};
  prepareMidiSchedule(session.schedule, padNotes(blocks * (1 + kFreshThreads)));
  prepareBuffers(session.buffers, effect.numInputs, effect.numOutputs);
  std::printf("%d outputs, %d blocks of %d frames per thread at %.0f BPM\n", effect.numOutputs, blocks,
              kBlockFrames, kTempo);

  std::vector<ThreadReport> reports{playBlocks(session, blocks)};
  printThreadReport("main thread (warm-up)", reports.back());
  for (int thread = 1; thread <= kFreshThreads; ++thread) {
    ThreadReport report;
    std::thread audioThread([&] { report = playBlocks(session, blocks); });
    audioThread.join();
    reports.push_back(report);
    printThreadReport(("fresh thread " + std::to_string(thread)).c_str(), report);
  }
  stopAudio(plugin);

  const bool heapTouched =
      std::any_of(reports.begin(), reports.end(), [](const ThreadReport& report) { return report.heapCalls > 0; });
  if (heapTouched) std::fprintf(stderr, "audio_allocation_probe: an audio thread called the heap\n");
  if (threadLocalBytes > 0)
    std::fprintf(stderr, "audio_allocation_probe: thread-local storage costs each new audio thread an allocation\n");
  return heapTouched || threadLocalBytes > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_allocation_probe PLUGIN.so\n");
    return 2;
  }
  HostRecord& host = hostRecord();
  host.transport.tempo = kTempo;
  host.transport.playing = true;
  HostedPlugin plugin;
  std::string error;
  if (!openHostedPlugin(argv[1], plugin, error)) {
    std::fprintf(stderr, "audio_allocation_probe: %s\n", error.c_str());
    return 2;
  }
  const int status = probePlugin(plugin);
  closeHostedPlugin(plugin);
  return status;
}
