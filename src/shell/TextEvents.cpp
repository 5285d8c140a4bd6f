// What a key or a click does while a text page is shown.
#include "base/ProgramState.h"
#include "dialogs/ColourDialogs.h"
#include "platform/Machine.h"
#include "programs/PagePrinting.h"
#include "screen/HelpScreens.h"
#include "screen/HoldRepeat.h"
#include "screen/Input.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "shell/DialogCommands.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/TextSearch.h"

namespace qor {

namespace {

constexpr int kUpperBarRow = 2;
constexpr int kLowerBarRow = 23;
constexpr int kFirstTextRow = 3;
constexpr int kLastTextRow = 22;
// The left half of a bar steps by lines, the right half by pages.
constexpr int kLineStepFirst = 3, kLineStepLast = 36;
constexpr int kPageStepFirst = 43, kPageStepLast = 76;
constexpr int kPageStepWaitMs = 80;

bool Between(int value, int low, int high) { return value >= low && value <= high; }

struct MouseBarState {
  // The key of this turn stands for a step on a mouse bar, not a cursor key.
  bool fromMouseBar = false;
  // The button held on a line half of a mouse bar repeats like a key.
  HoldRepeat hold;
  int row = -1;
};
MouseBarState bar;
void ResetMouseBar() { bar = MouseBarState{}; }
const StateReset mouseBarReset(StateFloor::kShell, ResetMouseBar);

// Holding the action button on a mouse bar stands for a cursor or page key:
// on the line half a press is one step and holding repeats like a key held
// down, on the page half every turn is a page after a short wait. A release
// on the page selects, a second release on the same link activates.
void TranslateMouse(InputEvent& e) {
  const uint8_t action = ActionButton();
  const bool onLineHalf = e.buttonDown[action] && (e.y == kUpperBarRow || e.y == kLowerBarRow) &&
                          Between(e.x, kLineStepFirst, kLineStepLast);
  // Another bar is another hold.
  if (onLineHalf && bar.row != e.y) bar.hold.held = false;
  bar.row = onLineHalf ? e.y : -1;
  const bool lineStep = HoldRepeatStep(bar.hold, onLineHalf, TheConsole().NowMs());
  if (e.buttonDown[action]) {
    e.character = 0;
    e.scanCode = 0;
    if (lineStep) {
      e.scanCode = e.y == kUpperBarRow ? kScanUp : kScanDown;
      bar.fromMouseBar = true;
    }
    if (e.y == kUpperBarRow && Between(e.x, kPageStepFirst, kPageStepLast)) {
      TheConsole().Delay(kPageStepWaitMs);
      e.scanCode = kScanPgUp;
    } else if (e.y == kLowerBarRow && Between(e.x, kPageStepFirst, kPageStepLast)) {
      TheConsole().Delay(kPageStepWaitMs);
      e.scanCode = kScanPgDn;
    }
  }
  if (e.buttonReleased[action] && Between(e.y, kFirstTextRow, kLastTextRow)) {
    e.character = 0;
    e.scanCode = 0;
    if (SelectLinkAt(e.x, e.y - 2)) e.character = kKeyEnter;
  }
  if (e.buttonReleased[BackButton()]) {
    e.character = kKeyEsc;
    e.scanCode = 0;
  }
}

// Up and Down move the selection when the settings say so, except when they
// stand for a mouse-bar step or a wheel notch.
bool CursorKeysSelect(const InputEvent& e) {
  return TheSettings().cursorKeysSelectLinks && !bar.fromMouseBar && !e.fromWheel;
}

void CharacterKey(uint8_t c) {
  switch (c) {
    case 'E':
    case 'e': RequestExit(); break;
    case 'G':
    case 'g': SaveColourFileCommand(); break;
    case 'I':
    case 'i': ShowInfoBox(); break;
    case 'N':
    case 'n':
      if (TheSearchRequest().searchText[0] == 0)
        SearchCommand();
      else
        SearchAgain();
      break;
    case 'S':
    case 's': SearchCommand(); break;
    case 'F':
    case 'f': ChangeColoursCommand(); break;
    case 'P':
    case 'p': PrintCurrentPage(); break;
    case 'A':
    case 'a': ConfigurationCommand(); break;
    case 'L':
    case 'l': LoadTextCommand(); break;
    case kKeyEsc:
      if (TheNavigationState().levelList)
        GoBack();
      else
        RequestExit();
      break;
    case kKeyEnter:
      if (TheLinkCursor().selected) ActivateLink();
      break;
    case kKeyTab: SelectNextLink(); break;
    default: break;
  }
}

void ExtendedKey(const InputEvent& e) {
  switch (e.scanCode) {
    case kScanShiftTab:
    case kScanLeft: SelectPreviousLink(); break;
    case kScanRight: SelectNextLink(); break;
    case kScanEnd:
    case kScanCtrlPgDn: ScrollEnd(); break;
    case kScanHome:
    case kScanCtrlPgUp: ScrollHome(); break;
    case kScanPgDn: PageDown(); break;
    case kScanPgUp: PageUp(); break;
    case kScanDown:
      if (CursorKeysSelect(e))
        SelectNextLink();
      else
        LineDown();
      break;
    case kScanUp:
      if (CursorKeysSelect(e))
        SelectPreviousLink();
      else
        LineUp();
      break;
    default: break;
  }
}

}  // namespace

void HandleTextEvent(InputEvent& e) {
  bar.fromMouseBar = false;
  TranslateMouse(e);
  if (e.character != 0)
    CharacterKey(e.character);
  else if (e.scanCode != 0)
    ExtendedKey(e);
}

}  // namespace qor
