#pragma once
// Compressed picture data: zlib streams and PNG images of RGB pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

// A zlib stream of the bytes (empty when zlib fails).
std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count, int level = 6);
// An 8-bit RGB PNG of the pixels.
std::vector<uint8_t> PngImage(const uint8_t* rgb, int width, int height);
// A palette PNG of the pixels, 1, 2, 4 or 8 bits a pixel as few as their
// colours need; an RGB one when they have more than 256.
std::vector<uint8_t> IndexedPng(const uint8_t* rgb, int width, int height);

}  // namespace qor
