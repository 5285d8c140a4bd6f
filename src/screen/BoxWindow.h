#pragma once
// The definitions of the program's windows: corners, one colour pair for
// the text and the frame, and the frame if there is one.
#include <string_view>

#include "platform/machine/WindowService.h"
#include "settings/ColourScheme.h"

namespace qor {

// Yellow on red: the wait box, the print box and, on a colour display, the question box.
inline constexpr ColourPair kAlertColours{14, 4};
inline constexpr ColourPair kWhiteOnBlack{15, 0};
inline constexpr ColourPair kGreyOnBlack{7, 0};

// The window over the screen cells x1,y1 .. x2,y2 (0-based, inclusive).
WindowDefinition PlainBox(int x1, int y1, int x2, int y2, ColourPair colours);
// The same with the frame's eight characters; its cells belong to the window.
WindowDefinition FramedBox(int x1, int y1, int x2, int y2, ColourPair colours, std::string_view frame);
// A whole screen row, and the whole screen.
WindowDefinition RowBox(int row, ColourPair colours);
WindowDefinition ScreenBox(ColourPair colours);

}  // namespace qor
