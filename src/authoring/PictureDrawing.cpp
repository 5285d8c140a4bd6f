#include "authoring/PictureDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/SourceSyntax.h"

namespace qordoc {

namespace {

constexpr Rgb kEgaColours[16] = {{0, 0, 0},          {0, 0, 0xA8},       {0, 0xA8, 0},       {0, 0xA8, 0xA8},
                                 {0xA8, 0, 0},       {0xA8, 0, 0xA8},    {0xA8, 0x54, 0},    {0xA8, 0xA8, 0xA8},
                                 {0x54, 0x54, 0x54}, {0x54, 0x54, 0xFC}, {0x54, 0xFC, 0x54}, {0x54, 0xFC, 0xFC},
                                 {0xFC, 0x54, 0x54}, {0xFC, 0x54, 0xFC}, {0xFC, 0xFC, 0x54}, {0xFC, 0xFC, 0xFC}};

void Plot(Raster& r, long x, long y, long c) {
  if (x >= 0 && y >= 0 && x < r.width && y < r.height)
    r.pixels[static_cast<size_t>(y) * r.width + x] = static_cast<uint8_t>(c);
}

// The part of the span from..to (inclusive) that lies within 0..size-1; a
// shape far larger than the picture is then walked only where it is seen.
struct Span {
  long first, last;
};
Span Clip(long from, long to, long size) { return {std::max(from, 0L), std::min(to, size - 1)}; }

}  // namespace

bool NewRaster(int width, int height, int colours, Raster& raster, std::string& why) {
  int bits = 1;
  while ((1 << bits) < colours && bits < 8) ++bits;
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
      const int k = i - 16;
      raster.palette.push_back(
          {static_cast<uint8_t>(k / 36 * 51), static_cast<uint8_t>(k / 6 % 6 * 51), static_cast<uint8_t>(k % 6 * 51)});
    } else {
      const auto g = static_cast<uint8_t>((i - 232) * 255 / 23);
      raster.palette.push_back({g, g, g});
    }
  }
  raster.pixels.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

namespace {

// One picture command's numbers and the checks on them; a failed check
// leaves its reason in why.
struct Command {
  const std::string& name;
  std::vector<long>& n;
  long colours;
  std::string& why;

  bool Fail(std::string reason) const {
    why = std::move(reason);
    return false;
  }
  bool Want(size_t count) const {
    return n.size() == count || Fail("'" + name + "' takes " + std::to_string(count) + " numbers");
  }
  bool Colour(long c) const {
    return c < colours ||
           Fail("colour " + std::to_string(c) + " is not below the colour count " + std::to_string(colours));
  }
};

// The numbers after the command's name, each from 0 to 65535.
bool CommandNumbers(const std::vector<Argument>& args, std::vector<long>& n, std::string& why) {
  for (size_t i = 1; i < args.size(); ++i) {
    unsigned long v = 0;
    if (!args[i].key.empty() || !ParseNumber(args[i].value, 0xFFFF, v)) {
      why = "'" + args[0].value + "': '" + args[i].value + "' is not a number from 0 to 65535";
      return false;
    }
    n.push_back(static_cast<long>(v));
  }
  return true;
}

// palette C R G B: sets a colour of the palette.
bool DrawPalette(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(4) || !c.Colour(n[0])) return false;
  if (n[1] > 255 || n[2] > 255 || n[3] > 255) return c.Fail("palette components run from 0 to 255");
  r.palette[n[0]] = {static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2]), static_cast<uint8_t>(n[3])};
  return true;
}

// fill C: the whole picture in one colour.
bool DrawFill(Raster& r, const Command& c) {
  if (!c.Want(1) || !c.Colour(c.n[0])) return false;
  std::fill(r.pixels.begin(), r.pixels.end(), static_cast<uint8_t>(c.n[0]));
  return true;
}

// rect X0 Y0 X1 Y1 C: a filled rectangle, corners included.
bool DrawRect(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(5) || !c.Colour(n[4])) return false;
  const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
  for (long y = ys.first; y <= ys.last; ++y)
    for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[4]);
  return true;
}

// frame X0 Y0 X1 Y1 C [WIDTH]: the rectangle's border, WIDTH pixels thick.
bool DrawFrame(Raster& r, const Command& c) {
  std::vector<long>& n = c.n;
  if (n.size() == 5) n.push_back(1);
  if (!c.Want(6) || !c.Colour(n[4])) return false;
  const long w = n[5];
  const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
  for (long y = ys.first; y <= ys.last; ++y)
    for (long x = xs.first; x <= xs.last; ++x)
      if (x - n[0] < w || n[2] - x < w || y - n[1] < w || n[3] - y < w) Plot(r, x, y, n[4]);
  return true;
}

