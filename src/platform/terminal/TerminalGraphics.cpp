/*
 * Turns frames of an 80 x 25 cell graphics screen into terminal bytes by one of four routes: kitty
 * images, sixel images, inline PNG files, or quarter-block symbols with 24-bit colours. The free
 * functions only scale and encode, while the class places the result and passes it to the writer
 * given at construction. Present sends through the route in method_ and keeps a record of the
 * picture, cells and crosshair the terminal shows, so that a later frame sends little more than
 * what changed. That record holds only while nothing else draws there; SetPlacement, Remove and
 * Invalidate drop it, and the next frame is then sent whole.
 */
#include "platform/terminal/TerminalGraphics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>

#include "base/Cp437.h"

namespace qor {

namespace {
// The grid every picture is spread over, whatever its size in pixels. At 320 x 200 a cell covers 4
// x 8 pixels, at 640 x 480 it covers 8 pixels by 19 or 20.
constexpr int kColumns = 80, kRows = 25;
constexpr size_t kCells = size_t{kColumns} * kRows;

// The index of a cell of the screen, row by row.
size_t CellAt(int row, int column) { return static_cast<size_t>(row) * kColumns + static_cast<size_t>(column); }
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs bytes as a zlib stream, the form both PNG and the kitty protocol take. compressBound gives
// the worst-case size, compress2 puts the real one into size, and the buffer is cut to it. A
// failure yields an empty vector.
std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count) {
  uLongf size = compressBound(static_cast<uLong>(count));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes, static_cast<uLong>(count), 6) != Z_OK) return {};
  out.resize(size);
  return out;
}

// Appends the most significant byte first, as PNG wants its numbers: 320 becomes 00 00 01 40.
void Be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// Appends length, type, data and checksum. The start is noted after the length has been written
// because the checksum covers type and data but not the length. The type must have four
// characters.
void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// Row and column count from 1, as terminals number them; TerminalGraphics::Cursor converts from
// the screen's own cells, which count from 0.
std::string CursorAt(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The pixel bounds of a run of cells over a frame dimension.
int CellEdge(int cell, int pixels, int cells) { return static_cast<int>(static_cast<long>(cell) * pixels / cells); }
}  // namespace

// The order of the tests is the order of preference, and the symbols remain when nothing better is
// known to work.
GraphicsMethod ChooseGraphicsMethod(const GraphicsCapabilities& caps) {
  // tmux passes no graphics protocol through by default: symbols it is.
  if (caps.version.rfind("tmux", 0) == 0 || caps.insideTmux) return GraphicsMethod::kBlocks;
  // Kitty needs no cell size: the image is sent in its own pixels and the terminal stretches it
  // over the given number of cells.
  if (caps.kittyGraphics) return GraphicsMethod::kKitty;
  const bool pixelsKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  // A sixel image is not fitted to cells by the terminal. SendSixel must scale to exact pixels
  // itself, which is impossible without the cell size.
  if (caps.sixel && pixelsKnown) return GraphicsMethod::kSixel;
  if (caps.version.find("iTerm2") != std::string::npos || caps.version.find("WezTerm") != std::string::npos)
    return GraphicsMethod::kIterm2;
  return GraphicsMethod::kBlocks;
}

// The whole picture is the cut, so this is plain scaling with the same sampling as CutAndScale.
std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight) {
  return CutAndScale(rgb, width, height, 0, 0, width, height, toWidth, toHeight);
}

