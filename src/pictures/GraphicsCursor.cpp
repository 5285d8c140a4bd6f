/*
 * Draws a crosshair straight into video memory and keeps the pixels beneath it, so that moving or
 * hiding can put them back. One static state holds the pointer position, the saved area and two
 * flags: crosshairShown is the wish, crosshairSaved tells that a cross is on the screen now. A
 * move restores the old area, then saves the new one and draws there. The presentation is told
 * after a draw, a hide and a reset.
 */
#include "pictures/GraphicsCursor.h"

#include "base/ProgramState.h"
#include "pictures/GraphicsModes.h"
#include "platform/GraphicsPresenter.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/GraphicsPresentation.h"
#include "platform/machine/VgaMemory.h"

namespace qor {

namespace {
CrosshairState cursor;

size_t SaveOffset(int line) {
  return static_cast<size_t>(cursor.crosshairTop + line) * cursor.savedBytesPerLine + cursor.crosshairLeft;
}

void SaveArea() {
  const ModeGeometry& g = TheModeGeometry();
  cursor.savedLinear = g.linearMode;
  cursor.savedBytesPerLine = g.bytesPerLine;
  if (cursor.savedLinear) {
    for (int line = 0; line < 17; ++line) VideoRead(SaveOffset(line), cursor.linearSave[line], 17);
    return;
  }
  for (int p = 0; p < 4; ++p) {
    PortOutWord(0x3CE, 0x0005);  // read mode 0
    // The low byte picks register 4, the plane to read, and the high byte is the plane: plane 2
    // gives 0x0204.
    PortOutWord(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    for (int line = 0; line < 17; ++line) VideoRead(SaveOffset(line), cursor.planarSave[p][line], 3);
  }
}

void RestoreArea() {
  if (cursor.savedLinear) {
    for (int line = 0; line < 17; ++line) VideoWrite(SaveOffset(line), cursor.linearSave[line], 17);
    return;
  }
  for (int p = 0; p < 4; ++p) {
    PortOut(0x3C4, 2);
    PortOut(0x3C5, static_cast<uint8_t>(1 << p));
    for (int line = 0; line < 17; ++line) VideoWrite(SaveOffset(line), cursor.planarSave[p][line], 3);
  }
  // Opens all planes again; otherwise later writes would reach plane 3 alone.
  PortOut(0x3C4, 2);
  PortOut(0x3C5, 0xFF);
}

bool CursorUsable() { return TheMouseState().mousePresent; }

// The presentation learns where the cross is and what it covers.
void Announce() {
  CrosshairOverlay o;
  o.drawn = cursor.crosshairSaved;
  o.x = cursor.lastCrosshairX;
  o.y = cursor.lastCrosshairY;
  o.linear = cursor.savedLinear;
  o.left = cursor.crosshairLeft;
  o.top = cursor.crosshairTop;
  o.bytesPerLine = cursor.savedBytesPerLine;
  o.planarSave = cursor.planarSave;
  o.linearSave = cursor.linearSave;
  SetCrosshairOverlay(o);
}
}  // namespace

const CrosshairState& TheCrosshairState() { return cursor; }

void SetCrosshairPosition(uint16_t x, uint16_t y) {
  cursor.crosshairEvent.x = x;
  cursor.crosshairEvent.y = y;
}

void SetCrosshairShown(bool shown) { cursor.crosshairShown = shown; }

void ShowGraphicsCursor() {
  if (!CursorUsable() || !TheMouseState().pixelCoordinates) return;
  // After a hide the cross is still shown but no longer saved, so this lets it be drawn again.
  if (cursor.crosshairShown && cursor.crosshairSaved) return;
  MouseStatus status;
  MouseGetStatus(status);
  cursor.crosshairEvent.x = status.horizontal;
  cursor.crosshairEvent.y = status.vertical;
  DrawGraphicsCursor();
  cursor.crosshairShown = true;
}

void HideGraphicsCursor() {
  if (!CursorUsable() || !cursor.crosshairSaved) return;
  RestoreArea();
  cursor.crosshairSaved = false;
  Announce();
}

void MoveGraphicsCursor() {
  if (!cursor.crosshairShown || !TheMouseState().pixelCoordinates) return;
  if (cursor.crosshairEvent.x == cursor.lastCrosshairX && cursor.crosshairEvent.y == cursor.lastCrosshairY) return;
  // Only a saved area is put back: restoring a stale one would paint old
  // pixels into the picture.
  if (cursor.crosshairSaved) RestoreArea();
  DrawGraphicsCursor();
}

void DrawGraphicsCursor() {
  const ModeGeometry& g = TheModeGeometry();
  const int x = cursor.crosshairEvent.x;
  const int y = cursor.crosshairEvent.y;
  cursor.lastCrosshairX = static_cast<uint16_t>(x);
  cursor.lastCrosshairY = static_cast<uint16_t>(y);
  const bool leftClipped = x - 8 < 0;
  const bool topClipped = y - 8 < 0;
  // The 17 pixels wanted are shifted inside the screen at its edges. In planar modes they touch at
  // most three bytes: x 100 gives byte 92 / 8 = 11, and bytes 11 to 13 hold pixels 88 to 111,
  // enough for 92 to 108.
  if (leftClipped)
    cursor.crosshairLeft = 0;
  else if (x + 8 > g.screenWidth - 1)
    cursor.crosshairLeft = static_cast<uint16_t>(g.bytesPerLine - (g.linearMode ? 17 : 3));
  else
    cursor.crosshairLeft = static_cast<uint16_t>(g.linearMode ? x - 8 : (x - 8) / 8);
  if (topClipped)
    cursor.crosshairTop = 0;
  else if (y + 8 > g.screenHeight - 1)
    cursor.crosshairTop = static_cast<uint16_t>(g.screenHeight - 17);
  else
    cursor.crosshairTop = static_cast<uint16_t>(y - 8);
  // Must come before the first line is drawn, or the cross itself would be saved as picture.
  SaveArea();
  cursor.crosshairSaved = true;

  const int x0 = leftClipped ? 0 : x - 8;
  const int y0 = topClipped ? 0 : y - 8;
  for (int c = x - 1; c <= x + 1; ++c)
    if (c >= 0) DrawLine(c, y0, c, y + 8, 0);
  for (int r = y - 1; r <= y + 1; ++r)
    if (r >= 0) DrawLine(x0, r, x + 8, r, 0);
  // At x 100 the arms in colour 15 cover 93 to 98 and 102 to 107, inside the colour 0 bar from 92
  // to 108.
  PutPixel(x, y, 15);
  DrawLine(x + 2, y, x + 7, y, 15);
  DrawLine(x, y + 2, x, y + 7, 15);
  if (x > 1) DrawLine(x0 == 0 ? 0 : x0 + 1, y, x - 2, y, 15);
  if (y > 1) DrawLine(x, y0 == 0 ? 0 : y0 + 1, x, y - 2, 15);
  Announce();
}

void ReadEventWithCursor(InputEvent& event) {
  ReadEvent(event);
  cursor.crosshairEvent = event;
  MoveGraphicsCursor();
}

// Forgets the saved area without writing it back to video memory.
void ResetGraphicsCursor() {
  cursor = CrosshairState{};
  SetCrosshairOverlay(CrosshairOverlay{});
}
namespace {
const StateReset graphicsCursorReset(StateFloor::kPictures, ResetGraphicsCursor);
}  // namespace

}  // namespace qor
