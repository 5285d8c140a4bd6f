#pragma once
// The graphics library the picture code draws with: mode setting, adapter
// type, pixels, lines and text in a code page 437 bitmap font, all into the
// emulated EGA/VGA memory. Coordinates are 0-based pixels; everything is
// clipped to the screen of the mode set.
#include <cstdint>
#include <vector>

#include "platform/machine/VgaMemory.h"

namespace qor {

enum class AdapterType : uint8_t { kNone, kEga, kVga };

// The adapter the machine pretends to have: a VGA unless QOR_ADAPTER says
// "ega" or "none" (for tests and for users who want no pictures).
AdapterType GraphicsAdapter();
void SetGraphicsAdapter(AdapterType type);

// Modes 3 (text), 14, 16, 18 and 19; the screen is cleared and a 16-colour
// mode gets the standard palette. False for any other mode, or for a mode
// the adapter lacks.
// With VideoMemory::kLeft the display memory is not cleared (the caller
// writes or clears what is shown).
bool GraphicsSetMode(int mode, VideoMemory memory = VideoMemory::kCleared);
int GraphicsMode();
// A graphics mode is on the display (the text screen is not shown).
bool GraphicsModeActive();

void PutPixel(int x, int y, uint8_t colour);
void HorizontalLine(int x1, int y, int x2, uint8_t colour);
void DrawLine(int x1, int y1, int x2, int y2, uint8_t colour);
void SetLineStyle(uint16_t pattern);
uint8_t SetTextColour(uint8_t colour);  // returns the previous colour
struct TextPosition {
  int row = 1, column = 1;  // 1-based cell of the mode's cell grid
};
TextPosition SetTextPosition(int row, int column);  // returns the previous position
// Characters up to a 0 byte or size, in the text colour, from the text
// position; the position advances by one cell per character.
void WriteText(const char* text, int size);

// The characters WriteText drew since the mode was set, the last one per
// cell (0-based), with the mode's text grid and cell height: a back end that
// draws in character cells shows them as characters where they still show.
struct PlacedCharacter {
  int column = 0, row = 0;
  uint8_t character = 0;
  uint8_t colour = 0;  // the pixel value it was drawn in
};
const std::vector<PlacedCharacter>& PlacedCharacters();
int TextCellHeight();

void ResetGraphicsLibrary();

}  // namespace qor
