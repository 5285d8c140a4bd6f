#pragma once
// Where the emulated 80 x 25 screen sits on a real terminal of any size:
// centred in a larger one, at the top-left corner of one that fits exactly,
// and nowhere in one that is too small (a notice is shown instead).
namespace qor {

struct ScreenPlacement {
  int columns = 80, rows = 25;          // the terminal's size in cells
  int originColumn = 0, originRow = 0;  // the screen's top-left cell on the terminal, 0-based
  bool fits = true;                     // the terminal has room for 80 x 25
};

ScreenPlacement PlaceScreen(int columns, int rows);

}  // namespace qor
