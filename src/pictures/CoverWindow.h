#pragma once
// The hidden full-screen window that keeps the text screen through a
// graphics episode: put on top before switching to graphics, hidden after
// the switch back, so that the window service restores what it covered.
#include "platform/WindowService.h"

namespace qor {

Window CoverWindow();
void OpenCoverWindow();   // opened at start-up and hidden at once
void CloseCoverWindow();  // at shutdown
void ResetCoverWindow();

}  // namespace qor
