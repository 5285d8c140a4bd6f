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

namespace qor {

enum class GraphicsMethod : uint8_t { kKitty, kSixel, kIterm2, kBlocks };

struct GraphicsCapabilities {
  bool kittyGraphics = false;  // the kitty graphics query was answered OK
  bool sixel = false;          // DA1 listed 4
  std::string version;         // the XTVERSION reply, e.g. "tmux 3.3a", "iTerm2 3.5"
  bool insideTmux = false;     // TMUX is set (a hint; XTVERSION is the evidence)
  int cellWidth = 0, cellHeight = 0;  // pixels of a cell, 0 when unknown
};

GraphicsMethod ChooseGraphicsMethod(const GraphicsCapabilities& caps);

// Nearest-neighbour scaling: every output pixel is one of the input's, so
// no colours are invented.
std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight);
// A rectangle of a frame, scaled (nearest) to the given size.
std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight);

std::string Base64(const uint8_t* bytes, size_t count);
// kitty: the image (3 or 4 channels) with an id, placed at a 1-based cell
// and scaled over columns x rows cells, zlib-compressed, in chunks.
std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z);
std::string KittyDelete(uint32_t id);  // 0: every image
// Sixel: a DCS sequence with up to 256 colour registers.
std::string SixelImage(const uint8_t* rgb, int width, int height);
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
  bool CrosshairMoved(const GraphicsFrame& f, const CellRect& cells) const;
  void RememberCrosshair(const GraphicsFrame& f, const CellRect& cells);

  GraphicsMethod method_;
  GraphicsCapabilities caps_;
  Writer write_;
  std::function<void(bool)> pause_;
  bool pictureOnScreen_ = false;
  CellRect lastCross_;
  int lastCrossX_ = -1, lastCrossY_ = -1;
  std::vector<BlockCell> cells_;
  std::vector<uint8_t> lastShown_;  // the frame the cells were made from
};

}  // namespace qor
