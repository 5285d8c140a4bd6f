#include "pictures/CoverWindow.h"

namespace qor {

namespace {
Window cover = kNoWindow;
}

Window CoverWindow() { return cover; }

void OpenCoverWindow() {
  WindowDefinition definition;
  definition.x1 = 0;
  definition.y1 = 0;
  definition.x2 = 79;
  definition.y2 = 24;
  definition.foreground = 15;
  definition.background = 0;
  cover = OpenWindow(definition);
  HideWindow(cover);
}

void CloseCoverWindow() {
  if (cover != kNoWindow && WindowIsOpen(cover)) CloseWindow(cover);
  cover = kNoWindow;
}

void ResetCoverWindow() { cover = kNoWindow; }

}  // namespace qor
