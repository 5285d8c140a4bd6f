#pragma once
// Where a back end shows the emulated graphics screen. The frame it gets is
// the picture as RGB (without the crosshair) and the crosshair apart from
// it, so that a back end can move the cursor without sending the picture.
#include <cstdint>
#include <vector>

#include "platform/Console.h"

namespace qor {

struct GraphicsFrame {
  int width = 0, height = 0;        // pixels of the mode
  std::vector<uint8_t> picture;     // width * height * 3, the crosshair left out
  std::vector<uint8_t> shown;       // the same with the crosshair as it is drawn
  bool pictureChanged = true;       // picture differs from the previous frame's
  bool crosshairDrawn = false;
  int crosshairX = 0, crosshairY = 0;  // its centre, in pixels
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

// The crosshair module tells the presentation where the cross is and what
// lies beneath it (the bytes its save area holds).
struct CrosshairOverlay {
  bool drawn = false;
  int x = 0, y = 0;
  bool linear = false;
  uint16_t left = 0, top = 0, bytesPerLine = 0;
  const uint8_t (*planarSave)[17][3] = nullptr;  // [plane][line][byte]
  const uint8_t (*linearSave)[17] = nullptr;     // [line][pixel]
};
void SetCrosshairOverlay(const CrosshairOverlay& overlay);

// Called on every input poll: while a graphics mode is on, the frame goes
// to the console's presenter (at most once per frame time and only when
// something changed) and true is returned; the text screen is not to be
// presented then. On the way back to text the presenter removes the picture.
bool PresentGraphics(Console& console);

// The next poll in graphics sends a whole frame (after a resize, say).
void InvalidateGraphicsPresentation();

void ResetGraphicsPresentation();

}  // namespace qor
