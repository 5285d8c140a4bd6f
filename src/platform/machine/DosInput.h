#pragma once
// The PC's keyboard and mouse driver as the program polls them: the BIOS
// key buffer with its shift-state byte, DOS console input, and the mouse
// driver's status call. Fed from the console's input frames.
#include <cstdint>

namespace qor {

// One poll begins: the screen is presented and the next input frame, if
// any, is taken (its key into the key buffer, its mouse report into the driver).
void PollInput();
// The next poll does not pause when it finds nothing: the program has work
// to do between polls.
void PollWithoutPause();
// DOS 0Bh: a key is waiting in the buffer.
bool KeyWaiting();
// DOS 07h: the next key byte; waits for one when the buffer is empty.
uint8_t DosDirectInput();
// The last key taken came from a wheel notch.
bool LastKeyFromWheel();
// The last key taken was a character of pasted text.
bool LastKeyFromPaste();
// The BIOS keyboard status byte (bit 3: Alt).
uint8_t BiosShiftState();

// Mouse driver. Positions are in the driver's units: 8 per text cell, or
// pixels of the graphics mode set through MouseDriverSetGeometry.
bool MouseDriverInstalled();
void MouseDriverSetCursor(bool visible);
bool MouseDriverCursorVisible();
void MouseDriverStatus(uint8_t& buttonMask, uint16_t& x, uint16_t& y);
void MouseDriverSetRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax);
// Size of the virtual screen the driver reports in: 640 x 200 in text mode.
void MouseDriverSetGeometry(uint16_t width, uint16_t height);

void ResetDosInput();

}  // namespace qor
