#pragma once
// Switching between text mode 3 and the picture modes 14, 16, 18 and 19,
// the current mode's geometry, and which adapter is installed.
#include <cstdint>

#include "platform/machine/VgaMemory.h"

namespace qor {

struct ModeGeometry {
  uint16_t screenWidth = 640;
  uint16_t screenHeight = 200;
  uint16_t bytesPerLine = 80;
  uint16_t cellWidth = 8;
  uint16_t cellHeight = 8;
  uint16_t textRows = 25;
  uint16_t textColumns = 80;
  uint16_t currentMode = 3;
  bool planarMode = false;
  bool linearMode = false;
  bool egaPresent = false;
  bool vgaPresent = false;
};
const ModeGeometry& TheModeGeometry();

// Once at start: the adapter type sets vgaPresent or egaPresent.
void DetectAdapter();
// The only way the display mode changes; a mode the library cannot set ends
// the program. The display memory is cleared, or left for a caller that
// writes or clears every byte shown.
void SetVideoMode(uint16_t mode, VideoMemory memory = VideoMemory::kCleared);
// The geometry of a mode, without changing the display.
void SetModeGeometry(uint16_t mode);
// The size, cells and layout of a picture mode (14, 16, 18, 19) as the
// mode-dependent fields of a geometry; text mode 3 gives the mouse driver's
// 640 x 200 units and the defaults of the rest.
ModeGeometry GeometryOfMode(uint16_t mode);

void ResetGraphicsModes();

}  // namespace qor
