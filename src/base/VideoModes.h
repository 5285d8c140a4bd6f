#pragma once
// The EGA/VGA graphics modes pictures are shown in, and which one shows a
// picture of a given size: the one table the graphics library, the picture
// viewer and the document tool all read.
#include <cstdint>

namespace qor {

struct VideoMode {
  uint16_t number;
  uint16_t width, height;  // pixels
  uint16_t bytesPerLine;   // of a bit plane, or of the one linear plane
  uint16_t textRows, textColumns;
  bool linear;   // one byte per pixel (mode 19) instead of four bit planes
  bool vgaOnly;  // an EGA cannot show it
  constexpr uint16_t CellWidth() const { return static_cast<uint16_t>(width / textColumns); }
  constexpr uint16_t CellHeight() const { return static_cast<uint16_t>(height / textRows); }
};

inline constexpr VideoMode kVideoModes[] = {
    {14, 640, 200, 80, 25, 80, false, false},
    {16, 640, 350, 80, 25, 80, false, false},
    {18, 640, 480, 80, 30, 80, false, true},
    {19, 320, 200, 320, 25, 40, true, true},
};

// Null for text mode 3 and any number not in the table.
constexpr const VideoMode* FindVideoMode(int number) {
  for (const VideoMode& m : kVideoModes)
    if (m.number == number) return &m;
  return nullptr;
}

// The mode that shows a picture of that size: 256 colours need the linear
// mode, up to 16 a planar one; 0 when none of the adapter's modes fits.
constexpr uint16_t ModeForPicture(int width, int height, bool colours256, bool vgaPresent) {
  for (const VideoMode& m : kVideoModes)
    if (m.width == width && m.height == height && m.linear == colours256 && (vgaPresent || !m.vgaOnly)) return m.number;
  return 0;
}

}  // namespace qor
