/*
 * Turns one input event in a picture into a command. Mouse buttons are first rewritten as Enter or
 * Esc, so they take the same path as the keys. Events with a character are handled first, and only
 * those without one go by scan code.
 */
#include "pictures/PictureViewer.h"
#include "screen/HelpScreens.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "shell/DialogCommands.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"

namespace qor {

void HandlePictureEvent(InputEvent& e) {
  if (e.buttonReleased[ActionButton()]) {
    e.character = 0;
    e.scanCode = 0;
    // A click beside the hot areas leaves character and scan code at 0 and so does nothing.
    if (HotAreaAt(e.x, e.y)) e.character = kKeyEnter;
  }
  if (e.buttonReleased[BackButton()]) {
    e.character = kKeyEsc;
    e.scanCode = 0;
  }
  if (e.character != 0) {
    switch (e.character) {
      case 'E':
      case 'e': RequestExit(); break;
      case 'L':
      case 'l':
        // The command leaves the picture for the selector and comes back to it on a cancel.
        LoadTextCommand();
        break;
      case 'I':
      case 'i':
        LeaveGraphics();
        ShowInfoBox();
        ResumePicture();
        break;
      case kKeyEsc:
        // Esc goes back one level; with no level left it asks to exit.
        if (TheNavigationState().levelList)
          GoBack();
        else
          RequestExit();
        break;
      case kKeyEnter:
        if (ThePictureState().hotAreasLoaded) ActivateLink();
        break;
      case kKeyTab: SelectNextHotArea(); break;
      default: break;
    }
    return;
  }
  // Up and Down move between hot areas only with this setting; Left and Right do so regardless.
  const bool cursorKeys = TheSettings().cursorKeysSelectLinks;
  switch (e.scanCode) {
    case kScanF10: RequestExit(); break;
    case kScanRight: SelectNextHotArea(); break;
    case kScanShiftTab:
    case kScanLeft: SelectPreviousHotArea(); break;
    case kScanDown:
      if (cursorKeys) SelectNextHotArea();
      break;
    case kScanUp:
      if (cursorKeys) SelectPreviousHotArea();
      break;
    default: break;
  }
}

}  // namespace qor
