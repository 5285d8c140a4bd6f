#include "platform/terminal/TerminalGraphics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace qor {

namespace {
constexpr int kColumns = 80, kRows = 25;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count) {
  uLongf size = compressBound(static_cast<uLong>(count));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes, static_cast<uLong>(count), 6) != Z_OK) return {};
  out.resize(size);
  return out;
}

void Be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

std::string Cursor(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The pixel bounds of a run of cells over a frame dimension.
int CellEdge(int cell, int pixels, int cells) { return static_cast<int>(static_cast<long>(cell) * pixels / cells); }
}  // namespace

GraphicsMethod ChooseGraphicsMethod(const GraphicsCapabilities& caps) {
  // tmux passes no graphics protocol through by default: symbols it is.
  if (caps.version.rfind("tmux", 0) == 0 || caps.insideTmux) return GraphicsMethod::kBlocks;
  if (caps.kittyGraphics) return GraphicsMethod::kKitty;
  const bool pixelsKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  if (caps.sixel && pixelsKnown) return GraphicsMethod::kSixel;
  if (caps.version.find("iTerm2") != std::string::npos || caps.version.find("WezTerm") != std::string::npos)
    return GraphicsMethod::kIterm2;
  return GraphicsMethod::kBlocks;
}

std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight) {
  return CutAndScale(rgb, width, height, 0, 0, width, height, toWidth, toHeight);
}

