// The editor window: class and procedure, the back buffer, painting, the timer and the window dots.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "editor/editor_timer.h"
#include "editor/editor_window.h"
#include "editor/panel.h"
#include "editor/window_dots.h"
#include "platform/os.h"
#include "resilience/host_shield.h"

// Everything one open window owns for painting. openEditorChild allocates it and destroyResources
// frees it, whether the host or the editor closes the window first.
struct EditorResources {
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the memory DC was created with. It is not counted, and it must be selected back
  // before the editor's own bitmap can be deleted.
  HGDIOBJ previousBitmap = nullptr;
  void* pixels = nullptr;  // null when the DIB section failed and a compatible bitmap stands in
  int width = 0, height = 0;
  // Made on the first paint and reused by later ones.
  HRGN updateRegion = nullptr;
  SharedPaint* shared = nullptr;
  KnobBodyCache knobBodies;
  PaintProfiler profiler;
};

namespace {

constexpr wchar_t kClassName[] = L"KorvelVeskoEditorWnd";
constexpr LRESULT kWantAllKeys = 4;  // DLGC_WANTALLKEYS: the host's dialog handling passes every key on
constexpr int kSmallestClient = 100;  // below this a client dimension counts as the canvas's

// Shared by all editors in the process. It rises only for a handle that was really created and
// falls only when the deletion succeeds, so an object that could not be deleted stays in the
// total.
std::atomic<int> gdiObjects{0};

HGDIOBJ counted(HGDIOBJ object) {
  if (object) gdiObjects.fetch_add(1);
  return object;
}
void deleteCounted(HGDIOBJ object) {
  if (object && DeleteObject(object)) gdiObjects.fetch_sub(1);
}

HINSTANCE moduleHandle() {
  HMODULE module = nullptr;
  // Looking up the address of a function in this module yields the plug-in's own handle, where a
  // null name would yield the host's executable. The reference count is left alone, so there is
  // nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&moduleHandle), &module);
  return module;
}

// Null until WM_NCCREATE stores the pointer and again after WM_NCDESTROY clears it, so callers
// must check.
EditorState* editorOf(HWND window) { return reinterpret_cast<EditorState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void freeBackBuffer(EditorResources& resources) {
  // GDI does not delete a bitmap that is still selected into a DC, so the original goes back
  // first, then the bitmap and the DC are deleted. The pixel memory belongs to the DIB section and
  // goes with it, which is why pixels is cleared too.
  if (resources.memoryDc && resources.previousBitmap) SelectObject(resources.memoryDc, resources.previousBitmap);
  deleteCounted(resources.bitmap);
  if (resources.memoryDc && DeleteDC(resources.memoryDc)) gdiObjects.fetch_sub(1);
  resources.memoryDc = nullptr;
  resources.bitmap = nullptr;
  resources.previousBitmap = nullptr;
  resources.pixels = nullptr;
  resources.width = resources.height = 0;
}

void ensureBackBuffer(EditorResources& resources, HDC reference) {
  // The buffer keeps the logical canvas size at each zoom, so zooming never rebuilds it; only
  // present scales. When the DC cannot be created, memoryDc stays null and the callers skip
  // painting.
  if (resources.memoryDc && resources.width == kCanvasWidth && resources.height == kCanvasHeight) return;
  freeBackBuffer(resources);
  resources.memoryDc = static_cast<HDC>(counted(CreateCompatibleDC(reference)));
  if (!resources.memoryDc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kCanvasWidth;
  info.bmiHeader.biHeight = -kCanvasHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  resources.bitmap = static_cast<HBITMAP>(
      counted(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &resources.pixels, nullptr, 0)));
  if (!resources.bitmap) {
    // A null pointer here is what sends paintBackBuffer down the DC route instead of wrapping the
    // pixels directly.
    resources.pixels = nullptr;
    resources.bitmap = static_cast<HBITMAP>(counted(CreateCompatibleBitmap(reference, kCanvasWidth, kCanvasHeight)));
  }
  resources.previousBitmap = SelectObject(resources.memoryDc, resources.bitmap);
  resources.width = kCanvasWidth;
  resources.height = kCanvasHeight;
}

std::vector<RectF> regionRects(HRGN region) {
  std::vector<RectF> rects;
  // The first call only asks for the size in bytes, the second fills the buffer. The edges become
  // position and size: 330, 159, 412, 361 turns into x 330, y 159, width 82, height 202.
  DWORD size = GetRegionData(region, 0, nullptr);
  if (size == 0) return rects;
  std::vector<unsigned char> data(size);
  auto* header = reinterpret_cast<RGNDATA*>(data.data());
  if (GetRegionData(region, size, header) == 0) return rects;
  const RECT* parts = reinterpret_cast<const RECT*>(header->Buffer);
  for (DWORD i = 0; i < header->rdh.nCount; ++i)
    rects.push_back({static_cast<float>(parts[i].left), static_cast<float>(parts[i].top),
                     static_cast<float>(parts[i].right - parts[i].left), static_cast<float>(parts[i].bottom - parts[i].top)});
  return rects;
}

// Paints the panel into the back buffer, clipped to `clip` when one is given.
void paintBackBuffer(EditorState& editor, EditorResources& resources, const Region* clip) {
  if (!resources.shared) return;
  PaintProfiler* profiler = resources.profiler.active ? &resources.profiler : nullptr;
  if (resources.pixels) {
    // The stride is 4 bytes times 1280 pixels, 5120 bytes a row. It is positive because the DIB
    // was created top-down; changing the sign of its height would turn the picture upside down.
    Bitmap target(kCanvasWidth, kCanvasHeight, 4 * kCanvasWidth, resources.pixels);
    Graphics graphics(target);
    paintEditor(graphics, editor, *resources.shared, resources.knobBodies, clip, profiler);
  } else {
    Graphics graphics(static_cast<void*>(resources.memoryDc));
    paintEditor(graphics, editor, *resources.shared, resources.knobBodies, clip, profiler);
  }
}

SIZE clientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  LONG width = client.right - client.left, height = client.bottom - client.top;
  // Each dimension is judged by itself: a client of 60 by 500 is reported as 1280 by 500.
  return {width < kSmallestClient ? kCanvasWidth : width, height < kSmallestClient ? kCanvasHeight : height};
}

// Copies only the given part when the client matches the canvas pixel for pixel. At other sizes
// the whole buffer is stretched and part is ignored, since its window pixels would not address the
// same place in the buffer.
void present(EditorResources& resources, HDC target, SIZE client, const RECT* part) {
  if (client.cx == kCanvasWidth && client.cy == kCanvasHeight) {
    RECT whole{0, 0, kCanvasWidth, kCanvasHeight};
    const RECT& r = part ? *part : whole;
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, resources.memoryDc, r.left, r.top, SRCCOPY);
    return;
  }
  SetStretchBltMode(target, HALFTONE);
  // Windows requires the brush origin to be set again after choosing HALFTONE, otherwise the brush
  // can be misaligned.
  SetBrushOrgEx(target, 0, 0, nullptr);
  StretchBlt(target, 0, 0, client.cx, client.cy, resources.memoryDc, 0, 0, kCanvasWidth, kCanvasHeight, SRCCOPY);
}

