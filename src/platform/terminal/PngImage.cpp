/*
 * Encodes RGB pixels as PNG files held in memory, with zlib doing the compression and the
 * checksums. Both encoders write the signature and then IHDR, IDAT and IEND through PngChunk;
 * IndexedPng adds a PLTE before IDAT and hands over to PngImage when a palette cannot hold the
 * colours.
 */
#include "platform/terminal/PngImage.h"

#include <zlib.h>

#include <unordered_map>

namespace qor {

std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count, int level) {
  // compressBound gives the worst case, so the buffer is large enough; compress2 then sets size to
  // the bytes written.
  uLongf size = compressBound(static_cast<uLong>(count));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes, static_cast<uLong>(count), level) != Z_OK) return {};
  out.resize(size);
  return out;
}

namespace {
// PNG stores its integers with the high byte first.
void Be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers the type and the data; start marks
// where the type begins.
void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}
}  // namespace

std::vector<uint8_t> PngImage(const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  PngChunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(width * 3 + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgb + static_cast<size_t>(y) * width * 3, rgb + static_cast<size_t>(y + 1) * width * 3);
  }
  PngChunk(png, "IDAT", Deflate(raw.data(), raw.size()));
  PngChunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> IndexedPng(const uint8_t* rgb, int width, int height) {
  // The palette in order of first appearance; more than 256 colours: RGB.
  std::unordered_map<uint32_t, uint8_t> index;
  std::vector<uint8_t> palette;
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<uint8_t> entries(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = rgb + i * 3;
    const uint32_t c = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    // For a 257th colour the cast would wrap 256 to 0, but the function returns before that index
    // is used.
    auto [it, added] = index.try_emplace(c, static_cast<uint8_t>(palette.size() / 3));
    if (added) {
      if (palette.size() == size_t{256} * 3) return PngImage(rgb, width, height);
      palette.insert(palette.end(), p, p + 3);
    }
    entries[i] = it->second;
  }
  const size_t colours = palette.size() / 3;
  // PNG allows palette depths of 1, 2, 4 and 8 only, so 5 colours already take 4 bits.
  const int bits = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bits), 3, 0, 0, 0});  // palette, deflate, no filter method or interlace
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "PLTE", palette);
  // Rows packed at that depth, each after filter type none (palette
  // pictures compress best unfiltered).
  const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // The + 1 steps over the row's filter byte, which stays 0 from the initialisation.
    uint8_t* row = &raw[static_cast<size_t>(y) * (stride + 1) + 1];
    const uint8_t* from = &entries[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
      // The leftmost pixel takes the high bits. At 2 bits, pixel 5 starts at bit 10, so it goes
      // into byte 1 shifted left by 8 - 2 - 2 = 4. The OR relies on raw starting as zeros.
      row[bit / 8] |= static_cast<uint8_t>(from[x] << (8 - bits - static_cast<int>(bit % 8)));
    }
  }
  PngChunk(png, "IDAT", Deflate(raw.data(), raw.size(), 9));
  PngChunk(png, "IEND", {});
  return png;
}

}  // namespace qor
