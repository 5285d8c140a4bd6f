#pragma once
// The hidden full-screen window that keeps the text screen through a
// graphics episode: put on top before switching to graphics, hidden after
// the switch back, so that the window service restores what it covered.
#include "platform/machine/WindowService.h"

namespace qor {

Window CoverWindow();
void OpenCoverWindow();   // opened at start-up and hidden at once
void CloseCoverWindow();  // at shutdown
// Before a switch into graphics: the cover goes on top while text is shown.
void RaiseCoverWindow();
// After the switch back to text: the window service restores what it covered.
void LowerCoverWindow();
void ResetCoverWindow();

}  // namespace qor
