// `editor` on Windows: parent windows of our own, a paced audio thread, timed clicks and captures.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "editor_session.h"
#include "hosted_plugin.h"
#include "editor_report.h"
#include "host_callback.h"
#include "midi_schedule.h"
#include "png_writer.h"
#include "shared/vendor_requests.h"

namespace {

constexpr wchar_t kParentClass[] = L"KorvelHostEditorFrame";
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kLevelWindowSeconds = 0.1;
// sizeFrame hands this same style to AdjustWindowRect, so the frames must be created with it, or
// their client area would differ from the size asked for.
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr WPARAM kEditorTimer = 1001;  // the plug-in's own timer id

// One run's state, shared by two threads. While running is true, the audio thread writes levels
// and the main thread handles the windows and the report. levels has no lock: it is sized before
// the audio thread starts and read after that thread is joined. plugins and frames go by the same
// index, and a null frame is an editor that failed to open or has been closed.
struct Session {
  HWND owner = nullptr;  // a hidden main window: hosts own their plug-in frames by theirs
  bool unownedFrames = false;
  std::vector<HostedPlugin> plugins;
  std::vector<HWND> frames;  // one parent per instance
  std::atomic<bool> running{false};
  std::vector<float> levels;  // first instance, master pair peak per window
  SessionReport report;
};

// Lets resizeEditorFrame, which is given an AEffect but no session, find the frames. It points at
// a local of runEditor and is cleared before that function returns.
Session* activeSession = nullptr;

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerFrameClass() {
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof(frameClass);
  frameClass.lpfnWndProc = frameProc;
  frameClass.hInstance = GetModuleHandleW(nullptr);
  frameClass.lpszClassName = kParentClass;
  frameClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  return RegisterClassExW(&frameClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Sizes a frame so that its client area is width x height.
void sizeFrame(HWND frame, int width, int height) {
  // The rectangle grows outwards by the caption and borders, so its left and top turn negative and
  // the window size is the difference of the edges.
  RECT rect{0, 0, width, height};
  AdjustWindowRect(&rect, kFrameStyle, FALSE);
  SetWindowPos(frame, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool resizeEditorFrame(AEffect* effect, int width, int height) {
  if (!activeSession) return false;
  for (size_t i = 0; i < activeSession->plugins.size(); ++i)
    if (activeSession->plugins[i].effect == effect && activeSession->frames[i]) {
      sizeFrame(activeSession->frames[i], width, height);
      return true;
    }
  return false;
}

// Timers and paints are made whenever the queue runs dry, so a busy window always has one more:
// the pump stops at a time limit rather than at an empty queue.
void pumpMessages(double limitSeconds = 0.02) {
  // The limit is tested between messages, so one slow handler can overrun it.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  MSG message;
  while (std::chrono::steady_clock::now() < until && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int editorObjects(const HostedPlugin& plugin) {
  return static_cast<int>(dispatch(plugin, effVendorSpecific, kEditorObjectsQuery));
}

// Opens the plug-in's editor in a new frame at the size the plug-in asks for; null on failure.
HWND openEditorFrame(Session& session, const HostedPlugin& plugin) {
  HWND frame = CreateWindowExW(0, kParentClass, L"korvel-host", kFrameStyle, 40, 40, 200, 200,
                               session.unownedFrames ? nullptr : session.owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!frame) return nullptr;
  ERect* rect = nullptr;
  // The size is asked for and set before effEditOpen, so the plug-in builds its window in a frame
  // that already fits. A rect left null falls back to 1280 x 860.
  dispatch(plugin, effEditGetRect, 0, 0, &rect);
  int width = rect ? rect->right - rect->left : 1280, height = rect ? rect->bottom - rect->top : 860;
  sizeFrame(frame, width, height);
  ShowWindow(frame, SW_SHOWNOACTIVATE);
  if (dispatch(plugin, effEditOpen, 0, 0, frame) == 0) {
    DestroyWindow(frame);
    return nullptr;
  }
  return frame;
}

// The frame is taken by reference and nulled, so a second call does nothing and the closing loop
// in runEditor passes over an editor the timeline has already closed. With parentFirst the frame
// and its child windows are destroyed before the plug-in gets effEditClose. The pump at the end
// handles messages the closing left in the queue.
void closeEditorFrame(const HostedPlugin& plugin, HWND& frame, bool parentFirst) {
  if (!frame) return;
  if (parentFirst) DestroyWindow(frame);
  dispatch(plugin, effEditClose);
  if (!parentFirst) DestroyWindow(frame);
  frame = nullptr;
  pumpMessages();
}

// Has the editor paint into a bitmap in memory through WM_PRINTCLIENT, so other windows lying over
// it do not show in the picture. width and height are set before painting and hold the editor's
// size even when writing the file fails.
bool capture(HWND frame, const std::string& path, std::string& error, int& width, int& height) {
  HWND editor = GetWindow(frame, GW_CHILD);
  if (!editor) {
    error = "the editor window is gone";
    return false;
  }
  RECT client{};
  GetClientRect(editor, &client);
  width = client.right;
  height = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, and at 32 bits a pixel they have no
  // padding, so the pixels can be copied out in one run.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  bool ok = bitmap && bits;
  if (ok) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; they must reach the bitmap before its bits are
    // read directly.
    GdiFlush();
    Picture picture{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
    std::copy_n(static_cast<const std::uint32_t*>(bits), picture.pixels.size(), picture.pixels.begin());
    ok = writePicture(picture, path, error);
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(memory, previous);
  } else {
    error = "no bitmap for the capture";
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  return ok;
}

// Renders every instance in real time; the first one's notes and levels are the session's.
void playAudio(Session& session, MidiSchedule& schedule) {
  std::vector<std::vector<float>> buffers;
  std::vector<float*> pointers;
  int outputs = session.plugins[0].effect->numOutputs;
  for (int channel = 0; channel < outputs; ++channel) buffers.emplace_back(kBlock, 0.0f);
  for (auto& buffer : buffers) pointers.push_back(buffer.data());
  pointers.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  long long frame = 0;
  HostRecord& host = hostRecord();
  while (session.running.load()) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The clock sets the pace: a block is rendered once the frames already made fall behind the
    // time elapsed. 512 frames last about 11.6 ms at 44100 Hz, so after a block the loop sleeps in
    // 2 ms steps until that time has passed. When late, it renders without sleeping until it has
    // caught up.
    if (static_cast<double>(frame) >= elapsed * kRate) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    for (size_t i = 0; i < session.plugins.size(); ++i) {
      AEffect* effect = session.plugins[i].effect;
      // The instances share these buffers, so without clearing, one could start from the output of
      // another.
      for (auto& buffer : buffers) std::fill(buffer.begin(), buffer.end(), 0.0f);
      if (i == 0)
        if (VstEvents* events = eventsForBlock(schedule, frame, kBlock)) dispatch(session.plugins[0], effProcessEvents, 0, 0, events);
      effect->processReplacing(effect, nullptr, pointers.data(), kBlock);
      if (i != 0) continue;
      // A block counts wholly towards the window its first frame falls in: frame 8704 lies at
      // 0.197 s, so its block goes to window 1. Blocks past the last window are played but not
      // measured.
      auto window = static_cast<size_t>(static_cast<double>(frame) / kRate / kLevelWindowSeconds);
      if (window >= session.levels.size()) continue;
      for (int channel = 0; channel < std::min(outputs, 2); ++channel)
        for (float sample : buffers[static_cast<size_t>(channel)])
          session.levels[window] = std::max(session.levels[window], std::fabs(sample));
    }
    // Moved once per block, after all instances have rendered, so that they share one song
    // position for it.
    advanceTransport(host, kBlock);
    frame += kBlock;
  }
}

// The first instance keeps the path as given; later ones get their number, counted from 1, before
// the extension: shot.png for index 1 becomes shot-2.png.
std::string instancePath(const std::string& path, size_t instance) {
  if (instance == 0) return path;
  size_t dot = path.rfind('.');
  std::string suffix = "-" + std::to_string(instance + 1);
  return dot == std::string::npos ? path + suffix : path.substr(0, dot) + suffix + path.substr(dot);
}

void recordFrameState(HWND frame, EventRecord& record) {
  RECT client{};
  if (frame) GetClientRect(frame, &client);
  record.frameWidth = client.right;
  record.frameHeight = client.bottom;
  record.frameVisible = frame && IsWindowVisible(frame);
  HWND editor = frame ? GetWindow(frame, GW_CHILD) : nullptr;
  record.editorVisible = editor && IsWindowVisible(editor);
}

// Each plug-in is opened in its place in the vector, and one that fails is taken out again, so
// plugins holds just those that runEditor must stop and close. Instances opened before the failure
// stay there for that cleanup.
bool openInstances(Session& session, const EditorOptions& options, std::string& error) {
  for (int i = 0; i < options.instances; ++i) {
    session.plugins.emplace_back();
    if (!openHostedPlugin(options.pluginPath, session.plugins.back(), error)) {
      session.plugins.pop_back();
      return false;
    }
    startAudio(session.plugins.back(), kRate, kBlock);
    if (options.program >= 0) dispatch(session.plugins.back(), effSetProgram, 0, options.program);
  }
  return true;
}

void runCycles(Session& session, int cycles) {
  for (int cycle = 0; cycle < cycles; ++cycle) {
    HWND frame = openEditorFrame(session, session.plugins[0]);
    // Painted at once, so that objects made while painting are in the open count.
    if (frame) UpdateWindow(GetWindow(frame, GW_CHILD));
    int open = editorObjects(session.plugins[0]);
    closeEditorFrame(session.plugins[0], frame, false);
    session.report.cycles.emplace_back(open, editorObjects(session.plugins[0]));
  }
}

struct TimedEvent {
  double seconds;
  int kind;  // 0 capture, 1 click, 2 close the first editor, 3 message
  size_t index;
};

bool runTimeline(Session& session, const EditorOptions& options, std::string& error) {
  std::vector<TimedEvent> events;
  for (size_t i = 0; i < options.captures.size(); ++i) events.push_back({options.captures[i].seconds, 0, i});
  for (size_t i = 0; i < options.clicks.size(); ++i) events.push_back({options.clicks[i].seconds, 1, i});
  if (options.closeFirstAt >= 0) events.push_back({options.closeFirstAt, 2, 0});
  for (size_t i = 0; i < options.messages.size(); ++i) events.push_back({options.messages[i].seconds, 3, i});
  // A stable sort keeps events of equal time in the order they were added: with a capture and the
  // closing both at 1.0 s, the picture is taken first.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
  auto start = std::chrono::steady_clock::now();
  auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  size_t next = 0;
  bool ok = true;
  // After a failed capture no more events run, but messages are still pumped until the time is up;
  // the error then reaches runEditor through the false result.
  while (now() < options.seconds) {
    pumpMessages();
    while (ok && next < events.size() && events[next].seconds <= now()) {
      const TimedEvent& event = events[next++];
      EventRecord& record = session.report.events.emplace_back();
      record.time = now();
      if (event.kind == 0) {
        const TimedCapture& shot = options.captures[event.index];
        for (size_t i = 0; i < session.frames.size(); ++i) {
          if (!session.frames[i]) continue;
          CaptureRecord& taken = record.captures.emplace_back();
          taken.path = instancePath(shot.path, i);
          ok = ok && capture(session.frames[i], taken.path, error, taken.width, taken.height);
        }
      } else if (event.kind == 1) {
        const TimedClick& click = options.clicks[event.index];
        HWND editor = session.frames[0] ? GetWindow(session.frames[0], GW_CHILD) : nullptr;
        LPARAM position = MAKELPARAM(click.x, click.y);
        // Posted, not sent, so the click passes through the message queue as real input does. The
        // pump below handles it, for at most 0.2 s, before the window state is recorded.
        PostMessageW(editor, WM_MOUSEMOVE, 0, position);
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, position);
        PostMessageW(editor, WM_LBUTTONUP, 0, position);
        pumpMessages(0.2);
        record.click = true;
        record.x = click.x;
        record.y = click.y;
        recordFrameState(session.frames[0], record);
      } else if (event.kind == 2) {
        closeEditorFrame(session.plugins[0], session.frames[0], false);
        record.closedFirst = true;
        record.objects = editorObjects(session.plugins[0]);
      } else {
        const TimedMessage& sent = options.messages[event.index];
        // A negative instance becomes a huge index here, so the bounds test on the next line
        // rejects it as well.
        const auto instance = static_cast<size_t>(sent.instance);
        HWND frame = instance < session.frames.size() ? session.frames[instance] : nullptr;
        HWND editor = frame ? GetWindow(frame, GW_CHILD) : nullptr;
        record.messageSent = true;
        record.message = sent.message;
        record.answer = SendMessageW(editor, sent.message, static_cast<WPARAM>(sent.wParam),
                                     static_cast<LPARAM>(sent.lParam));
      }
    }
    // Sleeps for up to 2 ms or until input arrives, which keeps the loop from spinning while
    // events still start close to their time.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return ok;
}

// Milliseconds of each call; the editor is painted into a bitmap of its own size each time.
std::vector<double> timeCalls(int count, HWND editor, UINT message, WPARAM wParam) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    SendMessageW(editor, message, wParam, 0);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times;
}

void timePaints(Session& session, int count) {
  // Nothing is timed once the first editor is closed, as happens with closeFirstAt; the lists stay
  // empty and the report leaves both timings out.
  HWND editor = session.frames.empty() || !session.frames[0] ? nullptr : GetWindow(session.frames[0], GW_CHILD);
  if (!editor || count <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1280, 860);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);  // caches filled
  session.report.paintMs = timeCalls(count, editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory));
  for (int i = 0; i < 8; ++i) SendMessageW(editor, WM_TIMER, kEditorTimer, 0);  // at rest
  session.report.idleTickMs = timeCalls(count, editor, WM_TIMER, kEditorTimer);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

int runEditor(const EditorOptions& options) {
  std::string error;
  HostRecord& host = hostRecord();
  // Set before the plug-ins load, so that a callback made during loading already finds the tempo,
  // the playing state and the resize handler.
  host.transport.tempo = options.tempo;
  host.transport.playing = options.playing;
  host.resizeEditor = resizeEditorFrame;
  Session session;
  session.unownedFrames = options.unownedFrame;
  activeSession = &session;
  std::vector<NoteEvent> notes;
  SongTempo tempo{options.tempo, kRate};
  for (const std::string& text : options.notes)
    if (!parseNoteList(text, tempo, notes, error)) break;
  MidiSchedule schedule;
  prepareMidiSchedule(schedule, std::move(notes));
  if (error.empty() && !registerFrameClass()) error = "cannot register the frame window class";
  if (error.empty()) {
    // This window is not shown. Windows destroys owned windows together with their owner, so it
    // must outlive the frames and goes after they are closed.
    session.owner = CreateWindowExW(0, kParentClass, L"korvel-host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    openInstances(session, options, error);
  }
  bool ok = error.empty();
  if (ok) {
    runCycles(session, options.cycles);
    for (const HostedPlugin& plugin : session.plugins) {
      // A null frame is stored too, which keeps frames in step with plugins for the loops that use
      // one index for both.
      session.frames.push_back(openEditorFrame(session, plugin));
      if (!session.frames.back()) {
        error = "the plug-in did not open its editor";
        ok = false;
      }
    }
    if (ok) session.report.objectsOpen = editorObjects(session.plugins[0]);
  }
  if (ok) {
    // One window more than the run fills, for blocks that start at its very end: 2.0 s gives 21
    // windows of 0.1 s.
    session.levels.assign(static_cast<size_t>(options.seconds / kLevelWindowSeconds) + 1, 0.0f);
    // Must be true before the thread starts, because playAudio returns as soon as it reads false.
    session.running = true;
    std::thread audio(playAudio, std::ref(session), std::ref(schedule));
    ok = runTimeline(session, options, error);
    session.running = false;
    // Joined before the paints are timed, so that rendering does not weigh on the timings, and
    // before levels are read.
    audio.join();
    timePaints(session, options.timedPaints);
  }
  for (size_t i = 0; i < session.frames.size(); ++i)
    closeEditorFrame(session.plugins[i], session.frames[i], options.destroyParentFirst);
  // Counted after the editors are closed but before the plug-in is, since the plug-in itself has
  // to answer the query. Failed runs pass through here too, with no plug-ins at all if the first
  // did not open.
  session.report.objectsAfterClose = session.plugins.empty() ? 0 : editorObjects(session.plugins[0]);
  for (HostedPlugin& plugin : session.plugins) {
    stopAudio(plugin);
    closeHostedPlugin(plugin);
  }
  if (session.owner) DestroyWindow(session.owner);
  activeSession = nullptr;
  host.resizeEditor = nullptr;
  if (!ok) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  printEditorReport(session.report, session.levels, kLevelWindowSeconds);
  return 0;
}