// Cuts x0..x1 by y0..y1, the ends excluded, and scales it by picking one source pixel for each
// target pixel. Cutting columns 10 to 14 to a width of 8, target column 5 reads 10 + 5 * 4 / 8 =
// 12. Ends past the picture repeat its last row or column, but x0 and y0 must not be negative. An
// empty cut gives a black image of the size asked for.
std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight) {
  std::vector<uint8_t> out(static_cast<size_t>(std::max(toWidth, 0)) * std::max(toHeight, 0) * 3);
  if (toWidth <= 0 || toHeight <= 0 || x1 <= x0 || y1 <= y0) return out;
  for (int y = 0; y < toHeight; ++y) {
    const int sy = std::min(height - 1, y0 + static_cast<int>(static_cast<long>(y) * (y1 - y0) / toHeight));
    for (int x = 0; x < toWidth; ++x) {
      const int sx = std::min(width - 1, x0 + static_cast<int>(static_cast<long>(x) * (x1 - x0) / toWidth));
      std::memcpy(&out[(static_cast<size_t>(y) * toWidth + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3],
                  3);
    }
  }
  return out;
}

// Refreshes only the rectangle x0..x1 by y0..y1 of an already allocated scaled picture. The
// rectangle is in target pixels, and each source pixel is found from the scale of the whole
// picture: from 320 to 800 wide, target column 400 reads column 160 whichever rectangle it lies
// in. Patches therefore join without a seam.
void ScaleRegionInto(const uint8_t* rgb, int width, int height, uint8_t* scaled, int toWidth, int toHeight, int x0,
                     int y0, int x1, int y1) {
  if (width <= 0 || height <= 0) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, toWidth);
  y1 = std::min(y1, toHeight);
  for (int y = y0; y < y1; ++y) {
    const int sy = std::min(height - 1, static_cast<int>(static_cast<long>(y) * height / toHeight));
    for (int x = x0; x < x1; ++x) {
      const int sx = std::min(width - 1, static_cast<int>(static_cast<long>(x) * width / toWidth));
      std::memcpy(&scaled[(static_cast<size_t>(y) * toWidth + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3],
                  3);
    }
  }
}

// A count the terminal answered with is capped at 256, the most SixelRegion uses. Without an
// answer, a version starting with "XTerm" gets 16 and anything else 256.
int SixelRegistersFor(int answered, const std::string& version) {
  if (answered > 0) return std::min(answered, 256);
  return version.rfind("XTerm", 0) == 0 ? 16 : 256;
}

std::string Base64(const uint8_t* b, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < n; i += 3) {
    // Three bytes make 24 bits, sent as four characters of 6 bits from the top down: "Man" becomes
    // "TWFu".
    const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three characters and "=", so
  // the length stays a multiple of four.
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

// Sends an image and shows it at once over columns x rows cells, starting at a terminal position
// counted from 1. Pixels have 3 channels, or 4 with alpha. A later image with the same id takes
// the place of the earlier one, which is how PresentKitty moves the crosshair without a separate
// delete.
std::string KittyImage(const uint8_t* pixels, int width, int height, int channels, uint32_t id, int row, int column,
                       int columns, int rows, int z) {
  const std::vector<uint8_t> packed = Deflate(pixels, static_cast<size_t>(width) * height * channels);
  const std::string data = Base64(packed.data(), packed.size());
  std::string out = CursorAt(row, column);
  // The protocol allows at most 4096 characters of payload in one escape sequence. 10000
  // characters go as 4096, 4096 and 1808, the first two marked m=1 for "more follows". As 4096 is
  // a multiple of four, no base64 group is split.
  constexpr size_t kChunk = 4096;
  // The test for at == 0 lets one sequence go out even when there is no data.
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      // The description belongs to the first piece only. q=2 keeps the terminal from answering,
      // since an answer would arrive among the keyboard input, and C=1 leaves the cursor where it
      // is.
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
  return SixelRegion(rgb, width, 0, 0, width, height, 0, 0, 256);
}

namespace {
uint32_t Packed(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; }

// The squared distance is enough for comparing and needs no root. Its largest value, black to
// white, is 3 * 255 * 255 = 195075.
long ColourDistance(uint32_t a, uint32_t b) {
  long d = 0;
  for (int s = 0; s <= 16; s += 8) {
    const long e = static_cast<long>((a >> s) & 255) - static_cast<long>((b >> s) & 255);
    d += e * e;
  }
  return d;
}

// A sixel colour component: percent, rounded.
int Percent(uint32_t c, int shift) { return static_cast<int>((((c >> shift) & 255) * 100 + 127) / 255); }

// The colours of a region in order of first appearance, how often each
// occurs, and each pixel's colour as an index into them.
struct RegionColours {
  // colours and counts run in parallel. The entries of pixel index them until MapToRegisters has
  // had to reduce the colours; from then on they are register numbers.
  std::vector<uint32_t> colours;
  std::vector<long> counts;
  std::vector<int> pixel;  // row by row
};

// The region must lie inside the picture: width is only the row stride, and nothing here checks
// x0, y0, w or h against the picture's size.
RegionColours IndexRegionColours(const uint8_t* rgb, int width, int x0, int y0, int w, int h) {
  RegionColours region;
  std::map<uint32_t, int> index;
  region.pixel.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = Packed(&rgb[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3]);
      auto it = index.find(c);
      // A new colour gets the next free index, so the numbering follows the first appearance and
      // the same region always gives the same bytes.
      if (it == index.end()) {
        it = index.emplace(c, static_cast<int>(region.colours.size())).first;
        region.colours.push_back(c);
        region.counts.push_back(0);
      }
      ++region.counts[static_cast<size_t>(it->second)];
      region.pixel[static_cast<size_t>(y) * w + x] = it->second;
    }
  return region;
}

// The colours given a register, and each pixel turned into its register:
// with too many colours the most frequent keep one, the rest take the nearest.
std::vector<uint32_t> MapToRegisters(RegionColours& region, int registers) {
  const std::vector<uint32_t>& colours = region.colours;
  // With enough registers the colour index already is the register number, and pixel can stay as
  // it is.
  if (static_cast<int>(colours.size()) <= registers) return colours;
  std::vector<int> order(colours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The stable sort settles equal counts by first appearance. With counts 5, 9, 2 and two
  // registers the order is 1, 0, 2; colours 1 and 0 are kept, and the sort below puts them back as
  // 0, 1.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return region.counts[static_cast<size_t>(a)] > region.counts[static_cast<size_t>(b)];
  });
  order.resize(static_cast<size_t>(registers));
  std::sort(order.begin(), order.end());
  std::vector<uint32_t> shown;
  shown.reserve(order.size());
  for (int k : order) shown.push_back(colours[static_cast<size_t>(k)]);
  std::vector<int> reg(colours.size());
  // A kept colour finds itself at distance 0. For the others a tie goes to the lower register.
  for (size_t i = 0; i < colours.size(); ++i) {
    int best = 0;
    for (size_t k = 1; k < shown.size(); ++k)
      if (ColourDistance(colours[i], shown[k]) < ColourDistance(colours[i], shown[static_cast<size_t>(best)]))
        best = static_cast<int>(k);
    reg[i] = best;
  }
  for (int& p : region.pixel) p = reg[static_cast<size_t>(p)];
  return shown;
}
}  // namespace

