#pragma once
// The mouse cursor of the graphics modes: a crosshair drawn into the picture
// with the pixels beneath it saved and put back.
#include <cstdint>

#include "screen/Input.h"

namespace qor {

struct CrosshairState {
  bool crosshairShown = false;  // meant to be visible
  bool crosshairSaved = false;  // background saved, cross drawn
  uint16_t crosshairLeft = 0;   // byte column (planar) or pixel column (mode 19)
  uint16_t crosshairTop = 0;
  uint16_t lastCrosshairX = 0, lastCrosshairY = 0;
  InputEvent crosshairEvent;
  // The form and line size the area was saved with.
  bool savedLinear = false;
  uint16_t savedBytesPerLine = 0;
  uint8_t planarSave[4][17][3] = {};
  uint8_t linearSave[17][17] = {};
};
const CrosshairState& TheCrosshairState();
// Where the pointer is, in pixels, for the next draw or move.
void SetCrosshairPosition(uint16_t x, uint16_t y);
// Whether the cross is meant to be visible (drawn by the next move).
void SetCrosshairShown(bool shown);

void ShowGraphicsCursor();
void HideGraphicsCursor();
void MoveGraphicsCursor();
void DrawGraphicsCursor();
// ReadEvent, then the crosshair follows the mouse.
void ReadEventWithCursor(InputEvent& event);

void ResetGraphicsCursor();

}  // namespace qor
