// editor-picture FILE.png: the panel of a fresh instance (kit 0, stopped) through the image backend.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/panel.h"
#include "host/editor_link.h"
#include "host/plugin_instance.h"
#include "png_writer.h"

// Exit codes are 2 for a wrong argument count and 1 when setup or writing fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor-picture FILE.png\n");
    return 2;
  }
  PluginInstance* instance = createInstance(nullptr);
  SharedPaint* shared = acquireSharedPaint();
  if (!instance || !shared) {
    std::fprintf(stderr, "editor-picture: no instance or no graphics\n");
    return 1;
  }
  linkEditor(*instance);
  // The pixels start at zero, one 32-bit value each, which gives the bitmap its row stride of 4 *
  // kCanvasWidth bytes.
  Picture picture{kCanvasWidth, kCanvasHeight, std::vector<std::uint32_t>(kCanvasWidth * kCanvasHeight)};
  {
    // This scope destroys the graphics, the bitmap and the knob cache before releaseSharedPaint
    // runs; the picture outlives them to be written.
    KnobBodyCache knobBodies;
    Bitmap target(kCanvasWidth, kCanvasHeight, 4 * kCanvasWidth, picture.pixels.data());
    Graphics graphics(target);
    paintEditor(graphics, instance->editor, *shared, knobBodies, nullptr, nullptr);
  }
  releaseSharedPaint();
  destroyInstance(instance);
  std::string error;
  if (!writePicture(picture, argv[1], error)) {
    std::fprintf(stderr, "editor-picture: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