// Encodes the w x h pixels at (x0, y0) of the picture as a sixel image with left empty columns and
// top empty rows before them. The region goes out in the nearest of at most 'registers' colours.
// The bands of six rows are counted from the top of the canvas, not of the region.
std::string SixelRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h, int left, int top, int registers,
                        bool declareSize) {
  registers = std::clamp(registers, 2, 256);
  RegionColours region = IndexRegionColours(rgb, width, x0, y0, w, h);
  const std::vector<uint32_t> shownColours = MapToRegisters(region, registers);
  const std::vector<int>& pixel = region.pixel;

  const int canvasWidth = left + w, canvasHeight = top + h;
  // The 1 in second place makes pixels that no colour sets keep what is on the screen. The empty
  // margin and SendSixel's separate bands depend on it.
  std::string out = "\x1bP0;1;0q";
  // The declared size covers the margin too. The 1;1 before it asks for square pixels.
  if (declareSize) out += "\"1;1;" + std::to_string(canvasWidth) + ";" + std::to_string(canvasHeight);
  for (size_t n = 0; n < shownColours.size(); ++n) {
    const uint32_t c = shownColours[n];
    // Sixel colours are in percent rather than 0 to 255: a component of 170 becomes (170 * 100 +
    // 127) / 255 = 67.
    out += "#" + std::to_string(n) + ";2;" + std::to_string(Percent(c, 16)) + ";" + std::to_string(Percent(c, 8)) +
           ";" + std::to_string(Percent(c, 0));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(std::max(w, 0)));
  std::vector<bool> inBand(shownColours.size());
  // A repeat count pays from four on: "!4x" is three characters where four would be written out,
  // while a run of three costs the same either way.
  auto runs = [&out](int count, char ch) {
    if (count > 3)
      out += "!" + std::to_string(count) + ch;
    else
      out.append(static_cast<size_t>(count), ch);
  };
  // Each pass covers six rows. With top = 10 and h = 4, band 0 has first = 10 and last = 6, so
  // nothing is drawn and only the '-' moves down. Band 6 holds rows 10 and 11 in bits 4 and 5, and
  // band 12 holds rows 12 and 13 in bits 0 and 1.
  for (int band = 0; band < canvasHeight; band += 6) {
    // Rows of the band that hold pixels of the region.
    const int first = std::max(band, top), last = std::min(band + 6, canvasHeight);
    // Colours absent from the band are skipped later, which saves both the scan and the bytes of
    // an empty pass.
    std::fill(inBand.begin(), inBand.end(), false);
    for (int y = first; y < last; ++y)
      for (int x = 0; x < w; ++x) inBand[static_cast<size_t>(pixel[static_cast<size_t>(y - top) * w + x])] = true;
    bool firstColour = true;
    for (size_t colour = 0; colour < shownColours.size(); ++colour) {
      if (!inBand[colour]) continue;
      // Bit 0 is the top row of the band. Rows outside the region leave their bits at 0 and so
      // stay transparent.
      for (int x = 0; x < w; ++x) {
        uint8_t b = 0;
        for (int y = first; y < last; ++y)
          if (pixel[static_cast<size_t>(y - top) * w + x] == static_cast<int>(colour))
            b |= static_cast<uint8_t>(1 << (y - band));
        bits[static_cast<size_t>(x)] = b;
      }
      // '$' goes back to the left edge of the same band, so that the next colour is laid over the
      // ones already drawn.
      if (!firstColour) out += '$';
      firstColour = false;
      out += "#" + std::to_string(colour);
      if (left > 0) runs(left, '?');  // transparent up to the region
      // Runs of one sixel are sent once with a repeat count.
      for (int x = 0; x < w;) {
        const uint8_t sixel = bits[static_cast<size_t>(x)];
        int next = x + 1;
        while (next < w && bits[static_cast<size_t>(next)] == sixel) ++next;
        // Adding 63 makes the six bits printable: '?' is empty, '~' is all six rows, and rows 0
        // and 2 give 63 + 5 = 68, 'D'.
        runs(next - x, static_cast<char>(63 + sixel));
        x = next;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

// Builds a complete PNG file in memory with the whole picture in a single IDAT chunk.
std::vector<uint8_t> PngImage(const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  PngChunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  // A row takes width * 3 bytes and one more for the filter byte that PNG puts before it.
  raw.reserve(static_cast<size_t>(width * 3 + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgb + static_cast<size_t>(y) * width * 3, rgb + static_cast<size_t>(y + 1) * width * 3);
  }
  PngChunk(png, "IDAT", Deflate(raw.data(), raw.size()));
  PngChunk(png, "IEND", {});
  return png;
}

// Draws at the cursor, so the caller has to move it first. The size is that of the PNG before
// base64; width and height without a unit count cells, and preserveAspectRatio=0 makes the image
// fill them exactly.
std::string ItermImage(const uint8_t* rgb, int width, int height, int columns, int rows) {
  const std::vector<uint8_t> png = PngImage(rgb, width, height);
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png.data(), png.size()) + "\x07";
}

// Reduces the pixels under one cell to two colours and a mask of the quarters drawn in the
// foreground. The background is the most frequent colour; the foreground is the one that stands
// out most.
BlockCell BlockCellOf(const uint8_t* rgb, int width, int height, int column, int row) {
  // At 320 pixels column 5 covers pixels 20 to 23 and is halved at 22. The lower limit of one
  // pixel keeps a cell from being empty when the picture has fewer pixels than the grid has cells.
  const int x0 = CellEdge(column, width, kColumns), x2 = std::max(x0 + 1, CellEdge(column + 1, width, kColumns));
  const int y0 = CellEdge(row, height, kRows), y2 = std::max(y0 + 1, CellEdge(row + 1, height, kRows));
  const int x1 = x0 + std::max(1, (x2 - x0) / 2), y1 = y0 + std::max(1, (y2 - y0) / 2);
  // Clamped because that one-pixel minimum can push an edge past the picture.
  auto at = [&](int x, int y) -> const uint8_t* {
    return &rgb[(static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 3];
  };
  auto key = [](const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; };
  // The colours of the cell with their counts; a cell of the emulated
  // screen has few, and a short list is enough.
  std::array<std::pair<uint32_t, int>, 64> seen{};
  // Once the list is full, pixels of further colours are left uncounted, but they still take part
  // in choosing the quarters below.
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
    // Frequency is weighed by contrast with the background. On black, 4 white pixels score 4 *
    // 195075 = 780300, while 10 pixels of grey level 10 score 10 * 300 = 3000, so a thin bright
    // line beats a faint shade.
    const long score =
        static_cast<long>(seen[static_cast<size_t>(k)].second) * distance(seen[static_cast<size_t>(k)].first, a);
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
  // A cell of one colour gets it as both foreground and background, which makes it plain for
  // BlockCellPlain.
  if (second < 0) {
    put(cell.foreground, a);
    return cell;
  }
  const uint32_t b = seen[static_cast<size_t>(second)].first;
  put(cell.foreground, b);
  const int xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
  // Bit 0 of q picks the right half and bit 1 the lower half: 0 is upper left, 1 upper right, 2
  // lower left, 3 lower right. The symbol tables are indexed by the mask of these bits.
  for (int q = 0; q < 4; ++q) {
    const int qx = q & 1, qy = q >> 1;
    int nearB = 0, pixels = 0;
    for (int y = ys[qy]; y < ys[qy + 1]; ++y)
      for (int x = xs[qx]; x < xs[qx + 1]; ++x) {
        const uint32_t c = key(at(x, y));
        // A pixel equally near to both colours counts as background. One tenth of foreground is
        // enough to fill a quarter: one pixel in 8, or four in 36.
        nearB += distance(c, b) < distance(c, a);
        ++pixels;
      }
    // A line of one pixel in a quarter of 4 x 8 pixels is still shown.
    if (nearB * 10 >= pixels && nearB > 0) cell.quadrants |= static_cast<uint8_t>(1 << q);
  }
  return cell;
}

// Sets both colours each time, so the result does not depend on what was written before.
// AppendSymbolCell is the form that saves bytes by tracking the pen.
std::string BlockCellBytes(const BlockCell& c) {
  static constexpr const char* kQuadrants[16] = {" ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C",
                                                 "\u259E", "\u259B", "\u2597", "\u259A", "\u2590", "\u259C",
                                                 "\u2584", "\u2599", "\u259F", "\u2588"};
  return "\x1b[38;2;" + std::to_string(c.foreground[0]) + ";" + std::to_string(c.foreground[1]) + ";" +
         std::to_string(c.foreground[2]) + ";48;2;" + std::to_string(c.background[0]) + ";" +
         std::to_string(c.background[1]) + ";" + std::to_string(c.background[2]) + "m" + kQuadrants[c.quadrants & 15];
}

namespace {

// Indexed by the quarter mask, so entry 15 - q shows exactly the quarters that entry q leaves out.
// AppendSymbolCell relies on this when it swaps the colours.
constexpr const char* kQuadrantSymbols[16] = {" ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C",
                                              "\u259E", "\u259B", "\u2597", "\u259A", "\u2590", "\u259C",
                                              "\u2584", "\u2599", "\u259F", "\u2588"};

// The result is between 0 and 0xFFFFFF, which leaves negative values free to mean "no colour" in
// SetPen.
int32_t Rgb(const uint8_t* c) { return static_cast<int32_t>(c[0]) << 16 | c[1] << 8 | c[2]; }

void AppendRgb(std::string& out, int32_t c) {
  out += std::to_string((c >> 16) & 255) + ";" + std::to_string((c >> 8) & 255) + ";" + std::to_string(c & 255);
}

// Sets the colours that differ from the pen (a negative one is not needed).
void SetPen(SymbolPen& pen, int32_t foreground, int32_t background, std::string& out) {
  // The pen has to match the colours really in effect on the terminal, so it is updated together
  // with the bytes that set them. PresentBlocks starts each frame with a new pen and ends its
  // output with a reset.
  const bool fg = foreground >= 0 && foreground != pen.foreground;
  const bool bg = background >= 0 && background != pen.background;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) {
    out += "38;2;";
    AppendRgb(out, foreground);
    pen.foreground = foreground;
  }
  if (fg && bg) out += ';';
  if (bg) {
    out += "48;2;";
    AppendRgb(out, background);
    pen.background = background;
  }
  out += 'm';
}

}  // namespace

// True when the cell shows one colour: no quarter set, all set, or both colours equal. The
// character of a symbol cell is not looked at, so callers must test that first.
bool BlockCellPlain(const BlockCell& c) {
  const uint8_t q = c.quadrants & 15;
  return q == 0 || q == 15 || std::memcmp(c.foreground, c.background, 3) == 0;
}

// Appends one cell at the cursor, sending only the colours that differ from the pen. A character
// takes precedence over the quarters.
void AppendSymbolCell(const SymbolCell& cell, SymbolPen& pen, std::string& out) {
  const int32_t a = Rgb(cell.block.background), b = Rgb(cell.block.foreground);
  if (cell.character != 0) {
    SetPen(pen, b, a, out);
    AppendUtf8(out, kCp437ToUnicode[cell.character]);
    return;
  }
  uint8_t q = cell.block.quadrants & 15;
  if (q == 0 || a == b || q == 15) {
    // One colour: a blank in it. (A full block in the foreground would
    // save a colour now and then, but fonts leave seams between blocks.)
    SetPen(pen, -1, q == 15 ? b : a, out);
    out += ' ';
    return;
  }
  // Two colours: drawn as given or with the colours and quarters swapped,
  // whichever keeps more of the pen, as long as the symbol covers at most
  // half the cell (for the same reason).
  const int asGiven = (pen.foreground != b) + (pen.background != a);
  // With a pen of red on blue, a cell of blue on red needs two changes as given and none when
  // swapped.
  const int swapped = (pen.foreground != a) + (pen.background != b);
  const bool small = std::popcount(static_cast<unsigned>(q)) <= 2;
  const bool inverseSmall = std::popcount(static_cast<unsigned>(~q & 15)) <= 2;
  // One quarter is always drawn as given. Two quarters are swapped only when that saves a colour
  // change. Three quarters are swapped on a tie as well, and stay as given only when that needs
  // fewer changes.
  if (inverseSmall && (swapped < asGiven || (!small && swapped <= asGiven))) {
    SetPen(pen, a, b, out);
    q = static_cast<uint8_t>(~q & 15);
  } else {
    SetPen(pen, b, a, out);
  }
  out += kQuadrantSymbols[q];
}

TerminalGraphics::TerminalGraphics(GraphicsMethod method, const GraphicsCapabilities& caps, Writer write)
    : method_(method), caps_(caps), write_(std::move(write)) {}

// A cell size of 0 means it is not known, and the earlier one stays in use. Dropping the record at
// the end is needed because the old positions and the scaled picture no longer fit the terminal.
void TerminalGraphics::SetPlacement(const ScreenPlacement& placement, int cellWidth, int cellHeight) {
  placement_ = placement;
  if (cellWidth > 0 && cellHeight > 0) {
    caps_.cellWidth = cellWidth;
    caps_.cellHeight = cellHeight;
  }
  Invalidate();
}

// Takes a cell of the screen counted from 0 and adds the place of the centred screen: with
// originRow 5, row 0 is terminal row 6.
std::string TerminalGraphics::Cursor(int row, int column) const {
  return CursorAt(placement_.originRow + row + 1, placement_.originColumn + column + 1);
}

std::string TerminalGraphics::BorderFill(const GraphicsFrame& f) const {
  // Around the centred screen: the picture's border colour.
  if (placement_.columns <= kColumns && placement_.rows <= kRows) return {};
  // Erasing fills with the background colour in effect, so the colour is set first and reset
  // afterwards. The early empty result tells Present that nothing has been erased yet.
  std::string out = "\x1b[0;48;2;";
  AppendRgb(out, Rgb(f.border));
  return out + "m\x1b[2J\x1b[0m";
}

// The cells touched by a box of 8 pixels on each side of the crosshair, both ends included. At 320
// x 200 and (100, 50) the box spans 92..108 by 42..58, giving columns 23 to 27 and rows 5 to 7.
// Without a crosshair the rectangle is empty.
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

// Shows a frame, sending it whole when the picture changed or the terminal shows none.
// pause_(true) is called once, before the first output, and Remove calls the matching
// pause_(false).
void TerminalGraphics::Present(const GraphicsFrame& f) {
  if (!pictureOnScreen_ && pause_) pause_(true);
  if (!placement_.fits) {
    // The notice stands in for the picture until the terminal is large enough.
    if (!noticeShown_ && notice_) notice_();
    // The notice counts as a picture on the screen, so it is not repeated with each frame and
    // Remove still clears it. The way back leads through SetPlacement, which drops the record and
    // thereby makes the next frame a whole one.
    noticeShown_ = true;
    pictureOnScreen_ = true;
    lastCross_ = CellRect{};
    lastCrossX_ = lastCrossY_ = -1;
    cells_.clear();
    scaled_.clear();
    return;
  }
  const bool whole = f.pictureChanged || !pictureOnScreen_;
  if (whole && (!pictureOnScreen_ || noticeShown_)) {
    std::string clear = BorderFill(f);
    // xterm draws the glyphs of text cells over an image on them: the text goes first.
    if (clear.empty() && (method_ == GraphicsMethod::kSixel || method_ == GraphicsMethod::kIterm2))
      clear = "\x1b[0m\x1b[2J";
    if (!clear.empty()) write_(clear);
  }
  // Cleared only now, since the test above still needs it.
  noticeShown_ = false;
  switch (method_) {
    case GraphicsMethod::kKitty: PresentKitty(f); break;
    case GraphicsMethod::kSixel:
    case GraphicsMethod::kIterm2: PresentRegions(f); break;
    case GraphicsMethod::kBlocks: PresentBlocks(f); break;
  }
  // Set last: the routes read the old value to tell whether the whole picture is due.
  pictureOnScreen_ = true;
}

// Also true when the crosshair appears or vanishes without changing position.
bool TerminalGraphics::CrosshairMoved(const GraphicsFrame& f, const CellRect& cells) const {
  return f.crosshairX != lastCrossX_ || f.crosshairY != lastCrossY_ || cells.Empty() != lastCross_.Empty();
}

// To be called after the routes have compared and redrawn, since they need the old rectangle to
// restore the cells the crosshair left.
void TerminalGraphics::RememberCrosshair(const GraphicsFrame& f, const CellRect& cells) {
  lastCross_ = cells;
  lastCrossX_ = f.crosshairX;
  lastCrossY_ = f.crosshairY;
}

// The picture is image 1 at depth 0 and the crosshair image 2 at depth 1 above it. A moving
// crosshair sends only its small image, and the picture underneath needs no repair.
void TerminalGraphics::PresentKitty(const GraphicsFrame& f) {
  std::string out;
  const bool whole = f.pictureChanged || !pictureOnScreen_;
  if (whole)
    out += KittyImage(f.picture.data(), f.width, f.height, 3, 1, placement_.originRow + 1, placement_.originColumn + 1,
                      kColumns, kRows, 0);
  const CellRect r = CrosshairCells(f);
  if (CrosshairMoved(f, r) || whole) {
    if (r.Empty()) {
      if (!lastCross_.Empty()) out += KittyDelete(2);
    } else {
      // The cross as its own small image over the cells it touches:
      // transparent but for its own pixels.
      const int px0 = CellEdge(r.c0, f.width, kColumns), px1 = CellEdge(r.c1 + 1, f.width, kColumns);
      // The sprite is cut at cell edges because the terminal stretches it over whole cells. Any
      // other bounds would give it a different scale from the picture below.
      const int py0 = CellEdge(r.r0, f.height, kRows), py1 = CellEdge(r.r1 + 1, f.height, kRows);
      const int w = px1 - px0, h = py1 - py0;
      std::vector<uint8_t> sprite(static_cast<size_t>(w) * h * 4, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int sx = px0 + x, sy = py0 + y;
          // Pixels outside the footprint keep the zeros they were created with, alpha included,
          // and let the picture show through.
          if (!InCrosshairFootprint(sx - f.crosshairX, sy - f.crosshairY)) continue;
          uint8_t* d = &sprite[(static_cast<size_t>(y) * w + x) * 4];
          std::memcpy(d, &f.shown[(static_cast<size_t>(sy) * f.width + sx) * 3], 3);
          d[3] = 255;
        }
      out += KittyImage(sprite.data(), w, h, 4, 2, placement_.originRow + r.r0 + 1, placement_.originColumn + r.c0 + 1,
                        r.c1 - r.c0 + 1, r.r1 - r.r0 + 1, 1);
    }
  }
  RememberCrosshair(f, r);
  if (!out.empty()) write_(out);
}

// Sends the cells of r, both ends included, from scaled_. SendRegion must have brought that part
// of scaled_ up to date first.
void TerminalGraphics::SendSixel(const CellRect& r) {
  const int cw = caps_.cellWidth, ch = caps_.cellHeight, width = kColumns * cw;
  const int x0 = r.c0 * cw, y0 = r.r0 * ch, w = (r.c1 - r.c0 + 1) * cw, h = (r.r1 - r.r0 + 1) * ch;
  std::string out;
  if (placement_.originRow + kRows >= placement_.rows) {
    // An image that reaches the terminal's last row scrolls the screen in
    // xterm; in sixel display mode (DECSDM) it does not, but is placed at the
    // top-left corner: the region is sent there, transparent above and left
    // of it. The cursor goes there too, for terminals placing at the cursor.
    // xterm drops the rest of an image at the first new band (every six
    // rows) after one that reached into the last row: the bands from there
    // on go one image each, with nothing painted before them and no size
    // declared, so that nothing is dropped.
    const int left = placement_.originColumn * cw, top = placement_.originRow * ch + y0;
    const int lastRowTop = (placement_.rows - 1) * ch;
    // With 25 terminal rows of 16 pixels the last row starts at 384 and the split falls at 390. A
    // whole screen then goes as one image for rows 0 to 389, then 390 to 395 and 396 to 399
    // separately.
    const int splitAt = (lastRowTop / 6 + 1) * 6;  // the first row of the first band to go alone
    out = "\x1b[?80h\x1b[H";
    if (top < splitAt) {
      const int rows = std::min(h, splitAt - top);
      out += SixelRegion(scaled_.data(), width, x0, y0, w, rows, left + x0, top, caps_.sixelRegisters);
    }
    for (int bandTop = std::max(splitAt, top / 6 * 6); bandTop < top + h; bandTop += 6) {
      // The band is clipped to the region, but its position on the canvas stays a multiple of six.
      // The source row moves by from - top to match.
      const int from = std::max(bandTop, top), to = std::min(bandTop + 6, top + h);
      out += SixelRegion(scaled_.data(), width, x0, y0 + (from - top), w, to - from, left + x0, from,
                         caps_.sixelRegisters, false);
    }
    // Switched off again so that regions sent by the other branch are placed at the cursor.
    out += "\x1b[?80l";
  } else {
    // Away from the last row the cursor places the image, and no margin is needed.
    out = Cursor(r.r0, r.c0) + SixelRegion(scaled_.data(), width, x0, y0, w, h, 0, 0, caps_.sixelRegisters);
  }
  write_(out);
}

void TerminalGraphics::SendRegion(const GraphicsFrame& f, const CellRect& r) {
  const int px0 = CellEdge(r.c0, f.width, kColumns), px1 = CellEdge(r.c1 + 1, f.width, kColumns);
  const int py0 = CellEdge(r.r0, f.height, kRows), py1 = CellEdge(r.r1 + 1, f.height, kRows);
  const int columns = r.c1 - r.c0 + 1, rows = r.r1 - r.r0 + 1;
  if (method_ == GraphicsMethod::kSixel) {
    // Cut from the frame as scaled for the screen, so that a patch shows the
    // very pixels a whole image would.
    const int cw = caps_.cellWidth, ch = caps_.cellHeight, w = kColumns * cw, h = kRows * ch;
    // A new or cleared buffer starts out black. That is harmless because every call refreshes the
    // cells it is about to send.
    if (scaled_.size() != static_cast<size_t>(w) * h * 3) scaled_.assign(static_cast<size_t>(w) * h * 3, 0);
    ScaleRegionInto(f.shown.data(), f.width, f.height, scaled_.data(), w, h, r.c0 * cw, r.r0 * ch, (r.c1 + 1) * cw,
                    (r.r1 + 1) * ch);
    SendSixel(r);
    return;
  }
  // The cut keeps the frame's own resolution, with target and source of equal size, and the
  // terminal stretches it over the cells.
  const auto cut = CutAndScale(f.shown.data(), f.width, f.height, px0, py0, px1, py1, px1 - px0, py1 - py0);
  write_(Cursor(r.r0, r.c0) + ItermImage(cut.data(), px1 - px0, py1 - py0, columns, rows));
}

// An image here has no layers, so moving the crosshair means sending the picture again where it
// was and where it is. Both patches come from f.shown, so where they overlap they agree.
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

void TerminalGraphics::PlaceTexts(const GraphicsFrame& f) {
  // The character 0 marks a cell without text, which then shows the picture.
  textCells_.assign(kCells, 0);
  textColours_.assign(kCells * 3, 0);
  // Runs of characters on one row of the mode's grid (a caption), each
  // centred in the character cells it covers: in 640 x 480 a grid row is
  // not a cell row, in 320 x 200 a grid column is two cells.
  std::vector<GraphicsText> texts = f.texts;
  // Sorting by row and column puts the characters of a caption next to each other, as the search
  // for runs needs.
  std::sort(texts.begin(), texts.end(), [](const GraphicsText& a, const GraphicsText& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  for (size_t i = 0; i < texts.size();) {
    size_t j = i + 1;
    while (j < texts.size() && texts[j].row == texts[i].row && texts[j].column == texts[j - 1].column + 1) ++j;
    const GraphicsText& t = texts[i];
    const int length = static_cast<int>(j - i);
    // The cell row is found from the middle of the grid row. Row 10 of 30 at 480 pixels has its
    // middle at 21 * 480 / 60 = 168, which lies in cell row 168 * 25 / 480 = 8.
    const int middleY = (2 * t.row + 1) * f.height / (2 * t.gridRows);
    const int row = std::clamp(middleY * kRows / f.height, 0, kRows - 1);
    const int from = t.column * kColumns / t.gridColumns;
    const int to = (t.column + length) * kColumns / t.gridColumns;
    // Five characters from column 10 of a 40-column grid cover cells 20 to 30 and start at 20 +
    // (10 - 5) / 2 = 22, so they stand side by side instead of two cells apart.
    const int start = std::clamp(from + (to - from - length) / 2, 0, kColumns - 1);
    for (int k = 0; k < length && start + k < kColumns; ++k) {
      const size_t cell = CellAt(row, start + k);
      textCells_[cell] = texts[i + static_cast<size_t>(k)].character;
      std::memcpy(&textColours_[cell * 3], texts[i + static_cast<size_t>(k)].rgb, 3);
    }
    i = j;
  }
}

// Needs the text cells as PlaceTexts last filled them. The block colours are worked out first,
// then a character replaces the quarters, and the crosshair inverts whatever resulted.
SymbolCell TerminalGraphics::SymbolAt(const GraphicsFrame& f, int column, int row) const {
  SymbolCell cell;
  const size_t at = CellAt(row, column);
  cell.block = BlockCellOf(f.picture.data(), f.width, f.height, column, row);
  if (at < textCells_.size() && textCells_[at] != 0) {
    // The character on the colour around it, the most frequent other one.
    cell.character = textCells_[at];
    const uint8_t* ink = &textColours_[at * 3];
    std::memcpy(cell.block.foreground, ink, 3);
    if (std::memcmp(cell.block.background, ink, 3) == 0) {
      const int x0 = CellEdge(column, f.width, kColumns),
                x1 = std::max(x0 + 1, CellEdge(column + 1, f.width, kColumns));
      const int y0 = CellEdge(row, f.height, kRows), y1 = std::max(y0 + 1, CellEdge(row + 1, f.height, kRows));
      std::map<int32_t, int> counts;
      for (int y = y0; y < y1 && y < f.height; ++y)
        for (int x = x0; x < x1 && x < f.width; ++x) {
          const int32_t c = Rgb(&f.picture[(static_cast<size_t>(y) * f.width + x) * 3]);
          if (c != Rgb(ink)) ++counts[c];
        }
      // The map runs in ascending colour order, so the lowest colour wins a tie. A cell filled
      // with the ink alone counts nothing and gets black.
      int32_t best = 0;
      int most = -1;
      for (const auto& [c, n] : counts)
        if (n > most) {
          most = n;
          best = c;
        }
      cell.block.background[0] = static_cast<uint8_t>(best >> 16);
      cell.block.background[1] = static_cast<uint8_t>(best >> 8);
      cell.block.background[2] = static_cast<uint8_t>(best);
    }
    cell.block.quadrants = 0;
  }
  if (f.crosshairDrawn && f.width > 0 && f.height > 0 && column == f.crosshairX * kColumns / f.width &&
      row == f.crosshairY * kRows / f.height) {
    // The crosshair's cell in inverse, plainly visible whatever lies there.
    for (int i = 0; i < 3; ++i) {
      cell.block.foreground[i] = static_cast<uint8_t>(255 - cell.block.foreground[i]);
      cell.block.background[i] = static_cast<uint8_t>(255 - cell.block.background[i]);
    }
  }
  return cell;
}

namespace {
// How many cells from (row, column) on are to be sent and show the same
// symbol as it: a run erased in one go.
int PlainRun(const std::vector<SymbolCell>& cells, const std::array<bool, kColumns>& send, int row, int column) {
  // The caller must have updated the whole row of cells and send beforehand. The result is at
  // least 1, the cell itself.
  const SymbolCell& cell = cells[CellAt(row, column)];
  int next = column + 1;
  while (next < kColumns && send[static_cast<size_t>(next)] && cells[CellAt(row, next)] == cell) ++next;
  return next - column;
}
}  // namespace

// A cell whose picture is as before and that neither had nor has the
// crosshair keeps its symbol: a moving crosshair costs its cells.
bool TerminalGraphics::CellAsBefore(const GraphicsFrame& f, int column, int row) const {
  const bool sized = f.width > 0 && f.height > 0;
  // Uses the same formula as SymbolAt for the crosshair's cell. If the two differed, an inverted
  // cell could be left behind.
  const bool crossHere = sized && f.crosshairDrawn && column == f.crosshairX * kColumns / f.width &&
                         row == f.crosshairY * kRows / f.height;
  // A last position of -1 means that none is recorded.
  const bool crossWasHere =
      sized && lastCrossX_ >= 0 && column == lastCrossX_ * kColumns / f.width && row == lastCrossY_ * kRows / f.height;
  if (crossHere || crossWasHere) return false;
  if (!f.pictureChanged) return true;
  const int x0 = CellEdge(column, f.width, kColumns), x1 = std::max(x0 + 1, CellEdge(column + 1, f.width, kColumns));
  const int y0 = CellEdge(row, f.height, kRows), y1 = std::max(y0 + 1, CellEdge(row + 1, f.height, kRows));
  for (int y = y0; y < y1 && y < f.height; ++y) {
    // Reading lastPicture_ at the same offset needs both pictures to have the same size.
    // PresentBlocks ensures it by not asking when the sizes differ.
    const size_t at = (static_cast<size_t>(y) * f.width + x0) * 3;
    if (std::memcmp(&f.picture[at], &lastPicture_[at], static_cast<size_t>(std::min(x1, f.width) - x0) * 3) != 0)
      return false;
  }
  return true;
}

void TerminalGraphics::PresentBlocks(const GraphicsFrame& f) {
  // Everything is redrawn when there is no complete record to compare with, or when the picture's
  // size has changed.
  const bool all = cells_.size() != kCells || !pictureOnScreen_ || lastPicture_.size() != f.picture.size();
  if (all || f.pictureChanged) PlaceTexts(f);
  cells_.resize(kCells);
  const CellRect cross = CrosshairCells(f);
  std::string out;
  SymbolPen pen;
  // -1 means the cursor's place is unknown, so the first cell sent gets a full cursor move.
  int cursorRow = -1, cursorColumn = -1;
  // The screen's right edge is the terminal's: erasing to the end of the
  // line paints no margin.
  const bool rightEdge = placement_.originColumn + kColumns >= placement_.columns;
  std::array<bool, kColumns> send{};
  for (int row = 0; row < kRows; ++row) {
    // The whole row is decided before any of it is written, because PlainRun looks ahead in both
    // send and cells_.
    for (int column = 0; column < kColumns; ++column) {
      send[static_cast<size_t>(column)] = false;
      if (!all && CellAsBefore(f, column, row)) continue;
      const SymbolCell cell = SymbolAt(f, column, row);
      SymbolCell& was = cells_[CellAt(row, column)];
      // Recomputed cells often come out the same, for instance where only a few pixels changed,
      // and then cost no bytes.
      if (!all && cell == was) continue;
      was = cell;
      send[static_cast<size_t>(column)] = true;
    }
    for (int column = 0; column < kColumns; ++column) {
      if (!send[static_cast<size_t>(column)]) continue;
      const SymbolCell& cell = cells_[CellAt(row, column)];
      // Two bytes in place of a cursor sequence. It works only when the screen starts in the
      // terminal's first column, since a carriage return goes there.
      if (cursorRow >= 0 && row == cursorRow + 1 && column == 0 && placement_.originColumn == 0)
        out += "\r\n";
      else if (row != cursorRow || column != cursorColumn)
        out += Cursor(row, column);
      cursorRow = row;
      // A run of one plain colour is erased in it (the terminal erases in the
      // background in effect) rather than written blank by blank.
      const int run = cell.character == 0 && BlockCellPlain(cell.block) ? PlainRun(cells_, send, row, column) : 1;
      // Shorter runs are written out, as an erase sequence would save little. A run of 20 from
      // column 10 is one blank, an erase of 19 cells, and a move of 19 to column 30 if that cell
      // follows.
      if (run >= 8) {
        AppendSymbolCell(cell, pen, out);  // sets the colour, draws the first
        const int rest = run - 1;
        if (column + run == kColumns && rightEdge) {
          out += "\x1b[K";
          // Erasing does not move the cursor, which still stands just after the one blank that was
          // written.
          cursorColumn = column + 1;
        } else {
          out += "\x1b[" + std::to_string(rest) + "X";
          cursorColumn = column + 1;
          // Right after it the next cell to send, if on this row.
          if (const int next = column + run; next < kColumns && send[static_cast<size_t>(next)]) {
            out += "\x1b[" + std::to_string(rest) + "C";
            cursorColumn = column + run;
          }
        }
        // One less than the run, because the loop adds the last step.
        column += run - 1;
        continue;
      }
      AppendSymbolCell(cell, pen, out);
      // After the last column this is 80, which matches no column. The next cell therefore gets an
      // explicit move and does not depend on how the terminal wraps.
      cursorColumn = column + 1;
    }
  }
  RememberCrosshair(f, cross);
  if (f.pictureChanged || all) lastPicture_ = f.picture;
  // The reset leaves no colour behind for later output and agrees with the new pen of the next
  // frame.
  if (!out.empty()) write_(out + "\x1b[0m");
}

// Does nothing without a picture or notice, so pause_(false) follows only an earlier Present.
void TerminalGraphics::Remove() {
  if (!pictureOnScreen_) return;
  if (method_ == GraphicsMethod::kKitty)
    write_(KittyDelete(0));
  else
    write_("\x1b[0m\x1b[2J");
  Invalidate();
  if (pause_) pause_(false);
}

// Forgets what the terminal shows without writing anything. The empty cells_ and lastPicture_ make
// PresentBlocks redraw everything, and the text cells may stay because that redraw places them
// anew.
void TerminalGraphics::Invalidate() {
  pictureOnScreen_ = false;
  noticeShown_ = false;
  lastCross_ = CellRect{};
  lastCrossX_ = lastCrossY_ = -1;
  cells_.clear();
  lastPicture_.clear();
  scaled_.clear();
}

}  // namespace qor
