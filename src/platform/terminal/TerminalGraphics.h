#pragma once
// Pictures on a real terminal: the method is chosen from what the terminal
// answered at start-up (kitty graphics, sixel, iTerm2 inline images, or
// Unicode block symbols in 24-bit colour, which work everywhere, tmux too),
// and each method's encoder turns an RGB frame into the bytes to send.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GraphicsPresenter.h"
#include "platform/terminal/ScreenPlacement.h"

namespace qor {

enum class GraphicsMethod : uint8_t { kKitty, kSixel, kIterm2, kBlocks };

struct GraphicsCapabilities {
  bool kittyGraphics = false;         // the kitty graphics query was answered OK
  bool sixel = false;                 // DA1 listed 4
  std::string version;                // the XTVERSION reply, e.g. "tmux 3.3a", "iTerm2 3.5"
  bool insideTmux = false;            // TMUX is set (a hint; XTVERSION is the evidence)
  int cellWidth = 0, cellHeight = 0;  // pixels of a cell, 0 when unknown
  int sixelRegisters = 256;           // colour registers a sixel image may use
};

// The colour registers a sixel terminal has: what it answered (XTSMGRAPHICS),
// else 16 for xterm (its VT340 has no more unless configured), else 256.
int SixelRegistersFor(int answered, const std::string& version);

GraphicsMethod ChooseGraphicsMethod(const GraphicsCapabilities& caps);

// Nearest-neighbour scaling: every output pixel is one of the input's, so
// no colours are invented.
std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight);
// A rectangle of a frame, scaled (nearest) to the given size.
std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight);
// Part of the whole frame scaled to toWidth x toHeight: the pixels
// [x0, x1) x [y0, y1) of the scaled frame written into scaled, each exactly
// as scaling the whole frame would make it (a patch has no seams).
void ScaleRegionInto(const uint8_t* rgb, int width, int height, uint8_t* scaled, int toWidth, int toHeight, int x0,
                     int y0, int x1, int y1);

std::string Base64(const uint8_t* bytes, size_t count);
// kitty: the image (3 or 4 channels) with an id, placed at a 1-based cell
// and scaled over columns x rows cells, zlib-compressed, in chunks.
std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z);
std::string KittyDelete(uint32_t id);  // 0: every image
// Sixel: a DCS sequence with up to 256 colour registers.
std::string SixelImage(const uint8_t* rgb, int width, int height);
// The rectangle [x0, x0 + w) x [y0, y0 + h) of an image width pixels wide,
// placed at (left, top) of a sixel image whose other pixels are left
// transparent; more colours than registers are mapped to the nearest of
// the most frequent ones. Without declareSize the image has no raster
// attributes: its size is what it paints.
std::string SixelRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h, int left, int top, int registers,
                        bool declareSize = true);
std::vector<uint8_t> PngImage(const uint8_t* rgb, int width, int height);
// iTerm2: an inline PNG over columns x rows cells at the cursor.
std::string ItermImage(const uint8_t* rgb, int width, int height, int columns, int rows);
// Quadrant blocks: cell (column, row) of an 80 x 25 grid over the frame in
// two of its colours, the most frequent one and the one that stands out
// most; each quarter of the cell shows the second where enough of its
// pixels are nearer to it. Thin lines and the crosshair thus stay visible.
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
// Appends a cell with only the colours that change from the pen (a
// symbol may be drawn the other way round to keep a colour in effect).
void AppendSymbolCell(const SymbolCell& cell, SymbolPen& pen, std::string& out);
// The cell shows one colour only.
bool BlockCellPlain(const BlockCell& cell);

class TerminalGraphics : public GraphicsPresenter {
 public:
  using Writer = std::function<void(std::string_view)>;
  TerminalGraphics(GraphicsMethod method, const GraphicsCapabilities& caps, Writer write);
  void Present(const GraphicsFrame& frame) override;
  void Remove() override;
  // Told true when a picture starts to cover the text, false when it is gone
  // (the text is then to be drawn again in full).
  void SetTextPause(std::function<void(bool)> pause) { pause_ = std::move(pause); }
  // After a resize or anything else that spoilt the terminal: the next
  // frame is sent whole.
  void Invalidate();
  // Where the screen sits on the terminal, and the cell size (a resize).
  void SetPlacement(const ScreenPlacement& placement, int cellWidth, int cellHeight);
  // Called instead of showing the picture while the terminal is too small.
  void SetSizeNotice(std::function<void()> notice) { notice_ = std::move(notice); }

 private:
  struct CellRect {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // inclusive, 0-based; empty when c1 < c0
    bool Empty() const { return c1 < c0; }
  };
  CellRect CrosshairCells(const GraphicsFrame& f) const;
  void PresentKitty(const GraphicsFrame& f);
  void PresentRegions(const GraphicsFrame& f);
  void PresentBlocks(const GraphicsFrame& f);
  void SendRegion(const GraphicsFrame& f, const CellRect& r);
  void SendSixel(const CellRect& r);
  std::string BorderFill(const GraphicsFrame& f) const;
  std::string Cursor(int row, int column) const;  // 0-based cell of the screen
  SymbolCell SymbolAt(const GraphicsFrame& f, int column, int row) const;
  bool CellAsBefore(const GraphicsFrame& f, int column, int row) const;
  void PlaceTexts(const GraphicsFrame& f);
  bool CrosshairMoved(const GraphicsFrame& f, const CellRect& cells) const;
  void RememberCrosshair(const GraphicsFrame& f, const CellRect& cells);

  GraphicsMethod method_;
  GraphicsCapabilities caps_;
  Writer write_;
  std::function<void(bool)> pause_;
  std::function<void()> notice_;
  ScreenPlacement placement_;
  bool noticeShown_ = false;
  bool pictureOnScreen_ = false;
  CellRect lastCross_;
  int lastCrossX_ = -1, lastCrossY_ = -1;
  std::vector<SymbolCell> cells_;     // what the terminal shows, symbols
  std::vector<uint8_t> textCells_;    // the character of the picture's text at each cell, or 0
  std::vector<uint8_t> textColours_;  // ... and its colour
  std::vector<uint8_t> lastPicture_;  // the picture the symbols were made from
  std::vector<uint8_t> scaled_;       // sixel: the frame as scaled for the screen
};

}  // namespace qor
