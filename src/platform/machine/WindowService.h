#pragma once
// Overlapping text windows over the 80 x 25 screen. Windows form a stack;
// each keeps its own cells, so hiding, covering and closing give back what
// lay beneath without its owner redrawing anything.
#include <cstdint>
#include <string_view>

#include "base/Cp437.h"

namespace qor {

using Window = int;  // 0 is no window
inline constexpr Window kNoWindow = 0;

struct WindowDefinition {
  int16_t x1 = 0, y1 = 0, x2 = 79, y2 = 24;  // outer corners, inclusive, 0-based screen cells
  uint8_t foreground = 7, background = 0;
  bool cursorOn = false;
  bool wrapOn = false;
  bool hidden = false;
  bool frameOn = false;
  // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right, then 0
  char frameChars[9] = {};
  uint8_t frameForeground = 7, frameBackground = 0;
};

// The two frames.
inline constexpr auto kSingleFrame = Cp437("┌─┐││└─┘");
inline constexpr auto kDoubleFrame = Cp437("╔═╗║║╚═╝");
// Single line above and at the sides, double line below: menus and dialogs.
inline constexpr auto kMenuFrame = Cp437("┌─┐││╘═╛");
// Sets the frame characters and switches the frame on.
void SetFrame(WindowDefinition& definition, std::string_view frame);

enum TitleMode : uint8_t {
  kTitleNone = 0,
  kTitleTopLeft = 1,
  kTitleTopCentre = 2,
  kTitleTopRight = 3,
  kTitleBottomLeft = 4,
  kTitleBottomCentre = 5,
  kTitleBottomRight = 6,
};

Window OpenWindow(const WindowDefinition& definition);
void CloseWindow(Window& window);
void UseWindow(Window window);
void PutOnTop(Window window);
void HideWindow(Window window);
void SetTitle(Window window, std::string_view text, TitleMode mode);
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void ToScreenCoords(Window window, int x, int y, int& column, int& row);
Window CurrentWindow();
bool WindowIsOpen(Window window);  // false for kNoWindow
// Makes the window current when it is still open; false otherwise.
bool UseWindowIfOpen(Window window);
void WriteString(std::string_view text, int size = 0x7FFF);
void WriteRepeated(char character, int count);
void WriteNumber(long value, int width);
void WriteLine();
void ClrEol();
void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
void DirectWrite(int x, int y, std::string_view text, int length);
void CursorOn();
void CursorOff();
void SnapshotWindow();

void ResetWindowService();

}  // namespace qor
