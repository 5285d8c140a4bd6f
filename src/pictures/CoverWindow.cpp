/*
 * Keeps one window handle for the program, kNoWindow until OpenCoverWindow runs, and brings that
 * window to the top or hides it around a graphics episode.
 */
#include "pictures/CoverWindow.h"

#include "base/ProgramState.h"
#include "pictures/GraphicsModes.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"

namespace qor {

namespace {
Window cover = kNoWindow;
}

Window CoverWindow() { return cover; }

void OpenCoverWindow() {
  cover = OpenWindow(ScreenBox(kWhiteOnBlack));
  HideWindow(cover);
}

void CloseCoverWindow() {
  if (WindowIsOpen(cover)) CloseWindow(cover);
  cover = kNoWindow;
}

void RaiseCoverWindow() {
  // Mode 3 is text; going from one graphics mode to another raises nothing.
  if (TheModeGeometry().currentMode != 3) return;
  HideMouse();
  PutOnTop(cover);
  ShowMouse();
}

void LowerCoverWindow() {
  HideMouse();
  HideWindow(cover);
  ShowMouse();
}

void ResetCoverWindow() { cover = kNoWindow; }
namespace {
const StateReset coverWindowReset(StateFloor::kPictures, ResetCoverWindow);
}  // namespace

}  // namespace qor
