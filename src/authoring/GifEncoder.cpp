/*
 * Encodes an indexed picture in one pass: header and colour table go straight into the output
 * string, then the pixels run through an LZW dictionary. A bit packer turns the codes into
 * sub-blocks and appends to the same string by reference, so nothing else may be appended before
 * its Finish. The dictionary starts over when its 4096 codes are used up.
 */
#include "authoring/GifEncoder.h"

#include <algorithm>
#include <vector>

namespace qordoc {

namespace {

// Packs codes least-significant bit first into 255-byte data sub-blocks.
struct CodeWriter {
  Bytes& out;
  Bytes block;
  uint32_t bits = 0;
  int count = 0;
  // At most 7 bits wait from earlier codes, so a 12-bit code brings the buffer to 19 of its 32
  // bits.
  void Put(int code, int size) {
    bits |= static_cast<uint32_t>(code) << count;
    count += size;
    while (count >= 8) {
      Byte(static_cast<uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  }
  void Byte(uint8_t b) {
    block += static_cast<char>(b);
    if (block.size() == 255) Flush();
  }
  void Flush() {
    if (block.empty()) return;
    out += static_cast<char>(block.size());
    out += block;
    block.clear();
  }
  void Finish() {
    if (count > 0) Byte(static_cast<uint8_t>(bits & 0xFF));
    count = 0;
    Flush();
    out += '\0';
  }
};

void PutWord(Bytes& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

Bytes EncodeGif(const Raster& raster) {
  Bytes out = "GIF87a";
  const int bpp = raster.bitsPerPixel;
  PutWord(out, raster.width);
  PutWord(out, raster.height);
  // With 4 bits per pixel this is 0x80 | 0x30 | 0x03 = 0xB3, and the loop below writes 16 entries,
  // black where the palette is short.
  out += static_cast<char>(0x80 | ((bpp - 1) << 4) | (bpp - 1));
  out += '\0';  // background index
  out += '\0';  // aspect
  for (int i = 0; i < (1 << bpp); ++i) {
    const Rgb c = i < static_cast<int>(raster.palette.size()) ? raster.palette[i] : Rgb{};
    out += static_cast<char>(c.r);
    out += static_cast<char>(c.g);
    out += static_cast<char>(c.b);
  }
  out += ',';
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, raster.width);
  PutWord(out, raster.height);
  out += '\0';
  const int minSize = bpp < 2 ? 2 : bpp;
  out += static_cast<char>(minSize);

  // Dictionary: child[prefix * 256 + byte] is the code of prefix+byte, or 0.
  const int clear = 1 << minSize;
  const int end = clear + 1;
  std::vector<uint16_t> child(size_t{4096} * 256, 0);
  CodeWriter writer{out, Bytes(), 0, 0};
  int codeSize = minSize + 1;
  int next = clear + 2;
  writer.Put(clear, codeSize);
  int prefix = -1;
  for (uint8_t px : raster.pixels) {
    if (prefix < 0) {
      prefix = px;
      continue;
    }
    // New codes start at clear + 2, so 0 can mean "no entry". A pixel serves as its own code and
    // must be below clear.
    const uint16_t known = child[prefix * 256 + px];
    if (known != 0) {
      prefix = known;
      continue;
    }
    writer.Put(prefix, codeSize);
    child[prefix * 256 + px] = static_cast<uint16_t>(next);
    // The reader adds this entry one code later and widens its codes when
    // its next free entry reaches the limit; widen at the same moment.
    if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
    ++next;
    // The clear code still goes out at the old width; only then does the width drop back.
    if (next == 4096) {
      writer.Put(clear, codeSize);
      std::fill(child.begin(), child.end(), 0);
      codeSize = minSize + 1;
      next = clear + 2;
    }
    prefix = px;
  }
  if (prefix >= 0) {
    writer.Put(prefix, codeSize);
    // The end code follows one more entry on the reader's side, so it may need the wider size too.
    if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
  }
  writer.Put(end, codeSize);
  writer.Finish();
  out += ';';
  return out;
}

}  // namespace qordoc
