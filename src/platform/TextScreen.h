#pragma once
// The emulated 80 x 25 colour text screen: character and attribute byte per
// cell, row by row, as the adapter's memory lays them out. Everything the
// program shows in text mode is written here; a back end presents it.
#include <cstdint>

namespace qor {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;

struct TextScreen {
  uint8_t cells[kScreenBytes] = {};
  int cursorX = 0;  // hardware cursor, 0-based cell
  int cursorY = 0;
  bool cursorVisible = false;
};

TextScreen& ActiveTextScreen();
// The address the page viewer writes attribute bytes to:
// offset row * 160 + column * 2 (+1 for the attribute).
inline uint8_t* ScreenMemory() { return ActiveTextScreen().cells; }
void ResetTextScreen();

inline uint8_t CharAt(int column, int row) { return ScreenMemory()[row * 160 + column * 2]; }
inline uint8_t AttributeAt(int column, int row) { return ScreenMemory()[row * 160 + column * 2 + 1]; }

}  // namespace qor
