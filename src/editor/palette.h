// The editor's named colours (0xAARRGGBB). Colours used in one place only stay where they are used.
#pragma once

#include "editor/graphics.h"

namespace palette {

constexpr Argb inkDeep = 0xFF04060B;           // deepest background, fader slots
constexpr Argb slateGlass = 0xB4222E42;        // panel border, unselected pad outline
constexpr Argb wellDark = 0xFF06090F;          // recessed boxes
constexpr Argb wellEdge = 0xA51C2738;          // border of recessed boxes, separators
constexpr Argb accentCyan = 0xFF6EC4E8;        // primary accent
constexpr Argb accentCyanLight = 0xFFA2E0F8;   // selected item, active cyan text
constexpr Argb accentAmber = 0xFFE2BC7A;       // secondary accent, beat markers
constexpr Argb accentAmberLight = 0xFFF6DAA2;  // active amber text, playhead
constexpr Argb accentOrange = 0xFFD69860;      // header bar
constexpr Argb textBright = 0xFFE4ECF8;        // hovered button text, selected pad name
constexpr Argb textMid = 0xFF8C9CB4;           // idle button text, pad names
constexpr Argb textDim = 0xFF5C6C84;           // labels, footer statistics
constexpr Argb panelDark = 0xFF0E131D;         // idle button body, slider box
constexpr Argb borderGlass = 0xAF2A384E;       // idle button border
constexpr Argb signalGreen = 0xFF34D399;       // green window dot, footer status dot
constexpr Argb signalRed = 0xFFEF6262;         // red window dot, gain-reduction end

}  // namespace palette
