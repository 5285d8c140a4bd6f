#pragma once
// kitty graphics: the picture sent once as PNG, scaled by the terminal over
// the 80 x 25 cells, and the crosshair as a small image of its own over it.
#include <cstdint>
#include <string>

#include "platform/terminal/PictureCells.h"
#include "platform/terminal/PictureMethod.h"

namespace qor {

// The image (3 or 4 channels) with an id, placed at a 1-based cell and
// scaled over columns x rows cells, zlib-compressed, in chunks.
std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z);
// The same for an RGB picture sent as PNG (f=100), indexed where it has
// no more than 256 colours: smaller than zlib over RGB.
std::string KittyPng(const uint8_t* rgb, int width, int height, uint32_t id, int row, int column, int columns, int rows,
                     int z);
std::string KittyDelete(uint32_t id);  // 0: every image

class KittyPictures : public PictureMethod {
 public:
  void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) override;
  std::string RemoveBytes() const override { return KittyDelete(0); }
  void Forget() override { crosshair_.Forget(); }

 private:
  CrosshairTrack crosshair_;
};

}  // namespace qor
