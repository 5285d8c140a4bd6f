/*
 * Keeps one set of picture hooks and calls them through wrappers that cope with unset ones: the
 * queries end in false, leaving and resuming do nothing, and blanking opens a black window.
 */
#include "screen/PictureInterlude.h"

#include "base/ProgramState.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"

namespace qor {

namespace {

PictureInterlude interlude;

void OpenBlackWindow() { OpenWindow(ScreenBox(kGreyOnBlack)); }

}  // namespace

// Replaces the whole set, so a hook that is null in the new one loses its earlier function.
void SetPictureInterlude(const PictureInterlude& hooks) { interlude = hooks; }

bool InterludePictureActive() { return interlude.pictureActive && interlude.pictureActive(); }
bool InterludeInGraphics() { return interlude.inGraphicsMode ? interlude.inGraphicsMode() : InterludePictureActive(); }
void InterludeLeave() {
  if (interlude.leaveGraphics) interlude.leaveGraphics();
}
void InterludeResume() {
  if (interlude.resumePicture) interlude.resumePicture();
}
void InterludeBlank() { (interlude.blankScreen ? interlude.blankScreen : OpenBlackWindow)(); }

void ResetPictureInterlude() { interlude = PictureInterlude{}; }
namespace {
const StateReset pictureInterludeReset(StateFloor::kScreen, ResetPictureInterlude);
}  // namespace

}  // namespace qor
