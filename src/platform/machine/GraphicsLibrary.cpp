/*
 * Draws pixels, lines and bitmap text into the emulated display memory. GraphicsSetMode comes
 * first: it selects the memory layout and the cell height, and in the text layout the drawing
 * calls change no pixels. They clip against the screen size in TheVgaState(), write through Plot
 * and raise the generation counter, by which the presentation code notices a new picture.
 * WriteText also records its characters by cell, so that a presenter can show them as real text.
 */
#include "platform/machine/GraphicsLibrary.h"

#include "base/VideoModes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/ProgramState.h"
#include "platform/machine/ConsoleFont.h"
#include "platform/machine/VgaMemory.h"

namespace qor {

namespace {

// The defaults describe text mode 3. adapterChosen stays false until the environment has been read
// or SetGraphicsAdapter has been called; cellHeight keeps the value of the last graphics mode when
// mode 3 returns.
struct LibraryState {
  bool adapterChosen = false;
  AdapterType adapter = AdapterType::kVga;
  int mode = 3;
  uint16_t linePattern = 0xFFFF;
  uint8_t textColour = 15;
  TextPosition position;
  int cellHeight = 8;
  std::vector<PlacedCharacter> placed;
};
LibraryState library;
constexpr int kCellWidth = 8;  // every font is eight pixels wide

// Accepts only the all-lower and all-upper spellings; "Ega", like any other value, gives the VGA.
AdapterType AdapterFromEnvironment() {
  const char* v = std::getenv("QOR_ADAPTER");
  if (v && (std::strcmp(v, "ega") == 0 || std::strcmp(v, "EGA") == 0)) return AdapterType::kEga;
  if (v && (std::strcmp(v, "none") == 0 || std::strcmp(v, "NONE") == 0)) return AdapterType::kNone;
  return AdapterType::kVga;
}

bool OnScreen(int x, int y) {
  const VgaState& v = TheVgaState();
  return v.layout != VgaLayout::kText && x >= 0 && y >= 0 && x < v.width && y < v.height;
}

// Writes one pixel of an on-screen position into every plane (or the byte plane).
void Plot(int x, int y, uint8_t colour) {
  VgaState& v = TheVgaState();
  // The linear layout holds one byte per pixel, the planar one eight pixels per byte in each of
  // four planes.
  if (v.layout == VgaLayout::kLinear) {
    const size_t at = static_cast<size_t>(y) * v.bytesPerLine + static_cast<size_t>(x);
    if (at < kPlaneBytes) v.linear[at] = colour;
  } else {
    const size_t at = static_cast<size_t>(y) * v.bytesPerLine + static_cast<size_t>(x >> 3);
    if (at >= kPlaneBytes) return;
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 with mask 0x20.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    // Colours 0 and 15 give the bit the same value in all four planes; only the colours that make
    // the planes differ are noted.
    if ((colour & 15) != 0 && (colour & 15) != 15) NotePlanesWritten(at, 1);
    // Bits are cleared as well as set, so the old pixel is replaced: colour 5 sets planes 0 and 2
    // and clears 1 and 3.
    for (int p = 0; p < 4; ++p) {
      if (colour & (1 << p))
        v.planes[p][at] |= bit;
      else
        v.planes[p][at] &= static_cast<uint8_t>(~bit);
    }
  }
}

void Remember(int column, int row, uint8_t c) {
  const VgaState& v = TheVgaState();
  // A cell is dropped only when its top left corner is off the screen; one that is cut by the edge
  // is kept.
  if (column < 0 || row < 0 || column * kCellWidth >= v.width || row * library.cellHeight >= v.height) return;
  PlacedCharacter placed{column, row, c, library.textColour};
  // A second character in the same cell replaces the first, so the list never grows beyond the
  // number of cells.
  for (PlacedCharacter& p : library.placed)
    if (p.column == column && p.row == row) {
      p = placed;
      return;
    }
  library.placed.push_back(placed);
}

}  // namespace

const std::vector<PlacedCharacter>& PlacedCharacters() { return library.placed; }
int TextCellHeight() { return library.cellHeight; }

AdapterType GraphicsAdapter() {
  // The environment is read at the first question only, and not at all once SetGraphicsAdapter has
  // decided. ResetGraphicsLibrary makes it count again.
  if (!library.adapterChosen) {
    library.adapter = AdapterFromEnvironment();
    library.adapterChosen = true;
  }
  return library.adapter;
}

void SetGraphicsAdapter(AdapterType type) {
  library.adapter = type;
  library.adapterChosen = true;
}

bool GraphicsSetMode(int mode, VideoMemory memory) {
  const AdapterType adapter = GraphicsAdapter();
  if (mode == 3) {
    VgaSelectLayout(VgaLayout::kText, 0, 0, 0);
  } else {
    const VideoMode* m = FindVideoMode(mode);
    // Refuses before anything is changed, so a failed call leaves the current mode, picture and
    // text state as they were. Mode 3 does not pass here and works without an adapter.
    if (!m || adapter == AdapterType::kNone || (m->vgaOnly && adapter != AdapterType::kVga)) return false;
    VgaSelectLayout(m->linear ? VgaLayout::kLinear : VgaLayout::kPlanar, m->width, m->height, m->bytesPerLine, memory);
    VgaLoadStandardPalette(m->linear ? VgaLayout::kLinear : VgaLayout::kPlanar);
    library.cellHeight = m->CellHeight();
  }
  library.mode = mode;
  library.position = TextPosition{};
  // The recorded cells belong to the old grid and picture, even when the display memory itself is
  // left uncleared.
  library.placed.clear();
  return true;
}

int GraphicsMode() { return library.mode; }
bool GraphicsModeActive() { return TheVgaState().layout != VgaLayout::kText; }

void PutPixel(int x, int y, uint8_t colour) {
  // Needed before Plot, which casts the coordinates to size_t without checking their sign.
  if (!OnScreen(x, y)) return;
  Plot(x, y, colour);
  ++TheVgaState().generation;
}

void HorizontalLine(int x1, int y, int x2, uint8_t colour) {
  const VgaState& v = TheVgaState();
  if (x1 > x2) std::swap(x1, x2);
  if (y < 0 || y >= v.height || v.layout == VgaLayout::kText) return;
  // Clipping both ends also handles a line wholly outside: on a 640 pixel screen, 700 to 800
  // becomes 700 to 639 and the loop does not run. The line pattern plays no part here.
  if (x1 < 0) x1 = 0;
  if (x2 >= v.width) x2 = v.width - 1;
  for (int x = x1; x <= x2; ++x) Plot(x, y, colour);
  ++TheVgaState().generation;
}

void DrawLine(int x1, int y1, int x2, int y2, uint8_t colour) {
  // Bresenham over the whole line; points outside the screen are skipped, so
  // a clipped line keeps the pixels it would have had on a larger screen.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int step = 0;
  for (;;) {
    // The pattern is read from its highest bit and repeats after 16 points, so 0xFF00 draws eight
    // and skips eight. step also counts points off the screen, which keeps the dashes in place
    // when a line is clipped.
    if ((library.linePattern & (0x8000 >> (step & 15))) && OnScreen(x1, y1)) Plot(x1, y1, colour);
    ++step;
    // Tested after plotting, so the end point belongs to the line and a line of length zero draws
    // one pixel.
    if (x1 == x2 && y1 == y2) break;
    // e2 is taken once for both tests, so one pass can step in x and y together. From (0,0) to
    // (4,2) the points are (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y1 += sy;
    }
  }
  ++TheVgaState().generation;
}

