#pragma once
// Shows the emulated graphics memory through the console's presenter: frames
// are built from the planes and the palette and coalesced to one per frame time.
#include <cstdint>

#include "platform/Console.h"
#include "platform/GraphicsPresenter.h"

namespace qor {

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
// Milliseconds until a change of the picture held back by the frame time
// is due to be shown; -1 when none is waiting.
int GraphicsFrameDueMs(Console& console);
void InvalidateGraphicsPresentation();

void ResetGraphicsPresentation();

}  // namespace qor
