// The panel as the image backend paints it: colours, text and what the timer marks for repainting.
#include "editor_canvas.h"

namespace {

using PanelPaint = EditorCanvas;

TEST_F(PanelPaint, FreshInstance) {
  paint();
  save("editor_panel.png");
  EXPECT_EQ(at(1216, 23), 0x34D399u);
}

}  // namespace
