#include "pictures/GraphicsModes.h"

#include "pictures/GraphicsCursor.h"
#include "platform/DosInput.h"
#include "platform/GraphicsLibrary.h"
#include "platform/Machine.h"
#include "screen/Input.h"

namespace qor {

namespace {
ModeGeometry geometry;
bool adapterDetected = false;
}  // namespace

ModeGeometry& Geometry() {
  // The adapter is known before anyone asks, even if start-up did not detect it.
  if (!adapterDetected) DetectAdapter();
  return geometry;
}

void DetectAdapter() {
  adapterDetected = true;
  const AdapterType type = GraphicsAdapter();
  geometry.vgaPresent = type == AdapterType::kVga;
  geometry.egaPresent = type == AdapterType::kEga;
}

ModeGeometry GeometryOfMode(uint16_t mode) {
  ModeGeometry g;
  g.planarMode = mode == 14 || mode == 16 || mode == 18;
  g.linearMode = mode == 19;
  switch (mode) {
    case 14: g.screenWidth = 640; g.screenHeight = 200; g.bytesPerLine = 80; g.textRows = 25; g.textColumns = 80; break;
    case 16: g.screenWidth = 640; g.screenHeight = 350; g.bytesPerLine = 80; g.textRows = 25; g.textColumns = 80; break;
    case 18: g.screenWidth = 640; g.screenHeight = 480; g.bytesPerLine = 80; g.textRows = 30; g.textColumns = 80; break;
    case 19: g.screenWidth = 320; g.screenHeight = 200; g.bytesPerLine = 320; g.textRows = 25; g.textColumns = 40; break;
    default:
      // Text mode: the mouse driver's 640 x 200 units.
      g.screenWidth = 640;
      g.screenHeight = 200;
      return g;
  }
  g.cellWidth = static_cast<uint16_t>(g.screenWidth / g.textColumns);
  g.cellHeight = static_cast<uint16_t>(g.screenHeight / g.textRows);
  return g;
}

void SetModeGeometry(uint16_t mode) {
  const ModeGeometry m = GeometryOfMode(mode);
  ModeGeometry& g = geometry;
  g.planarMode = m.planarMode;
  g.linearMode = m.linearMode;
  g.screenWidth = m.screenWidth;
  g.screenHeight = m.screenHeight;
  // Text mode keeps the cells and lines of the mode before it.
  if (mode != 14 && mode != 16 && mode != 18 && mode != 19) return;
  g.bytesPerLine = m.bytesPerLine;
  g.textRows = m.textRows;
  g.textColumns = m.textColumns;
  g.cellWidth = m.cellWidth;
  g.cellHeight = m.cellHeight;
}

void SetVideoMode(uint16_t mode) {
  if (geometry.currentMode != 3) HideGraphicsCursor();
  else HideMouse();
  if (!GraphicsSetMode(mode)) ExitProgram(1);
  geometry.currentMode = mode;
  SetModeGeometry(mode);
  // The driver reports in pixels of the mode (text mode: 8 units per cell).
  MouseDriverSetGeometry(geometry.screenWidth, geometry.screenHeight);
  MouseSetRange(static_cast<uint16_t>(geometry.screenWidth - 1), 0, static_cast<uint16_t>(geometry.screenHeight - 1), 0);
  if (mode == 3) ShowMouse();
  else ShowGraphicsCursor();
  Mouse().pixelCoordinates = mode != 3;
}

void ResetGraphicsModes() {
  geometry = ModeGeometry{};
  DetectAdapter();
}

}  // namespace qor