void onPaint(HWND window, EditorState& editor, EditorResources& resources) {
  if (!resources.updateRegion) resources.updateRegion = static_cast<HRGN>(counted(CreateRectRgn(0, 0, 0, 0)));
  // Must come before BeginPaint, which validates the window and so empties the update region. With
  // no region object, the type falls back to NULLREGION and the whole panel is painted.
  int regionType = resources.updateRegion ? GetUpdateRgn(window, resources.updateRegion, FALSE) : NULLREGION;
  markPaintStart(resources.profiler);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SIZE client = clientSize(window);
  ensureBackBuffer(resources, dc);
  if (resources.memoryDc) {
    bool oneToOne = client.cx == kCanvasWidth && client.cy == kCanvasHeight;
    const RECT& r = paint.rcPaint;
    // A complex region counts as partial even if its bounding box covers the whole client, because
    // the areas between its rectangles need no painting. Clipping is used only at 1:1, where
    // region coordinates and canvas coordinates are the same.
    bool partial = (regionType == SIMPLEREGION || regionType == COMPLEXREGION) &&
                   (r.right - r.left < kCanvasWidth || r.bottom - r.top < kCanvasHeight || regionType == COMPLEXREGION);
    if (oneToOne && partial) {
      std::vector<RectF> rects = regionRects(resources.updateRegion);
      Region clip(rects);
      paintBackBuffer(editor, resources, &clip);
    } else {
      paintBackBuffer(editor, resources, nullptr);
    }
    // rcPaint is the bounding box of the update region, so it can take in pixels the clip left
    // out. Those still hold the result of earlier paints, which is why the back buffer must
    // survive from one paint to the next.
    present(resources, dc, client, oneToOne ? &paint.rcPaint : nullptr);
  }
  markSectionEnd(resources.profiler, kPaintSections - 1);
  EndPaint(window, &paint);
}

