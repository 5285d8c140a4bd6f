#pragma once
// Sixel images (DEC VT340, xterm -ti vt340, mlterm, foot, konsole, ...):
// the frame scaled once to the screen's pixels, patches cut from that.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/ColourQuantiser.h"
#include "platform/terminal/PictureCells.h"
#include "platform/terminal/PictureMethod.h"

namespace qor {

// The colour registers a sixel terminal has: what it answered (XTSMGRAPHICS),
// else 16 for xterm (its VT340 has no more unless configured), else 256.
int SixelRegistersFor(int answered, const std::string& version);

// A DCS sequence with up to 256 colour registers.
std::string SixelImage(const uint8_t* rgb, int width, int height);
// The rectangle [x0, x0 + w) x [y0, y0 + h) of an image width pixels wide,
// placed at (left, top) of a sixel image whose other pixels are left
// transparent. Given a quantiser with a palette, the pixels are dithered
// onto it; else more colours than registers are mapped to the nearest of
// the most frequent ones. Without declareSize the image has no raster
// attributes: its size is what it paints. Given shown (an image like rgb,
// what the terminal shows), pixels the same there are left transparent.
std::string SixelRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h, int left, int top, int registers,
                        bool declareSize = true, ColourQuantiser* quantiser = nullptr, const uint8_t* shown = nullptr);

// How an image that reaches the terminal's last row goes without scrolling
// the screen. A sixel image at the cursor leaves the cursor below it, which
// scrolls there, unless mode 8452 is set: then the cursor stays to its right.
// xterm keeps the cursor on the image's last row in any case, but scrolls at
// the first new band (-) after one that painted into the last row, and with
// mode 8452 set also where the image ends at the right margin.
struct SixelLastRow {
  enum class Way : uint8_t {
    kDisplayMode,    // sixel display mode (DECSDM): the image from the top-left corner
    kBandsAtCursor,  // xterm: at the cursor, each band on the last row the end of an image
    kCursorRight,    // at the cursor in one image, with mode 8452 set
  };
  Way way = Way::kDisplayMode;
  std::string before, after;  // the mode 8452 set (or reset) as the way needs it, and put back as it was
};
// From the terminal's answer to DECRQM 8452 (0 when none) and its XTVERSION.
SixelLastRow SixelLastRowFor(int cursorRightMode, const std::string& version);

class SixelPictures : public PictureMethod {
 public:
  // transparent: pixels left out of an image keep what is beneath them
  // (mlterm paints them in the background colour).
  SixelPictures(int registers, bool transparent, SixelLastRow lastRow = {})
      : registers_(registers), transparent_(transparent), lastRow_(std::move(lastRow)) {}
  void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) override;
  bool TextShowsOverImages() const override { return true; }
  void Forget() override;

 private:
  // changesOnly: the pixels the terminal shows already are left out.
  void SendRegion(const GraphicsFrame& f, const CellRect& r, const PictureSurface& surface, bool changesOnly);
  void SendSixel(const CellRect& r, const PictureSurface& surface, const uint8_t* shown);
  // The image of the screen's pixels [x0, x0 + w) x [y0, y0 + h), its first
  // top rows left empty; empty where nothing of it changes.
  std::string Image(int x0, int y0, int w, int h, int top, const PictureSurface& surface, const uint8_t* shown);

  int registers_;
  bool transparent_;
  SixelLastRow lastRow_;
  CrosshairTrack crosshair_;
  std::vector<uint8_t> scaled_;  // the frame as scaled for the screen
  std::vector<uint8_t> shown_;   // ... as the terminal shows it
  ColourQuantiser quantiser_;    // the registers of a picture with more colours
};

}  // namespace qor
