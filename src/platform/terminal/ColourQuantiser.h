#pragma once
// Few colours for a picture of more: the registers of a sixel terminal that
// has fewer than the picture uses. The palette is chosen by libimagequant
// from the picture's colours and how often each occurs; pixels are mapped
// onto it with ordered dithering, which depends only on a pixel's colour
// and its place on the screen, so that a patch shows the very pixels of
// the whole image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qor {

class ColourQuantiser {
 public:
  // A palette of at most colours entries for the RGB pixels; none when they
  // have no more colours than that (they are then shown exactly).
  void Choose(const uint8_t* rgb, size_t pixels, int colours);
  bool Active() const { return !palette_.empty(); }
  const std::vector<uint32_t>& Palette() const { return palette_; }  // 0xRRGGBB
  // The palette entry that shows colour (0xRRGGBB) at pixel (x, y).
  int Map(uint32_t colour, int x, int y);

 private:
  int Nearest(uint32_t colour) const;

  std::vector<uint32_t> palette_;
  int spread_ = 0;  // how far a threshold moves a colour, at most
  // For each colour met, the entry for each of the 64 thresholds (-1: not yet).
  std::unordered_map<uint32_t, std::array<int16_t, 64>> mapped_;
};

}  // namespace qor