// disc X Y RADIUS C
bool DrawDisc(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(4) || !c.Colour(n[3])) return false;
  const Span xs = Clip(n[0] - n[2], n[0] + n[2], r.width), ys = Clip(n[1] - n[2], n[1] + n[2], r.height);
  for (long y = ys.first; y <= ys.last; ++y)
    for (long x = xs.first; x <= xs.last; ++x)
      if ((x - n[0]) * (x - n[0]) + (y - n[1]) * (y - n[1]) <= n[2] * n[2]) Plot(r, x, y, n[3]);
  return true;
}

// line X0 Y0 X1 Y1 C
bool DrawLine(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(5) || !c.Colour(n[4])) return false;
  const long steps = std::max(std::labs(n[2] - n[0]), std::labs(n[3] - n[1]));
  for (long s = 0; s <= steps; ++s)
    Plot(r, n[0] + (steps ? (n[2] - n[0]) * s / steps : 0), n[1] + (steps ? (n[3] - n[1]) * s / steps : 0), n[4]);
  return true;
}

// bands X0 Y0 X1 Y1 C0 C1: colours C0..C1 in horizontal bands, top to bottom.
bool DrawBands(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(6) || !c.Colour(n[4]) || !c.Colour(n[5])) return false;
  const long height = n[3] - n[1] + 1, span = n[5] - n[4] + (n[5] >= n[4] ? 1 : -1);
  const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
  for (long y = ys.first; y <= ys.last; ++y)
    for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[4] + (height > 0 ? span * (y - n[1]) / height : 0));
  return true;
}

// checker X0 Y0 X1 Y1 SIZE C0 C1
bool DrawChecker(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(7) || !c.Colour(n[5]) || !c.Colour(n[6])) return false;
  if (n[4] == 0) return c.Fail("'checker' needs a square size above 0");
  const Span xs = Clip(n[0], n[2], r.width), ys = Clip(n[1], n[3], r.height);
  for (long y = ys.first; y <= ys.last; ++y)
    for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, ((x - n[0]) / n[4] + (y - n[1]) / n[4]) % 2 ? n[6] : n[5]);
  return true;
}

// swatches X0 Y0 COLUMNS ROWS WIDTH HEIGHT FIRST: a grid of squares in
// the colours FIRST, FIRST + 1, ... row by row.
bool DrawSwatches(Raster& r, const Command& c) {
  const std::vector<long>& n = c.n;
  if (!c.Want(7)) return false;
  if (!c.Colour(n[6] + std::max(0L, n[2] * n[3] - 1))) return false;
  for (long row = 0; row < n[3]; ++row)
    for (long col = 0; col < n[2]; ++col) {
      const long left = n[0] + col * n[4], top = n[1] + row * n[5];
      const Span xs = Clip(left, left + n[4] - 1, r.width), ys = Clip(top, top + n[5] - 1, r.height);
      for (long y = ys.first; y <= ys.last; ++y)
        for (long x = xs.first; x <= xs.last; ++x) Plot(r, x, y, n[6] + row * n[2] + col);
    }
  return true;
}

struct Drawer {
  std::string_view name;
  bool (*draw)(Raster& r, const Command& c);
};

constexpr Drawer kDrawers[] = {{"palette", DrawPalette}, {"fill", DrawFill},       {"rect", DrawRect},
                               {"frame", DrawFrame},     {"disc", DrawDisc},       {"line", DrawLine},
                               {"bands", DrawBands},     {"checker", DrawChecker}, {"swatches", DrawSwatches}};

}  // namespace

bool DrawCommand(Raster& r, std::string_view line, std::string& why) {
  std::vector<Argument> args;
  if (!SplitArguments(line, args, why)) return false;
  if (args.empty()) return true;
  const std::string cmd = args[0].value;
  std::vector<long> n;
  if (!CommandNumbers(args, n, why)) return false;
  const Command command{cmd, n, 1L << r.bitsPerPixel, why};
  for (const Drawer& d : kDrawers)
    if (d.name == cmd) return d.draw(r, command);
  why = "unknown picture command '" + cmd + "'";
  return false;
}

}  // namespace qordoc
