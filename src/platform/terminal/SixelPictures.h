#pragma once
// Sixel images (DEC VT340, xterm -ti vt340, mlterm, foot, konsole, ...):
// the frame scaled once to the screen's pixels, patches cut from that.
#include <cstdint>
#include <string>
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

class SixelPictures : public PictureMethod {
 public:
  // transparent: pixels left out of an image keep what is beneath them
  // (mlterm paints them in the background colour).
  SixelPictures(int registers, bool transparent) : registers_(registers), transparent_(transparent) {}
  void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) override;
  bool TextShowsOverImages() const override { return true; }
  void Forget() override;

 private:
  // changesOnly: the pixels the terminal shows already are left out.
  void SendRegion(const GraphicsFrame& f, const CellRect& r, const PictureSurface& surface, bool changesOnly);
  void SendSixel(const CellRect& r, const PictureSurface& surface, const uint8_t* shown);

  int registers_;
  bool transparent_;
  CrosshairTrack crosshair_;
  std::vector<uint8_t> scaled_;  // the frame as scaled for the screen
  std::vector<uint8_t> shown_;   // ... as the terminal shows it
  ColourQuantiser quantiser_;    // the registers of a picture with more colours
};

}  // namespace qor
