/*
 * Keeps the last frame and counts the calls, so tests can ask for a pixel later.
 */
#include "support/MemoryGraphics.h"

#include <cstddef>

namespace qor {

void MemoryGraphics::Present(const GraphicsFrame& frame) {
  ++presents;
  if (frame.pictureChanged) ++picturesSent;
  last = frame;
  showing = true;
}

void MemoryGraphics::Remove() {
  ++removals;
  showing = false;
}

void MemoryGraphics::ShownRgb(int x, int y, uint8_t rgb[3]) const {
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (!showing || x < 0 || y < 0 || x >= last.width || y >= last.height) return;
  // Three bytes per pixel: at width 320, pixel (5, 2) starts at 1935.
  const size_t at = (static_cast<size_t>(y) * last.width + x) * 3;
  for (int i = 0; i < 3; ++i) rgb[i] = last.shown[at + i];
}

}  // namespace qor
