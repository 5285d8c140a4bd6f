/*
 * Writes GIF pictures and judges existing ones. EncodeGif builds the whole file in one buffer,
 * with CodeWriter packing the variable-width codes. InspectGif moves a GifReader through header,
 * tables and extension blocks to the first image, checks its size and colours, and only then has
 * CheckLzw walk the codes from the same position. That walk counts pixels without producing them,
 * and the count is compared with the size in the descriptor.
 */
#include "GifFiles.h"

#include <algorithm>

#include "HotAreaFiles.h"

namespace qordoc {

namespace {

// Packs codes least-significant bit first into 255-byte data sub-blocks.
struct CodeWriter {
  Bytes& out;
  Bytes block;
  uint32_t bits = 0;
  int count = 0;
  void Put(int code, int size) {
    // Codes may straddle bytes: 4, 1 and 6 at 3 bits each make 0x18C, so 0x8C goes out and one set
    // bit waits.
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
    // A sub-block's length is stored in one byte, so 255 is the most it can hold.
    if (block.size() == 255) Flush();
  }
  void Flush() {
    if (block.empty()) return;
    out += static_cast<char>(block.size());
    out += block;
    block.clear();
  }
  void Finish() {
    // The last byte is padded with zero bits, and the empty sub-block after it ends the image
    // data.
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
  // Sets the global table flag and stores the depth less one twice: 4 bits per pixel give 0xB3.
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
  // LZW needs at least 2 bits here, so a two-colour picture still starts with clear code 4 and end
  // code 5.
  const int minSize = bpp < 2 ? 2 : bpp;
  out += static_cast<char>(minSize);

  // Dictionary: child[prefix * 256 + byte] is the code of prefix+byte, or 0.
  const int clear = 1 << minSize;
  const int end = clear + 1;
  std::vector<uint16_t> child(4096 * 256, 0);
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
    const uint16_t known = child[prefix * 256 + px];
    if (known != 0) {
      prefix = known;
      continue;
    }
    writer.Put(prefix, codeSize);
    // The string just written plus px becomes a new code. With 2 bits per pixel, three pixels of
    // value 1 are written as 4, 1, 6, 5, where 6 stands for the pair 1, 1.
    child[prefix * 256 + px] = static_cast<uint16_t>(next);
    // The reader adds this entry one code later and widens its codes when
    // its next free entry reaches the limit; widen at the same moment.
    if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
    ++next;
    if (next == 4096) {
      writer.Put(clear, codeSize);
      std::fill(child.begin(), child.end(), 0);
      codeSize = minSize + 1;
      next = clear + 2;
    }
    prefix = px;
  }
  // The loop writes a string only when the next pixel breaks it, so the last one is still pending
  // here; an empty raster has none.
  if (prefix >= 0) {
    writer.Put(prefix, codeSize);
    if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
  }
  writer.Put(end, codeSize);
  writer.Finish();
  out += ';';
  return out;
}

namespace {

struct GifReader {
  const Bytes& data;
  size_t pos = 0;
  bool Take(size_t n, size_t& at) {
    // A failed Take leaves pos where it was.
    if (pos + n > data.size()) return false;
    at = pos;
    pos += n;
    return true;
  }
  int Byte() { return pos < data.size() ? static_cast<uint8_t>(data[pos++]) : -1; }
  int Word(size_t at) const {
    return static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8);
  }
};

// Walks the LZW stream as the viewer's decoder does; returns the fault, or "".
std::string CheckLzw(GifReader& in, long pixelsWanted, long& pixelsMade) {
  const int s = in.Byte();
  if (s < 0) return "Bad initial code";
  if (s < 2 || s > 8) return "Bad symbol size";
  const int clear = 1 << s, end = clear + 1;
  int next = clear + 2, codeSize = s + 1, old = -1;
  std::vector<uint16_t> prefix(4096, 0);
  std::vector<uint8_t> suffix(4096, 0);
  // Lengths let the walk count pixels without expanding strings; plain colours keep the initial 1.
  std::vector<uint16_t> length(4096, 1);
  Bytes block;
  size_t blockPos = 0;
  uint32_t bits = 0;
  int count = 0;
  pixelsMade = 0;
  for (;;) {
    // Codes run across sub-block borders, so leftover bits are kept while the next block is
    // fetched.
    while (count < codeSize) {
      if (blockPos >= block.size()) {
        const int n = in.Byte();
        if (n <= 0) return "Unexpected end of file (block terminator or end before the end code)";
        size_t at = 0;
        if (!in.Take(static_cast<size_t>(n), at)) return "Unexpected end of file (short data sub-block)";
        block = in.data.substr(at, static_cast<size_t>(n));
        blockPos = 0;
      }
      bits |= static_cast<uint32_t>(static_cast<uint8_t>(block[blockPos++])) << count;
      count += 8;
    }
    const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    count -= codeSize;
    if (code == end) break;
    // Codes below next are known, and next itself is allowed as the entry about to be made. Clear
    // and end lie below next, so they pass.
    if (code > next) return "Bad code (ici)";
    if (code == clear) {
      next = clear + 2;
      codeSize = s + 1;
      old = -1;
      continue;
    }
    int first = 0;
    // The code names the entry this step creates: the old string plus its own first pixel. After
    // clear with s = 2, codes 1 and 6 make 1 + 2 pixels, all of value 1.
    if (code == next) {
      if (old < 0) return "Bad first code (here)";
      pixelsMade += length[old] + 1;
      int c = old;
      while (c >= clear) c = prefix[c];
      first = c;
    } else {
      pixelsMade += code < clear ? 1 : length[code];
      // Each entry's prefix is an older code, so following the links ends at a plain colour, the
      // first pixel of the string.
      int c = code;
      while (c >= clear) c = prefix[c];
      first = c;
    }
    // The first code after a clear has no predecessor and adds nothing. A full table stays as it
    // is, at 12 bits, until the next clear.
    if (next < 4096 && old >= 0) {
      prefix[next] = static_cast<uint16_t>(old);
      suffix[next] = static_cast<uint8_t>(first);
      length[next] = static_cast<uint16_t>((old < clear ? 1 : length[old]) + 1);
      ++next;
      // With s = 4 codes start 5 bits wide; once entry 31 is added, next is 32 and the following
      // code is read with 6.
      if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    old = code;
  }
  (void)pixelsWanted;
  return "";
}

}  // namespace

GifReport InspectGif(const Bytes& file) {
  GifReport report;
  GifReader in{file};
  // Returns a copy of the report, including any size already read.
  auto fault = [&](const char* why) {
    report.verdict = GifVerdict::HeaderFault;
    report.reason = why;
    return report;
  };
  size_t at = 0;
  if (!in.Take(13, at)) return fault("shorter than a GIF header");
  if (file.compare(0, 3, "GIF") != 0) return fault("not a GIF file");
  const int packed = static_cast<uint8_t>(file[10]);
  int bits = (packed & 7) + 1;
  if (packed & 0x80) {
    // Three bytes per colour: a size field of 3 gives 4 bits, 16 colours and 48 bytes.
    if (!in.Take(static_cast<size_t>(3 << bits), at)) return fault("short global colour table");
  }
  for (;;) {
    const int sep = in.Byte();
    if (sep == ',') break;
    if (sep == '!') {
      in.Byte();
      for (;;) {
        const int n = in.Byte();
        if (n <= 0) break;
        // A sub-block running past the end moves pos there, so the next reads give -1 and the file
        // is reported as ending too early.
        if (!in.Take(static_cast<size_t>(n), at)) in.pos = file.size();
      }
      continue;
    }
    // Stray zero bytes between blocks are skipped.
    if (sep == 0) continue;
    if (sep < 0) return fault("ends before the image descriptor");
    return fault("unexpected block before the image descriptor");
  }
  if (!in.Take(9, at)) return fault("short image descriptor");
  report.width = in.Word(at + 4);
  report.height = in.Word(at + 6);
  const int imagePacked = static_cast<uint8_t>(file[at + 8]);
  if (imagePacked & 0x80) {
    // A local table replaces the global one, so its size decides the colour count.
    bits = (imagePacked & 7) + 1;
    if (!in.Take(static_cast<size_t>(3 << bits), at)) return fault("short local colour table");
  }
  report.colourCount = 1 << bits;
  if (imagePacked & 0x40) return fault("interlaced image");
  report.mode = ModeForSize(report.width, report.height, report.colourCount);
  if (report.mode == 0) {
    report.verdict = GifVerdict::Unsupported;
    report.reason = "unsupported size " + std::to_string(report.width) + "x" + std::to_string(report.height) +
                    " with " + std::to_string(report.colourCount) + " colours";
    return report;
  }
  long made = 0;
  // Widened before multiplying, since two 16-bit sizes can exceed an int.
  const long wanted = static_cast<long>(report.width) * report.height;
  const std::string lzw = CheckLzw(in, wanted, made);
  if (!lzw.empty()) {
    report.verdict = GifVerdict::Damaged;
    report.reason = "damaged picture data: " + lzw;
  } else if (made < wanted) {
    report.verdict = GifVerdict::Damaged;
    report.reason = "picture data ends after " + std::to_string(made) + " of " + std::to_string(wanted) + " pixels";
  }
  return report;
}

}  // namespace qordoc
