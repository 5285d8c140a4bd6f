// GIF pictures: our own LZW encoder for the pictures the tool draws, and a
// reader that judges a file the way the viewer does (header, size, colours,
// interlace) and walks its compressed data to find damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HypertextFiles.h"

namespace qordoc {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// An indexed picture to encode: width × height pixel indices.
struct Raster {
  int width = 0, height = 0;
  int bitsPerPixel = 4;  // colour table of 2^bitsPerPixel entries
  std::vector<Rgb> palette;  // 2^bitsPerPixel entries
  std::vector<uint8_t> pixels;
};

// GIF87a, global colour table, one image, not interlaced.
Bytes EncodeGif(const Raster& raster);

enum class GifVerdict { Fine, HeaderFault, Unsupported, Damaged };

struct GifReport {
  GifVerdict verdict = GifVerdict::Fine;
  int width = 0, height = 0, colourCount = 0;
  int mode = 0;  // 14, 16, 18 or 19 when supported
  std::string reason;  // what is wrong, for the check listing
};

GifReport InspectGif(const Bytes& file);

}  // namespace qordoc
