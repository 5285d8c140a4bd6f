/*
 * Draws a frame one character at a time, edges first and corners last, moving the cursor before
 * each write.
 */
#include "screen/DrawBox.h"

#include "platform/machine/WindowService.h"

namespace qor {

void DrawBox(int x1, int y1, int x2, int y2, std::string_view frameChars) {
  // Missing characters become spaces: with only three given, just the top edge shows.
  auto ch = [&](size_t i) { return i < frameChars.size() ? frameChars[i] : ' '; };
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    GotoXY(x, y1);
    WriteRepeated(ch(1), 1);
    GotoXY(x, y2);
    WriteRepeated(ch(6), 1);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    GotoXY(x1, y);
    WriteRepeated(ch(3), 1);
    GotoXY(x2, y);
    WriteRepeated(ch(4), 1);
  }
  GotoXY(x1, y1);
  WriteRepeated(ch(0), 1);
  GotoXY(x2, y1);
  WriteRepeated(ch(2), 1);
  GotoXY(x1, y2);
  WriteRepeated(ch(5), 1);
  GotoXY(x2, y2);
  WriteRepeated(ch(7), 1);
}

}  // namespace qor
