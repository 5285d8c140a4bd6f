#pragma once
// Keyboard and mouse as the program sees them: one non-blocking poll gives
// an InputEvent; F1 opens the help screens from wherever a key is read.
#include <cstdint>

#include "base/PcKeyboard.h"

namespace qor {

struct InputEvent {
  uint8_t shiftState = 0;                      // BIOS keyboard status byte; bit 3 is Alt
  uint8_t character = 0;                       // code page 437; 0 for an extended key or none
  uint8_t scanCode = 0;                        // second byte of an extended key
  bool buttonDown[3] = {false, false, false};  // left, right, middle
  bool buttonReleased[3] = {false, false, false};
  uint16_t x = 0;  // mouse cell, or pixel while pixelCoordinates
  uint16_t y = 0;
  bool happened = false;
  bool fromWheel = false;  // the key is a wheel notch
  bool fromPaste = false;  // the key is pasted text, for the edit field that has the focus
};

inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;

enum MouseButton : uint8_t { kLeftButton = 0, kRightButton = 1, kMiddleButton = 2 };

struct MouseState {
  bool mousePresent = false;
  bool cursorShown = false;
  bool previousButtons[3] = {false, false, false};
  bool pixelCoordinates = false;
};
const MouseState& TheMouseState();
// Positions are pixels of the graphics mode (true) or text cells.
void SetPixelCoordinates(bool pixels);
// Buttons held before now give no release to the next reader.
void ForgetHeldButtons();
// The mouse driver is there (or not): set at start-up from the console.
void SetMousePresent(bool present);

// Button roles, rows indexed by leftHandedMouse: actionButton then backButton.
inline constexpr uint8_t buttonRoles[2][2] = {{kLeftButton, kRightButton}, {kRightButton, kLeftButton}};
uint8_t ActionButton();
uint8_t BackButton();

using HelpHook = void (*)();
void SetHelpHook(HelpHook hook);
void SetHelpHookEnabled(bool enabled);
bool HelpHookEnabled();

// The edit field that takes pasted text while the text cursor is in it (it
// has the focus); pasted text anywhere else is dropped, so that a paste never
// acts as command keys.
void SetPasteField(int row, int firstColumn, int columns);

uint8_t RawKey();
uint8_t ReadKey();
void ReadEvent(InputEvent& event);
// The event holds the extended key with this scan code.
inline bool IsExtendedKey(const InputEvent& e, uint8_t scanCode) { return e.character == 0 && e.scanCode == scanCode; }
void WaitForKeyOrClick();

void ShowMouse();
void HideMouse();
uint16_t MouseReset();
void MouseSetCursor(bool visible);
struct MouseStatus {
  bool left = false, middle = false, right = false;
  uint16_t vertical = 0, horizontal = 0;
};
void MouseGetStatus(MouseStatus& status);
void MouseSetRange(uint16_t xMax, uint16_t xMin, uint16_t yMax, uint16_t yMin);
// Start-up: Ctrl-C made harmless, the help hook installed and enabled, the mouse detected and shown.
void InitInput(HelpHook help);

void ResetInput();

}  // namespace qor
