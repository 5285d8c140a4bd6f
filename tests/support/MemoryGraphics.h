#pragma once
// The presenter of the in-memory console: keeps what it was shown, so that
// tests can look at the picture as the user would have seen it.
#include <vector>

#include "platform/GraphicsPresenter.h"

namespace qor {

class MemoryGraphics : public GraphicsPresenter {
 public:
  void Present(const GraphicsFrame& frame) override;
  void Remove() override;

  // The pixel as shown (crosshair included); black where nothing is shown.
  void ShownRgb(int x, int y, uint8_t rgb[3]) const;

  int presents = 0;
  int picturesSent = 0;  // frames whose picture had changed
  int removals = 0;
  bool showing = false;
  GraphicsFrame last;
};

}  // namespace qor
