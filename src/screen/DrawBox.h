#pragma once
#include <string_view>

namespace qor {

// A rectangle of frame characters (the eight of a window frame) drawn in
// the current window and colours.
void DrawBox(int x1, int y1, int x2, int y2, std::string_view frameChars);

}  // namespace qor