// Draws into a DC supplied by the sender, outside BeginPaint and EndPaint. There is no update
// region to go by, so the whole panel is painted.
void onPrintClient(HWND window, EditorState& editor, EditorResources& resources, HDC target) {
  markPaintStart(resources.profiler);
  ensureBackBuffer(resources, target);
  if (!resources.memoryDc) return;
  paintBackBuffer(editor, resources, nullptr);
  present(resources, target, clientSize(window), nullptr);
  markSectionEnd(resources.profiler, kPaintSections - 1);
}

void invalidateScaled(HWND window, const EditorState& editor, const CanvasRect* logical) {
  if (!logical) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  CanvasRect scaled = scaledRect(*logical, editor.scale);
  RECT rect{scaled.left, scaled.top, scaled.right, scaled.bottom};
  InvalidateRect(window, &rect, FALSE);
}

void onTimer(HWND window, EditorState& editor) {
  TickRects rects;
  editorTick(editor, os::tickMilliseconds(), rects);
  // The tick reports logical rectangles; each is scaled to window pixels and merged by Windows
  // into the update region that onPaint reads later.
  for (int i = 0; i < rects.count; ++i) invalidateScaled(window, editor, &rects.rects[i]);
}

PointF logicalPoint(const EditorState& editor, LPARAM position) {
  float scale = editor.scale > 0.1f ? editor.scale : 1.0f;
  // The halves are signed, since a position left of or above the client area is negative. At zoom
  // 0.8 a client x of 401 gives 501.25, truncated to canvas x 501. A scale of 0.1 or less counts
  // as 1.0, which also rules out dividing by zero.
  auto x = static_cast<short>(LOWORD(position)), y = static_cast<short>(HIWORD(position));
  return {std::trunc(static_cast<float>(x) / scale), std::trunc(static_cast<float>(y) / scale)};
}

// Hides the frame the host made for the plug-in (a window with an owner), never the host's main window.
void hideHostFrame(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  // Only a top-level window that has an owner is taken for the plug-in's frame. Otherwise the
  // direct parent is hidden, unless that parent is the root itself, in which case just the editor
  // window is hidden.
  if (root && root != window && GetWindow(root, GW_OWNER)) {
    ShowWindow(root, SW_HIDE);
    return;
  }
  HWND parent = GetParent(window);
  ShowWindow(parent && parent != root ? parent : window, SW_HIDE);
}

