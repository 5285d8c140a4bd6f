/*
 * Creates pictures of palette indices, one byte per pixel, and draws on them one text command at a
 * time. NewRaster comes first, because it sets the size, the palette and the colour count that
 * DrawCommand checks against. Commands take effect in the order given, later shapes covering
 * earlier ones. Both functions check everything before they change the raster, so a refusal leaves
 * it as it was and gives the reason in why.
 */
#include "PictureDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "SourceSyntax.h"

namespace qordoc {

namespace {

constexpr Rgb kEgaColours[16] = {
    {0, 0, 0},          {0, 0, 0xA8},       {0, 0xA8, 0},       {0, 0xA8, 0xA8},
    {0xA8, 0, 0},       {0xA8, 0, 0xA8},    {0xA8, 0x54, 0},    {0xA8, 0xA8, 0xA8},
    {0x54, 0x54, 0x54}, {0x54, 0x54, 0xFC}, {0x54, 0xFC, 0x54}, {0x54, 0xFC, 0xFC},
    {0xFC, 0x54, 0x54}, {0xFC, 0x54, 0xFC}, {0xFC, 0xFC, 0x54}, {0xFC, 0xFC, 0xFC}};

// Points outside the picture are dropped silently, which the line command relies on. The colour is
// not checked here; callers must have done so.
void Plot(Raster& r, long x, long y, long c) {
  if (x >= 0 && y >= 0 && x < r.width && y < r.height)
    r.pixels[static_cast<size_t>(y) * r.width + x] = static_cast<uint8_t>(c);
}

// The part of the span from..to (inclusive) that lies within 0..size-1; a
// shape far larger than the picture is then walked only where it is seen.
struct Span {
  long first, last;
};
// In a picture 320 wide, 300 to 65535 becomes 300 to 319. A span wholly outside, or with its ends
// swapped, comes out with last below first, and the loops over it do not run.
Span Clip(long from, long to, long size) { return {std::max(from, 0L), std::min(to, size - 1)}; }

}  // namespace

bool NewRaster(int width, int height, int colours, Raster& raster, std::string& why) {
  int bits = 1;
  while ((1 << bits) < colours && bits < 8) ++bits;
  // The loop finds the smallest sufficient bit count up to 8, so any other count fails here: 20
  // gives 5 bits, but 32 is not 20.
  if (colours < 2 || (1 << bits) != colours) {
    why = "the colour count must be a power of two from 2 to 256";
    return false;
  }
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    why = "width and height must lie between 1 and 4096";
    return false;
  }
  raster = Raster{};
  raster.width = width;
  raster.height = height;
  raster.bitsPerPixel = bits;
  for (int i = 0; i < colours; ++i) {
    if (colours == 2) {
      raster.palette.push_back(i == 0 ? kEgaColours[0] : kEgaColours[15]);
    } else if (i < 16) {
      raster.palette.push_back(kEgaColours[i]);
    } else if (i < 232) {
      // A 6 x 6 x 6 colour cube with red changing slowest, in steps of 51 so that level 5 reaches
      // 255. Entry 123 has k = 107, levels 2, 5 and 5, and so the colour 102, 255, 255.
      const int k = i - 16;
      raster.palette.push_back({static_cast<uint8_t>(k / 36 * 51), static_cast<uint8_t>(k / 6 % 6 * 51),
                                static_cast<uint8_t>(k % 6 * 51)});
    } else {
      // The last 24 entries are greys from 0 to 255; entry 240 gives 8 * 255 / 23 = 88.
      const auto g = static_cast<uint8_t>((i - 232) * 255 / 23);
      raster.palette.push_back({g, g, g});
    }
  }
  raster.pixels.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

bool DrawCommand(Raster& r, std::string_view line, std::string& why) {
  std::vector<Argument> args;
  if (!SplitArguments(line, args, why)) return false;
  // A line without arguments is accepted and draws nothing.
  if (args.empty()) return true;
  const std::string cmd = args[0].value;
  std::vector<long> n;
  for (size_t i = 1; i < args.size(); ++i) {
    unsigned long v = 0;
    // Named arguments are refused too. As no number can be negative, the colour check below tests
    // only the upper end.
    if (!args[i].key.empty() || !ParseNumber(args[i].value, 0xFFFF, v)) {
      why = "'" + cmd + "': '" + args[i].value + "' is not a number from 0 to 65535";
      return false;
    }
    n.push_back(static_cast<long>(v));
  }
  const long colours = 1L << r.bitsPerPixel;
  auto want = [&](size_t count) {
    if (n.size() == count) return true;
    why = "'" + cmd + "' takes " + std::to_string(count) + " numbers";
    return false;
  };
  auto colour = [&](long c) {
    if (c < colours) return true;
    why = "colour " + std::to_string(c) + " is not below the colour count " + std::to_string(colours);
    return false;
  };
  if (cmd == "palette") {
    // The count must be checked first, since the colour check already reads n[0].
    if (!want(4) || !colour(n[0])) return false;
    if (n[1] > 255 || n[2] > 255 || n[3] > 255) {
      why = "palette components run from 0 to 255";
      return false;
    }
    // Pixels hold indices, so those already drawn in this colour change with it.
    r.palette[n[0]] = {static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2]), static_cast<uint8_t>(n[3])};
  } else if (cmd == "fill") {
    if (!want(1) || !colour(n[0])) return false;
    std::fill(r.pixels.begin(), r.pixels.end(), static_cast<uint8_t>(n[0]));
  } else if (cmd == "rect") {
    // rect X0 Y0 X1 Y1 C: a filled rectangle, corners included.
    if (!want(5) || !colour(n[4])) return false;
    const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
    for (long y = ys.first; y <= ys.last; ++y)
      for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[4]);
  } else if (cmd == "frame") {
    // frame X0 Y0 X1 Y1 C [WIDTH]: the rectangle's border, WIDTH pixels thick.
    if (n.size() == 5) n.push_back(1);
    if (!want(6) || !colour(n[4])) return false;
    const long w = n[5];
    // Only the walk is clipped; the distances use the given corners, so an edge outside the
    // picture does not reappear at its rim.
    const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
    for (long y = ys.first; y <= ys.last; ++y)
      for (long x = xs.first; x <= xs.last; ++x)
        if (x - n[0] < w || n[2] - x < w || y - n[1] < w || n[3] - y < w) Plot(r, x, y, n[4]);
  } else if (cmd == "disc") {
    // disc X Y RADIUS C
    if (!want(4) || !colour(n[3])) return false;
    // Radius 0 gives one pixel. With radius 2, the offset 1,1 lies inside (2 <= 4) and 2,1 outside
    // (5 > 4).
    const Span xs = Clip(n[0] - n[2], n[0] + n[2], r.width), ys = Clip(n[1] - n[2], n[1] + n[2], r.height);
    for (long y = ys.first; y <= ys.last; ++y)
      for (long x = xs.first; x <= xs.last; ++x)
        if ((x - n[0]) * (x - n[0]) + (y - n[1]) * (y - n[1]) <= n[2] * n[2]) Plot(r, x, y, n[3]);
  } else if (cmd == "line") {
    // line X0 Y0 X1 Y1 C
    if (!want(5) || !colour(n[4])) return false;
    // One step per pixel of the longer axis leaves no gaps. Equal end points give 0 steps, hence
    // one dot and the guard against dividing by zero.
    const long steps = std::max(std::labs(n[2] - n[0]), std::labs(n[3] - n[1]));
    for (long s = 0; s <= steps; ++s)
      Plot(r, n[0] + (steps ? (n[2] - n[0]) * s / steps : 0), n[1] + (steps ? (n[3] - n[1]) * s / steps : 0), n[4]);
  } else if (cmd == "bands") {
    // bands X0 Y0 X1 Y1 C0 C1: colours C0..C1 in horizontal bands, top to bottom.
    if (!want(6) || !colour(n[4]) || !colour(n[5])) return false;
    // The span counts both end colours and is negative when they descend. For rows 0 to 99 and
    // colours 1 to 4 it is 4, and row 25 gets 1 + 4 * 25 / 100 = 2; from 4 to 1 it is -4 and row
    // 25 gets 3.
    const long height = n[3] - n[1] + 1, span = n[5] - n[4] + (n[5] >= n[4] ? 1 : -1);
    const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
    for (long y = ys.first; y <= ys.last; ++y)
      for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[4] + (height > 0 ? span * (y - n[1]) / height : 0));
  } else if (cmd == "checker") {
    // checker X0 Y0 X1 Y1 SIZE C0 C1
    if (!want(7) || !colour(n[5]) || !colour(n[6])) return false;
    if (n[4] == 0) {
      why = "'checker' needs a square size above 0";
      return false;
    }
    // Squares are counted from the given corner, and an odd sum of column and row takes C1: with
    // size 8, offset 9,3 gives 1 + 0.
    const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
    for (long y = ys.first; y <= ys.last; ++y)
      for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, ((x - n[0]) / n[4] + (y - n[1]) / n[4]) % 2 ? n[6] : n[5]);
  } else if (cmd == "swatches") {
    // swatches X0 Y0 COLUMNS ROWS WIDTH HEIGHT FIRST: a grid of squares in
    // the colours FIRST, FIRST + 1, ... row by row.
    if (!want(7)) return false;
    // Checks the highest colour the grid will use before anything is drawn: 4 columns and 4 rows
    // from colour 0 need colour 15. An empty grid still has FIRST checked.
    if (!colour(n[6] + std::max(0L, n[2] * n[3] - 1))) return false;
    for (long row = 0; row < n[3]; ++row)
      for (long col = 0; col < n[2]; ++col) {
        const long left = n[0] + col * n[4], top = n[1] + row * n[5];
        const Span xs = Clip(left, left + n[4] - 1, r.width), ys = Clip(top, top + n[5] - 1, r.height);
        for (long y = ys.first; y <= ys.last; ++y)
          for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[6] + row * n[2] + col);
      }
  } else {
    why = "unknown picture command '" + cmd + "'";
    return false;
  }
  return true;
}

}  // namespace qordoc
