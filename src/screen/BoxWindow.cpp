/*
 * Builds window definitions by value: the other builders all go through PlainBox, which gives text
 * and frame the same colours, and FramedBox then sets the frame characters.
 */
#include "screen/BoxWindow.h"

namespace qor {

WindowDefinition PlainBox(int x1, int y1, int x2, int y2, ColourPair colours) {
  WindowDefinition d;
  // Corners are narrowed to 16 bits, so callers must keep them within int16_t.
  d.x1 = static_cast<int16_t>(x1);
  d.y1 = static_cast<int16_t>(y1);
  d.x2 = static_cast<int16_t>(x2);
  d.y2 = static_cast<int16_t>(y2);
  d.foreground = d.frameForeground = colours.foreground;
  d.background = d.frameBackground = colours.background;
  return d;
}

WindowDefinition FramedBox(int x1, int y1, int x2, int y2, ColourPair colours, std::string_view frame) {
  WindowDefinition d = PlainBox(x1, y1, x2, y2, colours);
  SetFrame(d, frame);
  return d;
}

WindowDefinition RowBox(int row, ColourPair colours) { return PlainBox(0, row, 79, row, colours); }

WindowDefinition ScreenBox(ColourPair colours) { return PlainBox(0, 0, 79, 24, colours); }

}  // namespace qor
