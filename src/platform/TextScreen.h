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
// The address the page viewer writes attribute bytes to: a cell's character
// at CellOffset, its attribute one byte further.
inline uint8_t* ScreenMemory() { return ActiveTextScreen().cells; }
void ResetTextScreen();

constexpr int CellOffset(int column, int row) { return (row * kScreenColumns + column) * 2; }
inline uint8_t CharAt(int column, int row) { return ScreenMemory()[CellOffset(column, row)]; }
inline uint8_t AttributeAt(int column, int row) { return ScreenMemory()[CellOffset(column, row) + 1]; }

}  // namespace qor
