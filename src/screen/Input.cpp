/*
 * Gathers keyboard and mouse into one InputEvent per poll. ReadEvent takes at most one key through
 * ReadKey, then compares the mouse buttons with those of the poll before to find releases. ReadKey
 * hands out an extended key in two calls, 0 and then the scan code, and runs the help hook on F1.
 * What has to last between calls, such as a half-delivered key, the paste field and the previous
 * buttons, lives in two records that ResetInput puts back to their defaults.
 */
#include "screen/Input.h"

#include "settings/Settings.h"

#include "base/ProgramState.h"
#include "platform/TextScreen.h"
#include "platform/machine/DosInput.h"

namespace qor {

namespace {

void DoNothing() {}

struct KeyReaderState {
  HelpHook helpHook = DoNothing;
  bool helpHookEnabled = false;
  // Second half of an extended key that ReadKey has read ahead; 0 means none. ReadEvent counts it
  // as a waiting key.
  uint8_t pendingScanCode = 0;
  int pasteRow = -1, pasteFirst = 0, pasteColumns = 0;
};
KeyReaderState keys;
MouseState mouse;

}  // namespace

const MouseState& TheMouseState() { return mouse; }

void SetPixelCoordinates(bool pixels) { mouse.pixelCoordinates = pixels; }
void ForgetHeldButtons() {
  for (bool& b : mouse.previousButtons) b = false;
}
void SetMousePresent(bool present) { mouse.mousePresent = present; }
uint8_t ActionButton() { return buttonRoles[TheSettings().leftHandedMouse ? 1 : 0][0]; }
uint8_t BackButton() { return buttonRoles[TheSettings().leftHandedMouse ? 1 : 0][1]; }

void SetPasteField(int row, int firstColumn, int columns) {
  keys.pasteRow = row;
  keys.pasteFirst = firstColumn;
  keys.pasteColumns = columns;
}

namespace {
// The text cursor shows in the paste field: the field has the focus.
bool PasteWanted() {
  const TextScreen& s = ActiveTextScreen();
  // The end is included, as the cursor may stand just behind a full field: with pasteFirst 10 and
  // 20 columns, cursor columns 10 to 30 count.
  return keys.pasteRow >= 0 && s.cursorVisible && s.cursorY == keys.pasteRow && s.cursorX >= keys.pasteFirst &&
         s.cursorX <= keys.pasteFirst + keys.pasteColumns;
}
}  // namespace

// A null hook becomes DoNothing, so ReadKey can call it unchecked.
void SetHelpHook(HelpHook hook) { keys.helpHook = hook ? hook : DoNothing; }
void SetHelpHookEnabled(bool enabled) { keys.helpHookEnabled = enabled; }
bool HelpHookEnabled() { return keys.helpHookEnabled; }

uint8_t RawKey() {
  // Enhanced keyboards send the grey keys with 0xE0; they act as their keypad twins.
  const uint8_t c = DosDirectInput();
  return c == 0xE0 ? 0 : c;
}

uint8_t ReadKey() {
  if (!keys.helpHookEnabled) return RawKey();
  if (keys.pendingScanCode != 0) {
    const uint8_t s = keys.pendingScanCode;
    keys.pendingScanCode = 0;
    return s;
  }
  const uint8_t c = RawKey();
  if (c != 0) return c;
  const uint8_t s = RawKey();
  if (s == kScanF1) {
    // Off while the hook runs: the help pages read their keys through ReadKey too, and F1 there
    // would open them again.
    keys.helpHookEnabled = false;
    keys.helpHook();
    keys.helpHookEnabled = true;
    // The caller still gets F1 as 0 and then its scan code. Set after the hook has run, since
    // ReadEvent inside the hook would otherwise take it for a waiting key.
    keys.pendingScanCode = kScanF1;
    return 0;
  }
  keys.pendingScanCode = s;
  return 0;
}

void ReadEvent(InputEvent& event) {
  event = InputEvent{};
  PollInput();
  event.shiftState = BiosShiftState();
  if (KeyWaiting() || keys.pendingScanCode != 0) {
    event.happened = true;
    event.scanCode = 0;
    event.character = ReadKey();
    event.fromWheel = LastKeyFromWheel();
    event.fromPaste = LastKeyFromPaste();
    if (event.character == 0) {
      event.scanCode = ReadKey();
      event.shiftState = BiosShiftState();
    }
    // The key has left the queue by now, so emptying the event discards it; the mouse is still
    // reported below.
    if (event.fromPaste && !PasteWanted()) {
      event = InputEvent{};  // dropped
      event.shiftState = BiosShiftState();
    }
  }
  if (mouse.mousePresent) {
    MouseStatus status;
    MouseGetStatus(status);
    event.x = status.horizontal;
    event.y = status.vertical;
    if (!mouse.pixelCoordinates) {
      event.x = static_cast<uint16_t>(event.x / 8);
      event.y = static_cast<uint16_t>(event.y / 8);
    }
    const bool current[3] = {status.left, status.right, status.middle};
    for (int i = 0; i < 3; ++i) {
      // A held button is reported down at each poll, its release just once, at the first poll that
      // finds it up.
      const bool p = mouse.previousButtons[i];
      if (current[i]) {
        event.happened = true;
        event.buttonDown[i] = true;
      } else if (p) {
        event.happened = true;
        event.buttonReleased[i] = true;
      }
      mouse.previousButtons[i] = current[i];
    }
  }
}

void WaitForKeyOrClick() {
  InputEvent e;
  for (;;) {
    ReadEvent(e);
    if (e.character != 0) return;
    // F1 is no answer: it has already opened the help pages, or was pressed inside them.
    if (e.scanCode != 0 && e.scanCode != kScanF1) return;
    // Waits for the release, not the press, so that the click is over before the caller goes on
    // reading events.
    if (e.buttonReleased[ActionButton()]) return;
  }
}

// The driver is told only of a change, so calls do not nest: one ShowMouse undoes several
// HideMouse calls in a row.
void ShowMouse() {
  if (mouse.mousePresent && !mouse.cursorShown) {
    MouseSetCursor(true);
    mouse.cursorShown = true;
  }
}

void HideMouse() {
  if (mouse.mousePresent && mouse.cursorShown) {
    MouseSetCursor(false);
    mouse.cursorShown = false;
  }
}

uint16_t MouseReset() { return MouseDriverInstalled() ? 3 : 0x7FFF; }

void MouseSetCursor(bool visible) { MouseDriverSetCursor(visible); }

void MouseGetStatus(MouseStatus& status) {
  uint8_t mask = 0;
  MouseDriverStatus(mask, status.horizontal, status.vertical);
  status.left = mask & 1;
  status.right = mask & 2;
  status.middle = mask & 4;
}

void MouseSetRange(uint16_t xMax, uint16_t xMin, uint16_t yMax, uint16_t yMin) {
  MouseDriverSetRange(xMin, xMax, yMin, yMax);
}

void InitInput(HelpHook help) {
  // Ctrl-C and Ctrl-Break raise nothing: the terminal is in raw mode.
  SetHelpHook(help);
  keys.helpHookEnabled = true;
  mouse.mousePresent = MouseReset() != 0x7FFF;
  ShowMouse();
}

void ResetInput() {
  keys = KeyReaderState{};
  mouse = MouseState{};
  ResetDosInput();
}
namespace {
const StateReset inputReset(StateFloor::kScreen, ResetInput);
}  // namespace

}  // namespace qor