void onDot(HWND window, EditorState& editor, int dot) {
  if (dot == kDotBypass) {
    toggleBypass(editor);
  } else if (dot == kDotZoom) {
    toggleZoom(editor);
    // Measured after the toggle, so the host is asked for the size at the new zoom. The host's
    // answer is not used: the child window is resized in either case.
    int width = scaledWidth(editor), height = scaledHeight(editor);
    if (editor.link.sizeWindow) editor.link.sizeWindow(editor.link.context, width, height);
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (dot == kDotHide) {
    hideHostFrame(window);
  }
  InvalidateRect(window, nullptr, FALSE);
}

void onMouseMove(HWND window, EditorState& editor, LPARAM position) {
  PointF point = logicalPoint(editor, position);
  int dot = windowDotAt(point.x, point.y);
  if (dot == editor.dotHover) return;
  editor.dotHover = dot;
  // Leave tracking ends once WM_MOUSELEAVE has been delivered, so it is requested again at each
  // hover change. Without that message dotHover would stay set, and the timer would treat the
  // editor as busy and never rest.
  TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
  TrackMouseEvent(&leave);
  CanvasRect dots{1200, 8, 1272, 38};
  invalidateScaled(window, editor, &dots);
}

void destroyResources(EditorState& editor) {
  EditorResources* resources = editor.resources;
  if (!resources) return;
  // Cleared before anything is freed, so a second call returns at once. That happens on a normal
  // close: WM_DESTROY frees the resources and closeEditorChild then calls this again.
  editor.resources = nullptr;
  resources->knobBodies.bodies.clear();
  freeBackBuffer(*resources);
  deleteCounted(resources->updateRegion);
  if (resources->shared) releaseSharedPaint();
  delete resources;
}

LRESULT handleEditorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // CreateWindowExW passes its last argument through here. Storing it this early lets WM_CREATE
    // and all later messages find their EditorState.
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  EditorState* editor = editorOf(window);
  if (!editor) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      DragAcceptFiles(window, TRUE);
      SetTimer(window, kEditorTimerId, kEditorTimerMs, nullptr);
      return 0;
    case WM_DESTROY:
      // From here on resources is null, and the paint cases test for that before using it.
      destroyResources(*editor);
      KillTimer(window, kEditorTimerId);
      return 0;
    case WM_NCDESTROY:
      // The host may destroy its parent window before it closes the editor: nothing may point here after.
      if (editor->editorWindow == window) editor->editorWindow = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_PAINT:
      if (editor->resources) onPaint(window, *editor, *editor->resources);
      return 0;
    case WM_PRINTCLIENT:
      if (editor->resources) onPrintClient(window, *editor, *editor->resources, reinterpret_cast<HDC>(wParam));
      return 0;
    // Reports the background as erased. Each paint copies finished pixels over it, so erasing
    // first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return kWantAllKeys;
    case WM_TIMER:
      if (wParam == kEditorTimerId) onTimer(window, *editor);
      return 0;
    case WM_MOUSEMOVE: onMouseMove(window, *editor, lParam); return 0;
    case WM_MOUSELEAVE:
      if (editor->dotHover != kDotNone) {
        editor->dotHover = kDotNone;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // A click does not give a child window the keyboard focus by itself.
      if (GetFocus() != window) SetFocus(window);
      PointF point = logicalPoint(*editor, lParam);
      int dot = windowDotAt(point.x, point.y);
      if (message == WM_LBUTTONDOWN && dot != kDotNone) onDot(window, *editor, dot);
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A fault inside the editor trips its instance instead of taking the host down.
LRESULT CALLBACK editorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Looked up before the handler runs, because WM_NCDESTROY clears the stored pointer during the
  // call. It is null during WM_NCCREATE, so the guard then gets no context.
  const EditorState* editor = editorOf(window);
  return guardWindowProcedure(handleEditorMessage, editor ? editor->link.context : nullptr, window, message, wParam,
                              lParam);
}

bool registerWindowClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // The class is registered once per module and shared by all editor windows, so a second instance
  // finds it here instead of failing to register the same name.
  if (GetClassInfoExW(moduleHandle(), kClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = editorWindowProc;
  windowClass.hInstance = moduleHandle();
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

bool openEditorChild(EditorState& editor, void* parentWindow) {
  if (editor.editorWindow) return true;
  if (!parentWindow || !registerWindowClass()) return false;
  auto* resources = new (std::nothrow) EditorResources();
  if (!resources) return false;
  resources->shared = acquireSharedPaint();
  if (paintProfilingWanted()) startProfiler(resources->profiler);
  // Has to be attached before CreateWindowExW, which sends messages to the window procedure before
  // it returns.
  editor.resources = resources;
  HWND window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, scaledWidth(editor),
                                scaledHeight(editor), static_cast<HWND>(parentWindow), nullptr, moduleHandle(), &editor);
  if (!window) {
    destroyResources(editor);
    return false;
  }
  editor.editorWindow = window;
  return true;
}

void closeEditorChild(EditorState& editor) {
  HWND window = static_cast<HWND>(editor.editorWindow);
  // The host may have destroyed the window already. DestroyWindow sends WM_DESTROY and
  // WM_NCDESTROY before it returns, and works only on the thread that created the window. The two
  // lines after it repeat the cleanup harmlessly and cover a window that was already gone.
  if (window && IsWindow(window)) DestroyWindow(window);
  editor.editorWindow = nullptr;
  destroyResources(editor);
}

void invalidateEditorChild(EditorState& editor) {
  if (editor.editorWindow) InvalidateRect(static_cast<HWND>(editor.editorWindow), nullptr, FALSE);
}

int editorObjectCount() { return gdiObjects.load() + liveGraphicsObjects(); }
