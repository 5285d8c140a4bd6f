#pragma once
// The code page 437 bitmap fonts of the graphics library's text: 8 pixels
// wide, 8, 14 or 16 rows high, taken from a PC console font in PSF form with
// a Unicode table (each code page 437 byte is found through its code point).
#include <cstddef>
#include <cstdint>

namespace qor {

struct Cp437Font {
  int height = 0;              // rows per glyph; 0: no font
  uint8_t rows[256][32] = {};  // one byte per row, bit 7 the leftmost pixel
  bool present[256] = {};      // the font has a glyph for this byte
};

// Reads a PSF 1 or PSF 2 font (already decompressed) of width 8 into font.
// False for anything that is not such a font.
bool ParsePsfFont(const uint8_t* data, size_t size, Cp437Font& font);

// The font for a cell height of 8, 14 or 16: the one the build embedded, or
// else the installed one; null when there is none (text then draws nothing).
const Cp437Font* FontForHeight(int height);

void ResetConsoleFont();

}  // namespace qor
