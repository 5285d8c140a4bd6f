/*
 * Tests an offset from the crosshair's centre against two crossed bars: (8, 1) is inside, (2, 2)
 * outside.
 */
#include "platform/GraphicsPresenter.h"

namespace qor {

bool InCrosshairFootprint(int dx, int dy) {
  return (dx >= -1 && dx <= 1 && dy >= -8 && dy <= 8) || (dy >= -1 && dy <= 1 && dx >= -8 && dx <= 8);
}

}  // namespace qor
