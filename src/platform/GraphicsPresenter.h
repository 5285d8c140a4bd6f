#pragma once
// Where a back end shows the emulated graphics screen. The frame it gets is
// the picture as RGB (without the crosshair) and the crosshair apart from
// it, so that a back end can move the cursor without sending the picture.
#include <cstdint>
#include <vector>

#include "platform/Console.h"

namespace qor {

// A character the graphics library wrote at a cell of the mode's text grid
// and that still shows there, so that a back end drawing in character cells
// can show it as the character itself.
struct GraphicsText {
  int column = 0, row = 0;              // 0-based cell of the mode's grid
  int gridColumns = 80, gridRows = 25;  // that grid (e.g. 80 x 30 in 640 x 480)
  uint8_t character = 0;                // code page 437
  uint8_t rgb[3] = {};                  // its colour
};

struct GraphicsFrame {
  int width = 0, height = 0;     // pixels of the mode
  std::vector<uint8_t> picture;  // width * height * 3, the crosshair left out
  std::vector<uint8_t> shown;    // the same with the crosshair as it is drawn
  bool pictureChanged = true;    // picture differs from the previous frame's
  bool crosshairDrawn = false;
  int crosshairX = 0, crosshairY = 0;  // its centre, in pixels
  uint8_t border[3] = {};              // the border (overscan) colour
  std::vector<GraphicsText> texts;     // characters written at text cells, in the picture
};

// The pixels a crosshair at (x, y) can touch: three rows and three columns
// 17 pixels long, clipped to the screen.
bool InCrosshairFootprint(int dx, int dy);

class GraphicsPresenter {
 public:
  virtual ~GraphicsPresenter() = default;
  // Shows the frame over the 80 x 25 cells.
  virtual void Present(const GraphicsFrame& frame) = 0;
  // Back to text: the picture goes from the terminal; the text screen must
  // then be drawn again in full.
  virtual void Remove() = 0;
};

}  // namespace qor
