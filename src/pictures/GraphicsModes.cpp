#include "pictures/GraphicsModes.h"

#include "base/VideoModes.h"

#include "base/ProgramState.h"
#include "pictures/GraphicsCursor.h"
#include "platform/Machine.h"
#include "platform/machine/DosInput.h"
#include "platform/machine/GraphicsLibrary.h"
#include "screen/Input.h"

namespace qor {

namespace {
ModeGeometry geometry;
bool adapterDetected = false;
}  // namespace

const ModeGeometry& TheModeGeometry() {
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
  const VideoMode* m = FindVideoMode(mode);
  if (!m) return g;  // text mode: the mouse driver's 640 x 200 units
  g.planarMode = !m->linear;
  g.linearMode = m->linear;
  g.screenWidth = m->width;
  g.screenHeight = m->height;
  g.bytesPerLine = m->bytesPerLine;
  g.textRows = m->textRows;
  g.textColumns = m->textColumns;
  g.cellWidth = m->CellWidth();
  g.cellHeight = m->CellHeight();
  return g;
}

void SetModeGeometry(uint16_t mode) {
  const ModeGeometry m = GeometryOfMode(mode);
  ModeGeometry& g = geometry;
  g.planarMode = m.planarMode;
  g.linearMode = m.linearMode;
  g.screenWidth = m.screenWidth;
  g.screenHeight = m.screenHeight;
  // Text mode keeps the lines and cells of the mode before it.
  if (!FindVideoMode(mode)) return;
  g.bytesPerLine = m.bytesPerLine;
  g.textRows = m.textRows;
  g.textColumns = m.textColumns;
  g.cellWidth = m.cellWidth;
  g.cellHeight = m.cellHeight;
}

void SetVideoMode(uint16_t mode, VideoMemory memory) {
  if (geometry.currentMode != 3)
    HideGraphicsCursor();
  else
    HideMouse();
  if (!GraphicsSetMode(mode, memory)) ExitProgram(1);
  geometry.currentMode = mode;
  SetModeGeometry(mode);
  // The driver reports in pixels of the mode (text mode: 8 units per cell).
  MouseDriverSetGeometry(geometry.screenWidth, geometry.screenHeight);
  MouseSetRange(static_cast<uint16_t>(geometry.screenWidth - 1), 0, static_cast<uint16_t>(geometry.screenHeight - 1),
                0);
  if (mode == 3)
    ShowMouse();
  else
    ShowGraphicsCursor();
  SetPixelCoordinates(mode != 3);
}

void ResetGraphicsModes() {
  geometry = ModeGeometry{};
  DetectAdapter();
}
namespace {
const StateReset graphicsModesReset(StateFloor::kPictures, ResetGraphicsModes);
}  // namespace

}  // namespace qor
