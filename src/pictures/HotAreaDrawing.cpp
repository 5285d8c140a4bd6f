/*
 * Draws a hot area's frame into the picture, after its caption when the area is placed by text
 * cell. Both entry points go through Draw, which picks the colour and, from the caption's place in
 * the current mode's text grid, the sides to leave out. DrawFrame then lays the colour 0 band
 * first and the coloured lines over it; the other order would wipe them out.
 */
#include "pictures/HotAreaDrawing.h"

#include <cstring>

#include "pictures/GraphicsModes.h"
#include "platform/machine/GraphicsLibrary.h"

namespace qor {

namespace {

struct Sides {
  bool top = true, bottom = true, left = true, right = true;
  bool selectedBottomFromInside = false;  // the selected bottom line keeps left + 1
};

void HLine(int x1, int x2, int y, uint8_t colour) { DrawLine(x1, y, x2, y, colour); }
void VLine(int x, int y1, int y2, uint8_t colour) { DrawLine(x, y1, x, y2, colour); }

void DrawFrame(const HotArea& a, bool selected, uint8_t colour, const Sides& s) {
  const int left = a.left, right = a.right, top = a.top, bottom = a.bottom;
  // Unselected lines stop or start at the middle: with left 100 and right 200 the top line runs to
  // 150 and the bottom line from 150.
  const int midX = static_cast<int>((static_cast<uint32_t>(a.left) + a.right) / 2);
  const int midY = static_cast<int>((static_cast<uint32_t>(a.top) + a.bottom) / 2);
  // A side that is left out lets the others run to the rectangle's edge.
  const int bandTop = s.top ? top + 4 : top, bandBottom = s.bottom ? bottom - 4 : bottom;
  // The side lines cross the band's innermost row to meet the horizontal ones: with top 10 the
  // band is rows 10 to 13, the coloured rows are 11 and 12, and the side lines start at 13.
  const int lineTop = s.top ? top + 3 : top, lineBottom = s.bottom ? bottom - 3 : bottom;
  const int lineLeft = s.left ? left + 1 : left;
  SetLineStyle(0xFFFF);
  for (int i = 0; i < 4; ++i) {
    if (s.top) HLine(left, right, top + i, 0);
    if (s.bottom) HLine(left, right, bottom - i, 0);
    if (s.left) VLine(left + i, bandTop, bandBottom, 0);
    if (s.right) VLine(right - i, bandTop, bandBottom, 0);
  }
  // Offsets 1 and 2 leave one pixel of colour 0 on either side of the coloured pair.
  for (int j = 1; j <= 2; ++j) {
    if (selected) {
      if (s.top) HLine(lineLeft, right - 1, top + j, colour);
      if (s.bottom) HLine(s.selectedBottomFromInside ? left + 1 : lineLeft, right - 1, bottom - j, colour);
      if (s.left) VLine(left + j, lineTop, lineBottom, colour);
      if (s.right) VLine(right - j, lineTop, lineBottom, colour);
    } else {
      if (s.top) HLine(lineLeft, midX, top + j, colour);
      if (s.bottom) HLine(midX, right - 1, bottom - j, colour);
      if (s.left) VLine(left + j, lineTop, midY, colour);
      if (s.right) VLine(right - j, midY, lineBottom, colour);
    }
  }
}

void Draw(const HotArea& a, bool selected, const HotAreaColours& colours) {
  const uint8_t colour = static_cast<uint8_t>(selected ? colours.selectedFrameColour : colours.frameColour);
  Sides sides;
  if (a.cellPlaced) {
    SetTextPosition(a.row, a.column);
    SetTextColour(static_cast<uint8_t>(colours.captionColour));
    WriteText(a.caption, static_cast<int>(sizeof a.caption));
    const ModeGeometry& g = TheModeGeometry();
    const int len = static_cast<int>(strnlen(a.caption, sizeof a.caption));
    const bool atLeft = a.column == 1;
    // The caption ends in the last column: column 71 with 10 characters gives 70 + 10 = 80.
    const bool atRight = a.column - 1 + len == g.textColumns;
    const bool atTop = a.row == 1;
    const bool atBottom = a.row == g.textRows;
    // Areas touching only the right or bottom border keep all four sides; ComputeCellRectangle
    // does not stretch those to the screen edge either.
    if (atLeft || atTop) {
      if (atTop && atLeft) {
        sides = {false, true, false, true, selected};
      } else if (atTop && atRight) {
        sides = {false, true, true, false, false};
      } else if (atTop) {
        sides = {false, true, true, true, false};
      } else if (atBottom) {
        sides = {true, false, false, true, false};
      } else {
        sides = {true, true, false, true, false};
      }
    }
  }
  DrawFrame(a, selected, colour, sides);
}

}  // namespace

void DrawHotArea(const HotArea& area, const HotAreaColours& colours) { Draw(area, false, colours); }
void DrawSelectedHotArea(const HotArea& area, const HotAreaColours& colours) { Draw(area, true, colours); }

}  // namespace qor