void SetLineStyle(uint16_t pattern) { library.linePattern = pattern; }

uint8_t SetTextColour(uint8_t colour) {
  const uint8_t previous = library.textColour;
  library.textColour = colour;
  return previous;
}

TextPosition SetTextPosition(int row, int column) {
  const TextPosition previous = library.position;
  library.position.row = row;
  library.position.column = column;
  return previous;
}

void WriteText(const char* text, int size) {
  const Cp437Font* font = FontForHeight(library.cellHeight);
  for (int i = 0; i < size && text[i] != 0; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // Positions are 1-based, so column 3 starts at pixel 16.
    const int x0 = (library.position.column - 1) * kCellWidth;
    const int y0 = (library.position.row - 1) * library.cellHeight;
    // Text draws the glyph's set pixels only, over what is there.
    if (font && font->present[c]) {
      for (int r = 0; r < library.cellHeight; ++r)
        for (int b = 0; b < 8; ++b)
          if ((font->rows[c][r] & (0x80 >> b)) && OnScreen(x0 + b, y0 + r)) Plot(x0 + b, y0 + r, library.textColour);
      // Recorded even if its pixels are clipped; Remember decides by the cell alone.
      Remember(library.position.column - 1, library.position.row - 1, c);
    }
    // Advances for a character without a glyph too, leaving a gap. There is no wrap at the right
    // edge: further characters are clipped.
    ++library.position.column;
  }
  ++TheVgaState().generation;
}

void ResetGraphicsLibrary() {
  // Reset together with the VGA state, because mode and cell height describe the layout held
  // there.
  library = LibraryState{};
  ResetVga();
}
namespace {
const StateReset graphicsLibraryReset(StateFloor::kMachine, ResetGraphicsLibrary);
}  // namespace

}  // namespace qor
