/*
 * Renders a plug-in offline, block by block, and collects levels, onsets and processing time for
 * the report, with a WAV file if a path is given. runRender fills in the transport, opens the
 * plug-in and starts audio, then prepareSong applies the settings and renderSong runs the blocks.
 * The transport in hostRecord() is shared state: renderSong takes the distance to the loop's end
 * from it and advances it after each block. Once the plug-in is open, a failure is kept in error
 * instead of returned at once, so that stopAudio and closeHostedPlugin still run.
 */
#include "render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "block_sizes.h"
#include "hosted_plugin.h"
#include "midi_schedule.h"
#include "parameter_points.h"
#include "render_report.h"
#include "state_file.h"
#include "wav_writer.h"

namespace {

// The pointer lists refer to the sample storage of the vectors above them, so those vectors must
// not be resized once the lists are built.
struct AudioBuffers {
  std::vector<std::vector<float>> inputs;
  std::vector<std::vector<float>> outputs;
  std::vector<float*> inputPointers;   // null-terminated
  std::vector<float*> outputPointers;  // null-terminated
};

// Expects empty pointer lists, because it appends to them: a second call would leave the old
// pointers in front. With no inputs the input list still holds its closing null.
void prepareBuffers(AudioBuffers& buffers, int inputs, int outputs, int blockSize) {
  auto frames = static_cast<size_t>(blockSize);
  buffers.inputs.assign(static_cast<size_t>(inputs), std::vector<float>(frames, 0.0f));
  buffers.outputs.assign(static_cast<size_t>(outputs), std::vector<float>(frames, 0.0f));
  for (auto& input : buffers.inputs) buffers.inputPointers.push_back(input.data());
  for (auto& output : buffers.outputs) buffers.outputPointers.push_back(output.data());
  buffers.inputPointers.push_back(nullptr);
  buffers.outputPointers.push_back(nullptr);
}

bool resolveLength(const RenderOptions& options, const SongTempo& tempo, long long& frames, std::string& error) {
  // Bars take precedence over seconds, and the default applies only when neither was given.
  double seconds = kDefaultRenderSeconds;
  if (!options.bars.empty()) {
    double bars = 0.0;
    if (!parseFiniteNumber(options.bars, bars) || bars <= 0.0) {
      error = "bad --bars \"" + options.bars + "\": expected a number above 0";
      return false;
    }
    seconds = barsToSeconds(bars, tempo);
  } else if (!options.seconds.empty()) {
    if (!parseFiniteNumber(options.seconds, seconds) || seconds <= 0.0) {
      error = "bad --seconds \"" + options.seconds + "\": expected a number above 0";
      return false;
    }
  }
  frames = static_cast<long long>(secondsToFrames(seconds, tempo));
  if (frames < 1) {
    error = "the render is shorter than one frame";
    return false;
  }
  return true;
}

// Program, state chunk, files on pads, fixed parameter values, automation points and notes, in that
// order, so a --param can override what a program, a state or a chop sets.
bool prepareSong(const HostedPlugin& plugin, const RenderOptions& options, const SongTempo& tempo,
                 std::vector<AutomationPoint>& automation, MidiSchedule& schedule, std::string& error) {
  if (options.program >= 0) {
    // Programs count from 0, so with 8 programs 7 is the last one accepted.
    if (options.program >= plugin.effect->numPrograms) {
      error = "program " + std::to_string(options.program) + " does not exist (the plug-in has " +
              std::to_string(plugin.effect->numPrograms) + ")";
      return false;
    }
    dispatch(plugin, effBeginSetProgram);
    dispatch(plugin, effSetProgram, 0, options.program);
    dispatch(plugin, effEndSetProgram);
  }
  if (!options.stateIn.empty() && !loadStateFile(plugin, options.stateIn, error)) return false;
  if (!runSampleActions(plugin, options.sampleActions, error)) return false;
  // Settings are applied in the order given, so the last one wins when an index is repeated. An
  // error further on does not undo those already applied.
  for (const std::string& text : options.parameterSettings) {
    ParameterSetting setting{};
    if (!parseParameterSetting(plugin, text, setting, error)) return false;
    if (plugin.effect->setParameter) plugin.effect->setParameter(plugin.effect, setting.index, setting.value);
  }
  for (const std::string& text : options.automationPoints) {
    AutomationPoint point{};
    if (!parseAutomationPoint(plugin, text, tempo, point, error)) return false;
    automation.push_back(point);
  }
  // Points arrive in the order they were typed, which need not be the order of their times.
  sortAutomation(automation);
  std::vector<NoteEvent> notes;
  for (const std::string& text : options.notes)
    if (!parseNoteList(text, tempo, notes, error)) return false;
  prepareMidiSchedule(schedule, std::move(notes));
  return true;
}

// Holds references, so the objects in runRender must outlive it. The block sizes are a copy,
// separate from the constant ones there.
struct RenderRun {
  const HostedPlugin& plugin;
  const std::vector<AutomationPoint>& automation;
  MidiSchedule& schedule;
  AudioBuffers& buffers;
  WavWriter& writer;
  RenderResult& result;
  BlockSizes blocks;
};

void renderSong(RenderRun& run, long long totalFrames) {
  AEffect* effect = run.plugin.effect;
  HostRecord& host = hostRecord();
  std::chrono::steady_clock::duration busy{};
  for (long long frame = 0; frame < totalFrames;) {
    // A host ends the block where its loop ends and starts the next at the loop's start.
    int frames = nextBlockFrames(run.blocks, totalFrames - frame, framesToLoopEnd(host.transport));
    // Cleared for each block, so a channel the plug-in does not write counts as silence instead of
    // repeating the previous block.
    for (auto& output : run.buffers.outputs) std::fill(output.begin(), output.end(), 0.0f);
    if (!run.automation.empty()) applyAutomation(run.plugin, run.automation, static_cast<double>(frame));
    // The clock covers only the events and processReplacing; automation, measuring and file
    // writing stay out of the speed figure.
    auto started = std::chrono::steady_clock::now();
    // Events have to reach the plug-in before the processReplacing call for the block they belong
    // to.
    if (VstEvents* events = eventsForBlock(run.schedule, frame, frames))
      dispatch(run.plugin, effProcessEvents, 0, 0, events);
    effect->processReplacing(effect, run.buffers.inputPointers.data(), run.buffers.outputPointers.data(), frames);
    busy += std::chrono::steady_clock::now() - started;
    // Levels cover the reported channels, which may be fewer than the outputs, while the onset
    // trackers get every output.
    for (size_t channel = 0; channel < run.result.channels.size(); ++channel)
      measureLevels(run.result.channels[channel], run.buffers.outputPointers[channel], frames);
    trackOnsets(run.result.onsets, run.buffers.outputPointers.data(), frames, frame, run.result.sampleRate);
    if (run.writer.file) writeWavFrames(run.writer, run.buffers.outputPointers.data(), frames);
    // Moved only after the block, so that a plug-in asking for the time while it renders is told
    // the block's start.
    advanceTransport(host, frames);
    frame += frames;
  }
  run.result.frames = totalFrames;
  run.result.wallSeconds = std::chrono::duration<double>(busy).count();
}

}  // namespace

