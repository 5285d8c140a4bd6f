#include "GifInspection.h"

#include <vector>

#include "HotAreaFiles.h"

namespace qordoc {

namespace {

struct GifReader {
  const Bytes& data;
  size_t pos = 0;
  bool Take(size_t n, size_t& at) {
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
std::string CheckLzw(GifReader& in, long& pixelsMade) {
  const int s = in.Byte();
  if (s < 0) return "Bad initial code";
  if (s < 2 || s > 8) return "Bad symbol size";
  const int clear = 1 << s, end = clear + 1;
  int next = clear + 2, codeSize = s + 1, old = -1;
  std::vector<uint16_t> length(4096, 1);
  Bytes block;
  size_t blockPos = 0;
  uint32_t bits = 0;
  int count = 0;
  pixelsMade = 0;
  for (;;) {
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
    if (code > next) return "Bad code (ici)";
    if (code == clear) {
      next = clear + 2;
      codeSize = s + 1;
      old = -1;
      continue;
    }
    if (code == next) {
      if (old < 0) return "Bad first code (here)";
      pixelsMade += length[old] + 1;
    } else {
      pixelsMade += code < clear ? 1 : length[code];
    }
    if (next < 4096 && old >= 0) {
      length[next] = static_cast<uint16_t>((old < clear ? 1 : length[old]) + 1);
      ++next;
      if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    old = code;
  }
  return "";
}

}  // namespace

GifReport InspectGif(const Bytes& file) {
  GifReport report;
  GifReader in{file};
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
        if (!in.Take(static_cast<size_t>(n), at)) in.pos = file.size();
      }
      continue;
    }
    if (sep == 0) continue;
    if (sep < 0) return fault("ends before the image descriptor");
    return fault("unexpected block before the image descriptor");
  }
  if (!in.Take(9, at)) return fault("short image descriptor");
  report.width = in.Word(at + 4);
  report.height = in.Word(at + 6);
  const int imagePacked = static_cast<uint8_t>(file[at + 8]);
  if (imagePacked & 0x80) {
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
  const long wanted = static_cast<long>(report.width) * report.height;
  const std::string lzw = CheckLzw(in, made);
  if (!lzw.empty()) {
    report.verdict = GifVerdict::Damaged;
    report.reason = "damaged picture data: " + lzw;
  } else if (made < wanted) {
    report.verdict = GifVerdict::Incomplete;
    report.reason = "picture data ends after " + std::to_string(made) + " of " + std::to_string(wanted) + " pixels";
  }
  return report;
}

}  // namespace qordoc
