#pragma once
// Unicode quadrant symbols in 24-bit colour (or, where the terminal has
// none, the nearest of its 256 or 16): pictures in character cells, which
// every colour terminal shows (tmux and plain xterm too). The
// picture's text (captions of text-placed hot areas) is shown as
// characters, the crosshair's cell in inverse, and only the cells that
// change are sent.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/terminal/PictureCells.h"
#include "platform/terminal/PictureMethod.h"

namespace qor {

// The colours the symbols are drawn in.
enum class SymbolColours : uint8_t {
  kDirect,  // 24-bit
  k256,     // the 6 x 6 x 6 cube and the 24 greys of the 256-colour palette
  k16,      // the 16 ANSI colours (30-37, 90-97 and 40-47, 100-107)
};
// How the terminal draws symbols: in which colours, and whether it erases
// in the background colour in effect (GNU screen erases in its default).
struct SymbolTerminal {
  SymbolColours colours = SymbolColours::kDirect;
  bool erasesInColour = true;
};

// The colour (0xRRGGBB) of those that looks nearest; itself in 24 bits.
uint32_t NearestSymbolColour(uint32_t rgb, SymbolColours colours);
// The SGR parameter that sets the nearest of them, e.g. "48;5;19".
std::string ColourParameter(uint32_t rgb, bool background, SymbolColours colours);

// Cell (column, row) of an 80 x 25 grid over the frame in two of its
// colours, the most frequent one and the one that stands out most; each
// quarter of the cell shows the second where enough of its pixels are
// nearer to it. Thin lines and the crosshair thus stay visible.
struct BlockCell {
  uint8_t foreground[3] = {}, background[3] = {};
  uint8_t quadrants = 0;  // bit 0 upper left, 1 upper right, 2 lower left, 3 lower right: foreground
  bool operator==(const BlockCell&) const = default;
};
BlockCell BlockCellOf(const uint8_t* rgb, int width, int height, int column, int row);
std::string BlockCellBytes(const BlockCell& cell);
// A cell in character cells: a quadrant symbol, or a character of the
// picture's text in its colour on the colour around it.
struct SymbolCell {
  BlockCell block;
  uint8_t character = 0;  // code page 437; 0: the quadrant symbol
  bool operator==(const SymbolCell&) const = default;
};
// The colours in effect on the terminal while symbols are sent; -1 unknown.
struct SymbolPen {
  int32_t foreground = -1, background = -1;
};
// How a cell is drawn: the colours to be in effect (-1: whichever is) and
// the character or quadrant symbol written.
struct SymbolLook {
  int32_t foreground = -1, background = -1;
  uint8_t character = 0;  // code page 437; 0: the quadrant symbol
  uint8_t quadrants = 0;
};
// A cell drawn after the pen: a symbol may be drawn the other way round to
// keep a colour in effect.
SymbolLook LookOf(const SymbolCell& cell, const SymbolPen& pen);
// Appends the look with only the colours that change from the pen, its
// colours (already among them) as the mode draws them.
void AppendLook(const SymbolLook& look, SymbolPen& pen, std::string& out,
                SymbolColours colours = SymbolColours::kDirect);
// The two looks show the same on the terminal.
bool SameLook(const SymbolLook& a, const SymbolLook& b);
// The two in one.
void AppendSymbolCell(const SymbolCell& cell, SymbolPen& pen, std::string& out);
// The cell shows one colour only.
bool BlockCellPlain(const BlockCell& cell);

class BlockPictures : public PictureMethod {
 public:
  explicit BlockPictures(const SymbolTerminal& terminal = {})
      : colours_(terminal.colours), erase_(terminal.erasesInColour) {}
  void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) override;
  void Forget() override;

 private:
  SymbolCell SymbolAt(const GraphicsFrame& f, int column, int row) const;
  bool CellAsBefore(const GraphicsFrame& f, int column, int row) const;
  void PlaceTexts(const GraphicsFrame& f);
  // The cell in the colours the terminal has.
  SymbolCell InTerminalColours(SymbolCell cell);
  // How each cell is to be drawn.
  void TakeLooks();

  SymbolColours colours_;
  bool erase_;                                      // runs of one blank are erased, not written
  std::unordered_map<uint32_t, uint32_t> nearest_;  // colours met, and what they are drawn in
  CrosshairTrack crosshair_;
  std::vector<SymbolCell> cells_;     // each cell of the picture
  std::vector<uint8_t> textCells_;    // the character of the picture's text at each cell, or 0
  std::vector<uint8_t> textColours_;  // ... and its colour
  std::vector<uint8_t> lastPicture_;  // the picture the symbols were made from
  std::vector<SymbolLook> looks_;     // how each cell is to be drawn
  std::vector<SymbolLook> shown_;     // ... and how it was last sent
};

}  // namespace qor
