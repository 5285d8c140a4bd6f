/*
 * Sends the picture as image 1 and the crosshair as image 2 above it, so that a moving cross costs
 * only a small sprite. KittyImage and KittyPng differ in how they encode pixels and share
 * KittyCommand, which does the Base64, the chunking and the placement. Present collects its
 * commands in one string, writes it once and then remembers the crosshair for the next comparison.
 */
#include "platform/terminal/KittyPictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/terminal/Base64.h"
#include "platform/terminal/PngImage.h"

namespace qor {

namespace {
// A transmission and placement of an image id at a 1-based cell over
// columns x rows cells, its data in chunks.
std::string KittyCommand(const std::string& control, const std::vector<uint8_t>& bytes, uint32_t id, int row,
                         int column, int columns, int rows, int z) {
  const std::string data = Base64(bytes.data(), bytes.size());
  std::string out = CursorAt(row, column);
  constexpr size_t kChunk = 4096;
  // The test for at == 0 lets empty data still send one command. 10000 characters go as 4096, 4096
  // and 1808 with m=1, m=1 and m=0; exactly 4096 go as a single chunk with m=0.
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      // Only the first chunk carries the keys. q=2 silences the terminal's replies, which would
      // otherwise arrive as input, and C=1 keeps the cursor where it is.
      out += "a=T,q=2,C=1," + control + ",i=" + std::to_string(id) + ",p=1,c=" + std::to_string(columns) +
             ",r=" + std::to_string(rows) + ",z=" + std::to_string(z) + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, std::min(kChunk, data.size() - std::min(at, data.size())));
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}
}  // namespace

std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z) {
  return KittyCommand("o=z,f=" + std::to_string(channels == 4 ? 32 : 24) + ",s=" + std::to_string(width) +
                          ",v=" + std::to_string(height),
                      Deflate(pixels, static_cast<size_t>(width) * height * channels), id, row, column, columns, rows,
                      z);
}

std::string KittyPng(const uint8_t* rgb, int width, int height, uint32_t id, int row, int column, int columns, int rows,
                     int z) {
  return KittyCommand("f=100", IndexedPng(rgb, width, height), id, row, column, columns, rows, z);
}

std::string KittyDelete(uint32_t id) {
  if (id == 0) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void KittyPictures::Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) {
  std::string out;
  if (whole)
    out += KittyPng(f.picture.data(), f.width, f.height, 1, surface.placement.originRow + 1,
                    surface.placement.originColumn + 1, kPictureColumns, kPictureRows, 0);
  const CellRect r = CrosshairTrack::CellsOf(f);
  // A whole send repeats the cross even when it has not moved.
  if (crosshair_.Moved(f, r) || whole) {
    if (r.Empty()) {
      // Nothing is deleted unless a cross was shown before. A moved cross needs no delete, since
      // sending id 2 again replaces the old image.
      if (!crosshair_.Cells().Empty()) out += KittyDelete(2);
    } else {
      // The cross as its own small image over the cells it touches:
      // transparent but for its own pixels.
      const int px0 = CellEdge(r.c0, f.width, kPictureColumns), px1 = CellEdge(r.c1 + 1, f.width, kPictureColumns);
      const int py0 = CellEdge(r.r0, f.height, kPictureRows), py1 = CellEdge(r.r1 + 1, f.height, kPictureRows);
      const int w = px1 - px0, h = py1 - py0;
      // Zero-filled, so alpha is 0 wherever the loop below skips a pixel.
      std::vector<uint8_t> sprite(static_cast<size_t>(w) * h * 4, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The footprint test and the source pixel use frame coordinates, the sprite its own.
          const int sx = px0 + x, sy = py0 + y;
          if (!InCrosshairFootprint(sx - f.crosshairX, sy - f.crosshairY)) continue;
          uint8_t* d = &sprite[(static_cast<size_t>(y) * w + x) * 4];
          std::memcpy(d, &f.shown[(static_cast<size_t>(sy) * f.width + sx) * 3], 3);
          d[3] = 255;
        }
      out += KittyImage(sprite.data(), w, h, 4, 2, surface.placement.originRow + r.r0 + 1,
                        surface.placement.originColumn + r.c0 + 1, r.c1 - r.c0 + 1, r.r1 - r.r0 + 1, 1);
    }
  }
  crosshair_.Remember(f, r);
  if (!out.empty()) surface.write(out);
}

}  // namespace qor