int runRender(const RenderOptions& options) {
  SongTempo tempo{options.tempo, options.sampleRate};
  std::string error;
  long long totalFrames = 0;
  if (!resolveLength(options, tempo, totalFrames, error)) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  HostRecord& host = hostRecord();
  // Set before the plug-in is opened, so that time requests made during opening already see these
  // values.
  host.transport.tempo = options.tempo;
  host.transport.playing = options.playing;
  host.transport.timeInfoAvailable = options.timeInfo;
  host.transport.songPositionAvailable = options.songPosition;
  host.transport.anchorBeats = barPositionBeats(options.startBar);
  if (options.loopEndBar > options.loopStartBar) {
    host.transport.loopStartBeats = barPositionBeats(options.loopStartBar);
    host.transport.loopEndBeats = barPositionBeats(options.loopEndBar);
  }
  const BlockSizes blocks{options.blockSize, options.randomBlockLow, options.randomBlockHigh};
  HostedPlugin plugin;
  if (!openHostedPlugin(options.pluginPath, plugin, error)) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  int outputs = plugin.effect->numOutputs;
  // A negative input count becomes 0 and a huge one 1024, which bounds the buffers. A bad output
  // count is refused instead, since there would be nothing sensible to measure.
  int inputs = std::clamp(plugin.effect->numInputs, 0, 1024);
  if (!plugin.effect->processReplacing) error = "the plug-in has no processReplacing";
  else if (outputs < 1 || outputs > 1024) error = "the plug-in declares " + std::to_string(outputs) + " outputs";
  // Audio start and buffers both use the largest block, so that randomly drawn sizes fit as well.
  startAudio(plugin, options.sampleRate, largestBlock(blocks));
  std::vector<AutomationPoint> automation;
  MidiSchedule schedule;
  // The return value can be ignored because a failure also fills error, which is tested before
  // rendering.
  if (error.empty()) prepareSong(plugin, options, tempo, automation, schedule, error);
  AudioBuffers buffers;
  WavWriter writer;
  RenderResult result;
  // Without allOutputs at most the first two outputs are kept: 16 outputs give 2 channels, a mono
  // plug-in gives 1.
  int channels = options.allOutputs ? outputs : std::min(outputs, 2);
  bool rendered = false;
  // With only the onsets asked for, nothing is written.
  const bool writing = !options.outputPath.empty();
  // The file is opened only when nothing has failed so far, so a mistyped setting does not touch
  // an existing output.
  if (error.empty() &&
      (!writing || openWavWriter(writer, options.outputPath, channels, static_cast<int>(options.sampleRate), error))) {
    prepareBuffers(buffers, inputs, outputs, largestBlock(blocks));
    result.outputPath = options.outputPath;
    result.sampleRate = options.sampleRate;
    result.channels.assign(static_cast<size_t>(channels), ChannelLevels{});
    if (options.onsets) result.onsets = onsetTrackers(outputs, options.sampleRate);
    RenderRun run{plugin, automation, schedule, buffers, writer, result, blocks};
    renderSong(run, totalFrames);
    // Closing can fail too, so it decides success. The state is saved afterwards, while the
    // plug-in is still open, and thus includes what the automation changed.
    rendered = !writing || closeWavWriter(writer, error);
    if (rendered && !options.stateOut.empty()) rendered = saveStateFile(plugin, options.stateOut, error);
  }
  stopAudio(plugin);
  closeHostedPlugin(plugin);
  if (!rendered) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  if (options.json)
    printRenderJson(result, host, options.printAutomation);
  else
    printRenderText(result, host, options.printAutomation);
  return 0;
}
