// The picture generator's GIF writer: GIF87a, one image with a global colour
// table, not interlaced, LZW-compressed by our own encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// An indexed picture to encode: width x height pixel indices.
struct Raster {
  int width = 0, height = 0;
  int bitsPerPixel = 4;      // colour table of 2^bitsPerPixel entries
  std::vector<Rgb> palette;  // 2^bitsPerPixel entries
  std::vector<uint8_t> pixels;
};

Bytes EncodeGif(const Raster& raster);

}  // namespace qordoc