std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight) {
  std::vector<uint8_t> out(static_cast<size_t>(std::max(toWidth, 0)) * std::max(toHeight, 0) * 3);
  if (toWidth <= 0 || toHeight <= 0 || x1 <= x0 || y1 <= y0) return out;
  for (int y = 0; y < toHeight; ++y) {
    const int sy = std::min(height - 1, y0 + static_cast<int>(static_cast<long>(y) * (y1 - y0) / toHeight));
    for (int x = 0; x < toWidth; ++x) {
      const int sx = std::min(width - 1, x0 + static_cast<int>(static_cast<long>(x) * (x1 - x0) / toWidth));
      std::memcpy(&out[(static_cast<size_t>(y) * toWidth + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3], 3);
    }
  }
  return out;
}

std::string Base64(const uint8_t* b, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < n; i += 3) {
    const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  if (i < n) {
    uint32_t v = static_cast<uint32_t>(b[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(b[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z) {
  const std::vector<uint8_t> packed = Deflate(pixels, static_cast<size_t>(width) * height * channels);
  const std::string data = Base64(packed.data(), packed.size());
  std::string out = Cursor(row, column);
  constexpr size_t kChunk = 4096;
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,q=2,C=1,o=z,f=" + std::to_string(channels == 4 ? 32 : 24) + ",s=" + std::to_string(width) +
             ",v=" + std::to_string(height) + ",i=" + std::to_string(id) + ",p=1,c=" + std::to_string(columns) +
             ",r=" + std::to_string(rows) + ",z=" + std::to_string(z) + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, std::min(kChunk, data.size() - std::min(at, data.size())));
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string KittyDelete(uint32_t id) {
  if (id == 0) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

std::string SixelImage(const uint8_t* rgb, int width, int height) {
  // Colour registers in order of first appearance; a frame of the emulated
  // adapter has at most 256 colours.
  std::map<uint32_t, int> registers;
  std::vector<int> index(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < index.size(); ++i) {
    const uint32_t c = static_cast<uint32_t>(rgb[i * 3]) << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    auto it = registers.find(c);
    if (it == registers.end()) {
      const int n = static_cast<int>(registers.size());
      it = registers.emplace(c, n < 256 ? n : 255).first;
    }
    index[i] = it->second;
  }
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (const auto& [c, n] : registers) {
    if (n == 255 && registers.size() > 256) continue;
    out += "#" + std::to_string(n) + ";2;" + std::to_string(((c >> 16) & 255) * 100 / 255) + ";" +
           std::to_string(((c >> 8) & 255) * 100 / 255) + ";" + std::to_string((c & 255) * 100 / 255);
  }
  const int colours = static_cast<int>(std::min<size_t>(registers.size(), 256));
  std::vector<uint8_t> bits(static_cast<size_t>(width));
  for (int band = 0; band < height; band += 6) {
    bool firstColour = true;
    for (int colour = 0; colour < colours; ++colour) {
      bool any = false;
      for (int x = 0; x < width; ++x) {
        uint8_t b = 0;
        for (int k = 0; k < 6 && band + k < height; ++k)
          if (index[static_cast<size_t>(band + k) * width + x] == colour) b |= static_cast<uint8_t>(1 << k);
        bits[static_cast<size_t>(x)] = b;
        any = any || b;
      }
      if (!any) continue;
      if (!firstColour) out += '$';
      firstColour = false;
      out += "#" + std::to_string(colour);
      // Runs of one sixel are sent once with a repeat count.
      for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        const char ch = static_cast<char>(63 + bits[static_cast<size_t>(x)]);
        if (run > 3) out += "!" + std::to_string(run) + ch;
        else out.append(static_cast<size_t>(run), ch);
        x += run;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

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

std::string ItermImage(const uint8_t* rgb, int width, int height, int columns, int rows) {
  const std::vector<uint8_t> png = PngImage(rgb, width, height);
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png.data(), png.size()) + "\x07";
}

BlockCell BlockCellOf(const uint8_t* rgb, int width, int height, int column, int row) {
  const int x0 = CellEdge(column, width, kColumns), x2 = std::max(x0 + 1, CellEdge(column + 1, width, kColumns));
  const int y0 = CellEdge(row, height, kRows), y2 = std::max(y0 + 1, CellEdge(row + 1, height, kRows));
  const int x1 = x0 + std::max(1, (x2 - x0) / 2), y1 = y0 + std::max(1, (y2 - y0) / 2);
  auto at = [&](int x, int y) -> const uint8_t* {
    return &rgb[(static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 3];
  };
  auto key = [](const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; };
  // The colours of the cell with their counts; a cell of the emulated
  // screen has few, and a short list is enough.
  std::array<std::pair<uint32_t, int>, 64> seen{};
  int kinds = 0;
  for (int y = y0; y < y2; ++y)
    for (int x = x0; x < x2; ++x) {
      const uint32_t c = key(at(x, y));
      int k = 0;
      while (k < kinds && seen[static_cast<size_t>(k)].first != c) ++k;
      if (k == kinds && kinds < 64) seen[static_cast<size_t>(kinds++)] = {c, 0};
      if (k < kinds) ++seen[static_cast<size_t>(k)].second;
    }
  auto distance = [](uint32_t a, uint32_t b) {
    long d = 0;
    for (int s = 0; s <= 16; s += 8) {
      const long e = static_cast<long>((a >> s) & 255) - static_cast<long>((b >> s) & 255);
      d += e * e;
    }
    return d;
  };
  int first = 0;
  for (int k = 1; k < kinds; ++k)
    if (seen[static_cast<size_t>(k)].second > seen[static_cast<size_t>(first)].second) first = k;
  const uint32_t a = seen[static_cast<size_t>(first)].first;
  int second = -1;
  long best = 0;
  for (int k = 0; k < kinds; ++k) {
    const long score = static_cast<long>(seen[static_cast<size_t>(k)].second) * distance(seen[static_cast<size_t>(k)].first, a);
    if (k != first && score > best) {
      best = score;
      second = k;
    }
  }
  BlockCell cell;
  auto put = [](uint8_t* out, uint32_t c) {
    out[0] = static_cast<uint8_t>(c >> 16);
    out[1] = static_cast<uint8_t>(c >> 8);
    out[2] = static_cast<uint8_t>(c);
  };
  put(cell.background, a);
  if (second < 0) {
    put(cell.foreground, a);
    return cell;
  }
  const uint32_t b = seen[static_cast<size_t>(second)].first;
  put(cell.foreground, b);
  const int xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
  for (int q = 0; q < 4; ++q) {
    const int qx = q & 1, qy = q >> 1;
    int nearB = 0, pixels = 0;
    for (int y = ys[qy]; y < ys[qy + 1]; ++y)
      for (int x = xs[qx]; x < xs[qx + 1]; ++x) {
        const uint32_t c = key(at(x, y));
        nearB += distance(c, b) < distance(c, a);
        ++pixels;
      }
    // A line of one pixel in a quarter of 4 x 8 pixels is still shown.
    if (nearB * 10 >= pixels && nearB > 0) cell.quadrants |= static_cast<uint8_t>(1 << q);
  }
  return cell;
}

std::string BlockCellBytes(const BlockCell& c) {
  static constexpr const char* kQuadrants[16] = {" ", "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
                                                 "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};
  return "\x1b[38;2;" + std::to_string(c.foreground[0]) + ";" + std::to_string(c.foreground[1]) + ";" +
         std::to_string(c.foreground[2]) + ";48;2;" + std::to_string(c.background[0]) + ";" +
         std::to_string(c.background[1]) + ";" + std::to_string(c.background[2]) + "m" + kQuadrants[c.quadrants & 15];
}

TerminalGraphics::TerminalGraphics(GraphicsMethod method, const GraphicsCapabilities& caps, Writer write)
    : method_(method), caps_(caps), write_(std::move(write)) {}

TerminalGraphics::CellRect TerminalGraphics::CrosshairCells(const GraphicsFrame& f) const {
  CellRect r;
  if (!f.crosshairDrawn || f.width <= 0 || f.height <= 0) return r;
  const int x0 = std::max(0, f.crosshairX - 8), x1 = std::min(f.width - 1, f.crosshairX + 8);
  const int y0 = std::max(0, f.crosshairY - 8), y1 = std::min(f.height - 1, f.crosshairY + 8);
  r.c0 = x0 * kColumns / f.width;
  r.c1 = x1 * kColumns / f.width;
  r.r0 = y0 * kRows / f.height;
  r.r1 = y1 * kRows / f.height;
  return r;
}

void TerminalGraphics::Present(const GraphicsFrame& f) {
  if (!pictureOnScreen_ && pause_) pause_(true);
  switch (method_) {
    case GraphicsMethod::kKitty: PresentKitty(f); break;
    case GraphicsMethod::kSixel:
    case GraphicsMethod::kIterm2: PresentRegions(f); break;
    case GraphicsMethod::kBlocks: PresentBlocks(f); break;
  }
  pictureOnScreen_ = true;
}

bool TerminalGraphics::CrosshairMoved(const GraphicsFrame& f, const CellRect& cells) const {
  return f.crosshairX != lastCrossX_ || f.crosshairY != lastCrossY_ || cells.Empty() != lastCross_.Empty();
}

void TerminalGraphics::RememberCrosshair(const GraphicsFrame& f, const CellRect& cells) {
  lastCross_ = cells;
  lastCrossX_ = f.crosshairX;
  lastCrossY_ = f.crosshairY;
}

void TerminalGraphics::PresentKitty(const GraphicsFrame& f) {
  std::string out;
  const bool whole = f.pictureChanged || !pictureOnScreen_;
  if (whole) out += KittyImage(f.picture.data(), f.width, f.height, 3, 1, 1, 1, kColumns, kRows, 0);
  const CellRect r = CrosshairCells(f);
  if (CrosshairMoved(f, r) || whole) {
    if (r.Empty()) {
      if (!lastCross_.Empty()) out += KittyDelete(2);
    } else {
      // The cross as its own small image over the cells it touches:
      // transparent but for its own pixels.
      const int px0 = CellEdge(r.c0, f.width, kColumns), px1 = CellEdge(r.c1 + 1, f.width, kColumns);
      const int py0 = CellEdge(r.r0, f.height, kRows), py1 = CellEdge(r.r1 + 1, f.height, kRows);
      const int w = px1 - px0, h = py1 - py0;
      std::vector<uint8_t> sprite(static_cast<size_t>(w) * h * 4, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int sx = px0 + x, sy = py0 + y;
          if (!InCrosshairFootprint(sx - f.crosshairX, sy - f.crosshairY)) continue;
          uint8_t* d = &sprite[(static_cast<size_t>(y) * w + x) * 4];
          std::memcpy(d, &f.shown[(static_cast<size_t>(sy) * f.width + sx) * 3], 3);
          d[3] = 255;
        }
      out += KittyImage(sprite.data(), w, h, 4, 2, r.r0 + 1, r.c0 + 1, r.c1 - r.c0 + 1, r.r1 - r.r0 + 1, 1);
    }
  }
  RememberCrosshair(f, r);
  if (!out.empty()) write_(out);
}

void TerminalGraphics::SendRegion(const GraphicsFrame& f, const CellRect& r) {
  const int px0 = CellEdge(r.c0, f.width, kColumns), px1 = CellEdge(r.c1 + 1, f.width, kColumns);
  const int py0 = CellEdge(r.r0, f.height, kRows), py1 = CellEdge(r.r1 + 1, f.height, kRows);
  const int columns = r.c1 - r.c0 + 1, rows = r.r1 - r.r0 + 1;
  std::string out = Cursor(r.r0 + 1, r.c0 + 1);
  if (method_ == GraphicsMethod::kSixel) {
    const int w = columns * caps_.cellWidth, h = rows * caps_.cellHeight;
    const auto scaled = CutAndScale(f.shown.data(), f.width, f.height, px0, py0, px1, py1, w, h);
    // The cursor stays beside the image, so that one on the last row does not scroll the screen.
    out += "\x1b[?8452h" + SixelImage(scaled.data(), w, h) + "\x1b[?8452l";
  } else {
    const auto cut = CutAndScale(f.shown.data(), f.width, f.height, px0, py0, px1, py1, px1 - px0, py1 - py0);
    out += ItermImage(cut.data(), px1 - px0, py1 - py0, columns, rows);
  }
  write_(out);
}

void TerminalGraphics::PresentRegions(const GraphicsFrame& f) {
  const CellRect r = CrosshairCells(f);
  if (f.pictureChanged || !pictureOnScreen_) {
    SendRegion(f, CellRect{0, 0, kColumns - 1, kRows - 1});
  } else if (CrosshairMoved(f, r)) {
    // Only the cells the cross left and the cells it reached.
    if (!lastCross_.Empty()) SendRegion(f, lastCross_);
    if (!r.Empty()) SendRegion(f, r);
  }
  RememberCrosshair(f, r);
}

void TerminalGraphics::PresentBlocks(const GraphicsFrame& f) {
  const bool all = cells_.size() != static_cast<size_t>(kColumns * kRows) || !pictureOnScreen_ ||
                   lastShown_.size() != f.shown.size();
  cells_.resize(static_cast<size_t>(kColumns * kRows));
  // A cell whose pixels are as before keeps its symbol: a moving crosshair
  // costs the cells it touches.
  auto unchanged = [&](int column, int row) {
    const int x0 = CellEdge(column, f.width, kColumns), x1 = std::max(x0 + 1, CellEdge(column + 1, f.width, kColumns));
    const int y0 = CellEdge(row, f.height, kRows), y1 = std::max(y0 + 1, CellEdge(row + 1, f.height, kRows));
    for (int y = y0; y < y1 && y < f.height; ++y) {
      const size_t at = (static_cast<size_t>(y) * f.width + x0) * 3;
      if (std::memcmp(&f.shown[at], &lastShown_[at], static_cast<size_t>(std::min(x1, f.width) - x0) * 3) != 0) return false;
    }
    return true;
  };
  std::string out;
  int cursorRow = -1, cursorColumn = -1;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      if (!all && unchanged(column, row)) continue;
      const BlockCell cell = BlockCellOf(f.shown.data(), f.width, f.height, column, row);
      BlockCell& was = cells_[static_cast<size_t>(row * kColumns + column)];
      if (!all && cell == was) continue;
      was = cell;
      if (row != cursorRow || column != cursorColumn) out += Cursor(row + 1, column + 1);
      out += BlockCellBytes(cell);
      cursorRow = row;
      cursorColumn = column + 1;
    }
  lastShown_ = f.shown;
  if (!out.empty()) write_(out + "\x1b[0m");
}

void TerminalGraphics::Remove() {
  if (!pictureOnScreen_) return;
  if (method_ == GraphicsMethod::kKitty) write_(KittyDelete(0));
  else write_("\x1b[0m\x1b[2J");
  Invalidate();
  if (pause_) pause_(false);
}

void TerminalGraphics::Invalidate() {
  pictureOnScreen_ = false;
  lastCross_ = CellRect{};
  lastCrossX_ = lastCrossY_ = -1;
  cells_.clear();
  lastShown_.clear();
}

}  // namespace qor
