// Pictures on real terminals of every size: the sixel image in display
// mode where it reaches the last row and the terminal tells nothing better,
// crosshair steps on the last row that neither scroll nor lose a band in
// each terminal's way, patches that show the very pixels a
// whole image shows, the centred screen with the border colour around it,
// the notice on a terminal too small, and block symbols with the picture's
// text as characters and a crosshair that stands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/ColourQuantiser.h"
#include "platform/terminal/PictureMethodChoice.h"
#include "platform/terminal/PictureScaling.h"
#include "platform/terminal/SixelPictures.h"
#include "platform/terminal/TerminalGraphics.h"

namespace qor {
namespace {

std::vector<uint8_t> Stripes(int w, int h) {
  // One-pixel lines in four colours on black: a patch scaled on its own
  // moves them, a patch cut from the scaled frame does not.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (y % 7 == 3) p[0] = 255;
      if (x % 5 == 1) p[1] = 255;
      if ((x + y) % 11 == 0) p[2] = 170;
    }
  return rgb;
}

TEST(TerminalPicturePlacement, PatchesShowThePixelsOfTheWholeScaledFrame) {
  const int w = 640, h = 480, W = 480, H = 325;
  const std::vector<uint8_t> rgb = Stripes(w, h);
  const std::vector<uint8_t> whole = ScaleNearest(rgb.data(), w, h, W, H);
  struct Patch {
    int x0, y0, x1, y1;
  };
  for (const Patch& p : {Patch{0, 0, 18, 26}, Patch{102, 117, 138, 169}, Patch{462, 299, 480, 325}}) {
    std::vector<uint8_t> patched(whole.size(), 7);
    ScaleRegionInto(rgb.data(), w, h, patched.data(), W, H, p.x0, p.y0, p.x1, p.y1);
    int wrong = 0;
    for (int y = p.y0; y < p.y1; ++y)
      for (int x = p.x0; x < p.x1; ++x)
        wrong += std::memcmp(&patched[(static_cast<size_t>(y) * W + x) * 3],
                             &whole[(static_cast<size_t>(y) * W + x) * 3], 3) != 0;
    EXPECT_EQ(wrong, 0) << p.x0 << "," << p.y0;
    EXPECT_EQ(patched[0] == 7, p.x0 > 0 || p.y0 > 0) << "nothing outside the patch is written";
  }
}

// What a sixel image paints: its raster size and, per pixel, the register's
// colour or nothing (transparent). A small decoder of what SixelRegion sends.
struct DecodedSixel {
  int width = 0, height = 0;
  int extentWidth = 0, extent = 0;  // declared or painted, as xterm counts the image's size
  bool stopped = false;             // at a new band after one that reached below lastRowTop
  std::map<int, uint32_t> colours;
  std::vector<int64_t> pixels;  // -1: transparent
};

// With lastRowTop >= 0 the decoder stops where xterm does at a new band
// after one that reached below that row: in sixel display mode it drops the
// rest of the image, at the cursor it scrolls the screen. Without raster
// attributes the image is canvas x canvas.
DecodedSixel DecodeSixel(const std::string& s, int lastRowTop = -1, int canvas = 0) {
  DecodedSixel d;
  size_t i = s.find('q');
  if (i == std::string::npos) return d;
  ++i;
  if (canvas > 0) {
    d.width = d.height = canvas;
    d.pixels.assign(static_cast<size_t>(canvas) * canvas, -1);
  }
  int& extent = d.extent;  // the image's height so far: declared or painted
  auto number = [&]() {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
  };
  int colour = 0, x = 0, band = 0;
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    if (c == '"') {
      ++i;
      number();
      ++i;
      number();
      ++i;
      d.width = number();
      ++i;
      d.height = number();
      extent = d.height;
      d.extentWidth = d.width;
      d.pixels.assign(static_cast<size_t>(d.width) * d.height, -1);
    } else if (c == '#') {
      ++i;
      colour = number();
      if (i < s.size() && s[i] == ';') {
        ++i;
        number();
        ++i;
        const int r = number();
        ++i;
        const int g = number();
        ++i;
        const int b = number();
        d.colours[colour] = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      if (lastRowTop >= 0 && band + std::min(6, extent - band) > lastRowTop) {
        d.stopped = true;
        break;
      }
      x = 0;
      band += 6;
      ++i;
    } else {
      int repeat = 1;
      if (c == '!') {
        ++i;
        repeat = number();
      }
      const int bits = s[i++] - 63;
      for (int k = 0; k < repeat; ++k, ++x)
        for (int b = 0; b < 6; ++b)
          if ((bits & (1 << b)) && x < d.width && band + b < d.height) {
            d.pixels[static_cast<size_t>(band + b) * d.width + x] = colour;
            extent = std::max(extent, band + b + 1);
            d.extentWidth = std::max(d.extentWidth, x + 1);
          }
    }
  }
  return d;
}

TEST(TerminalPicturePlacement, ASixelRegionIsPlacedInATransparentImage) {
  const std::vector<uint8_t> rgb = Stripes(40, 30);
  const std::string s = SixelRegion(rgb.data(), 40, 10, 5, 12, 9, 22, 15, 256);
  EXPECT_EQ(s.rfind("\x1bP0;1q\"1;1;34;24", 0), 0u) << "transparent background, up to the region's far corner";
  const DecodedSixel d = DecodeSixel(s);
  ASSERT_EQ(d.width, 34);
  ASSERT_EQ(d.height, 24);
  int painted = 0, wrong = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 34; ++x) {
      const int64_t reg = d.pixels[static_cast<size_t>(y) * 34 + x];
      const bool inside = x >= 22 && y >= 15;
      if (!inside) {
        wrong += reg >= 0;
        continue;
      }
      ++painted;
      const uint8_t* p = &rgb[(static_cast<size_t>(y - 15 + 5) * 40 + (x - 22 + 10)) * 3];
      const uint32_t want = static_cast<uint32_t>((p[0] * 100 + 127) / 255) << 16 |
                            static_cast<uint32_t>((p[1] * 100 + 127) / 255) << 8 |
                            static_cast<uint32_t>((p[2] * 100 + 127) / 255);
      wrong += reg < 0 || d.colours.at(static_cast<int>(reg)) != want;
    }
  EXPECT_EQ(painted, 12 * 9);
  EXPECT_EQ(wrong, 0);
}

TEST(TerminalPicturePlacement, MoreColoursThanRegistersTakeTheNearest) {
  // 16 greys of many pixels and four rare colours each next to one of them,
  // 16 registers: the rare ones take their neighbour's register.
  std::vector<uint8_t> rgb;
  auto add = [&](int grey, int count) {
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < 3; ++k) rgb.push_back(static_cast<uint8_t>(grey));
  };
  for (int g = 0; g < 16; ++g) add(g * 17, 10);
  for (int g : {3, 7, 11, 15}) add(g == 15 ? 253 : g * 17 + 2, 1);
  const int n = static_cast<int>(rgb.size() / 3);
  const DecodedSixel d = DecodeSixel(SixelRegion(rgb.data(), n, 0, 0, n, 1, 0, 0, 16));
  EXPECT_EQ(d.colours.size(), 16u);
  for (int x = 0; x < n; ++x) {
    const int64_t reg = d.pixels[static_cast<size_t>(x)];
    ASSERT_GE(reg, 0);
    ASSERT_LT(reg, 16);
    const int want = x < 160 ? x / 10 * 17 : (3 + 4 * (x - 160)) * 17;
    EXPECT_EQ(static_cast<int>(d.colours.at(static_cast<int>(reg)) >> 16), (want * 100 + 127) / 255) << x;
  }
  EXPECT_EQ(SixelRegistersFor(0, "XTerm(379)"), 16);
  EXPECT_EQ(SixelRegistersFor(1024, "XTerm(379)"), 256);
  EXPECT_EQ(SixelRegistersFor(0, "mlterm(3.9.3)"), 256);
  EXPECT_EQ(SixelRegistersFor(64, ""), 64);
}

GraphicsFrame Frame(int w, int h, std::vector<uint8_t> rgb) {
  GraphicsFrame f;
  f.width = w;
  f.height = h;
  f.picture = std::move(rgb);
  f.shown = f.picture;
  return f;
}

// The character cells after symbol output: CUP, CUF, CR LF, ECH and EL (in
// the colours in effect), SGR 0, 39 and 24-bit colours, UTF-8 glyphs;
// autowrap off.
struct SymbolScreen {
  static constexpr int kColumns = 120, kRows = 40;
  char32_t glyph[kRows][kColumns] = {};
  int32_t fg[kRows][kColumns] = {}, bg[kRows][kColumns] = {};
  int x = 0, y = 0;
  int32_t pen[2] = {-1, -1};
  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        std::vector<int> v(1, 0);
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
          if (s[j] == ';')
            v.push_back(0);
          else
            v.back() = v.back() * 10 + (s[j] - '0');
          ++j;
        }
        const char final = s[j];
        i = j + 1;
        if (final == 'H') {
          y = (v.size() > 0 && v[0] > 0 ? v[0] : 1) - 1;
          x = (v.size() > 1 && v[1] > 0 ? v[1] : 1) - 1;
        } else if (final == 'C') {
          x = std::min(kColumns - 1, x + std::max(1, v[0]));
        } else if (final == 'X' || final == 'K') {
          const int n = final == 'K' ? kColumns - x : std::max(1, v[0]);
          for (int k = 0; k < n && x + k < kColumns; ++k) {
            glyph[y][x + k] = U' ';
            fg[y][x + k] = pen[0];
            bg[y][x + k] = pen[1];
          }
        } else if (final == 'm') {
          for (size_t k = 0; k < v.size(); ++k) {
            if (v[k] == 0) pen[0] = pen[1] = -1;
            if (v[k] == 39) pen[0] = -1;
            if ((v[k] == 38 || v[k] == 48) && k + 4 < v.size()) {
              pen[v[k] == 48] = v[k + 2] << 16 | v[k + 3] << 8 | v[k + 4];
              k += 4;
            }
          }
        }
        continue;
      }
      if (s[i] == '\r') {
        x = 0;
        ++i;
        continue;
      }
      if (s[i] == '\n') {
        ++y;
        ++i;
        continue;
      }
      char32_t cp = static_cast<unsigned char>(s[i]);
      int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
      if (extra) cp &= 0x3F >> extra;
      ++i;
      for (; extra > 0 && i < s.size(); --extra, ++i) cp = cp << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
      glyph[y][x] = cp;
      fg[y][x] = pen[0];
      bg[y][x] = pen[1];
      if (x < kColumns - 1) ++x;
    }
  }
};

// 256 colours in a 16 x 16 grid: a hue to each row, growing brightness
// along it; each tile 20 x 12 pixels of 320 x 200.
std::vector<uint8_t> HueGrid() {
  std::vector<uint8_t> rgb(320 * 200 * 3);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int row = std::min(y / 12, 15), column = x / 20;
      const double h = row / 16.0 * 6, v = (column + 1) / 16.0;
      const double f = h - static_cast<int>(h);
      const double parts[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * 320 + x) * 3 + c] =
            static_cast<uint8_t>(parts[static_cast<int>(h)][c] * v * 255 + 0.5);
    }
  return rgb;
}

// Over 16 registers, 256 colours are dithered onto a palette chosen from
// the picture: every tile of the grid averages out near its own colour
// (the reds too), and a patch shows the very pixels of the whole image.
TEST(TerminalPicturePlacement, ManyColoursOverFewRegistersAreDitheredOntoAChosenPalette) {
  const std::vector<uint8_t> grid = HueGrid();
  const std::vector<uint8_t> scaled = ScaleNearest(grid.data(), 320, 200, 640, 400);
  ColourQuantiser quantiser;
  quantiser.Choose(grid.data(), 320 * 200, 16);
  ASSERT_TRUE(quantiser.Active());
  const DecodedSixel whole = DecodeSixel(SixelRegion(scaled.data(), 640, 0, 0, 640, 400, 0, 0, 16, true, &quantiser));
  ASSERT_EQ(whole.width, 640);
  EXPECT_LE(whole.colours.size(), 16u);
  double worst = 0, total = 0;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      // The tile's middle, 32 x 16 pixels of the scaled image, averaged.
      double sum[3] = {}, want[3] = {};
      const int x0 = column * 40 + 4, y0 = row * 24 + 4;
      for (int y = y0; y < y0 + 16; ++y)
        for (int x = x0; x < x0 + 32; ++x) {
          const uint32_t c = whole.colours.at(static_cast<int>(whole.pixels[static_cast<size_t>(y) * 640 + x]));
          for (int k = 0; k < 3; ++k) {
            sum[k] += ((c >> (16 - 8 * k)) & 255) * 255.0 / 100 / 512;
            want[k] = scaled[(static_cast<size_t>(y) * 640 + x) * 3 + static_cast<size_t>(k)];
          }
        }
      double error = 0;
      for (int k = 0; k < 3; ++k) error += (sum[k] - want[k]) * (sum[k] - want[k]);
      error = std::sqrt(error / 3);
      worst = std::max(worst, error);
      total += error;
    }
  EXPECT_LT(total / 256, 24) << "the mean error per channel of a tile's average";
  EXPECT_LT(worst, 64);
  const DecodedSixel patch = DecodeSixel(SixelRegion(scaled.data(), 640, 203, 77, 61, 45, 0, 0, 16, true, &quantiser));
  int differ = 0;
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 61; ++x)
      differ += patch.colours.at(static_cast<int>(patch.pixels[static_cast<size_t>(y) * 61 + x])) !=
                whole.colours.at(static_cast<int>(whole.pixels[static_cast<size_t>(y + 77) * 640 + x + 203]));
  EXPECT_EQ(differ, 0);
}

// With no more colours than registers, no palette is made: the colours are
// sent exactly.
TEST(TerminalPicturePlacement, PicturesWithinTheRegistersKeepTheirColours) {
  const std::vector<uint8_t> stripes = Stripes(64, 48);
  ColourQuantiser quantiser;
  quantiser.Choose(stripes.data(), 64 * 48, 16);
  EXPECT_FALSE(quantiser.Active());
  EXPECT_EQ(SixelRegion(stripes.data(), 64, 0, 0, 64, 48, 0, 0, 16, true, &quantiser),
            SixelRegion(stripes.data(), 64, 0, 0, 64, 48, 0, 0, 16));
}

struct Recorder {
  std::string out;
  TerminalGraphics::Writer writer() {
    return [this](std::string_view s) { out += s; };
  }
};

// Where the screen's last row is the terminal's, xterm scrolls for an image
// that reaches it: the image then goes in display mode from the corner, with
// the cells before it transparent. On a taller terminal it goes at the cursor.
TEST(TerminalPicturePlacement, SixelImagesOnTheLastRowUseDisplayMode) {
  struct SizeCase {
    int columns, rows;
    bool displayMode;
    const char* cursor;
    int left, top;  // the screen's corner in the image, pixels
  };
  const SizeCase cases[] = {{80, 25, true, "\x1b[H", 0, 0},
                            {100, 25, true, "\x1b[H", 10 * 6, 0},
                            {80, 26, false, "\x1b[1;1H", 0, 0},
                            {100, 31, false, "\x1b[4;11H", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    Recorder r;
    TerminalCapabilities caps;
    caps.sixel = true;
    caps.cellWidth = 6;
    caps.cellHeight = 13;
    TerminalGraphics t(GraphicsMethod::kSixel, caps, r.writer());
    t.SetPlacement(PlaceScreen(c.columns, c.rows), 6, 13);
    t.Present(Frame(640, 480, Stripes(640, 480)));
    const size_t image = r.out.find("\x1bP");
    ASSERT_NE(image, std::string::npos);
    EXPECT_EQ(r.out.find("\x1b[?80h") != std::string::npos, c.displayMode);
    const std::string before = r.out.substr(0, image);
    EXPECT_EQ(before.substr(before.size() - std::strlen(c.cursor)), c.cursor);
    // Every image laid over the others, as xterm keeps them: together they
    // show the whole picture as scaled, nothing dropped, nothing beside it.
    const std::vector<uint8_t> scaled = ScaleNearest(Stripes(640, 480).data(), 640, 480, 480, 325);
    std::vector<int64_t> canvas(700 * 700, -1);
    std::vector<uint32_t> colour(700 * 700, 0);
    int images = 0;
    for (size_t at = r.out.find("\x1bP"); at != std::string::npos; at = r.out.find("\x1bP", at + 1), ++images) {
      const DecodedSixel d = DecodeSixel(r.out.substr(at), c.displayMode ? (c.rows - 1) * 13 : -1, 700);
      for (int y = 0; y < std::min(d.height, 700); ++y)
        for (int x = 0; x < std::min(d.width, 700); ++x) {
          const int64_t reg = d.pixels[static_cast<size_t>(y) * d.width + x];
          if (reg < 0) continue;
          canvas[static_cast<size_t>(y) * 700 + x] = reg;
          colour[static_cast<size_t>(y) * 700 + x] = d.colours.at(static_cast<int>(reg));
        }
    }
    EXPECT_EQ(images > 1, c.displayMode) << "in display mode the bands of the last row go alone";
    int wrong = 0, outside = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 700; ++x) {
        const bool inside = x >= c.left && x < c.left + 480 && y >= c.top && y < c.top + 325;
        const size_t at = static_cast<size_t>(y) * 700 + x;
        if (!inside) {
          outside += canvas[at] >= 0;
          continue;
        }
        const uint8_t* p = &scaled[(static_cast<size_t>(y - c.top) * 480 + (x - c.left)) * 3];
        const uint32_t want = static_cast<uint32_t>((p[0] * 100 + 127) / 255) << 16 |
                              static_cast<uint32_t>((p[1] * 100 + 127) / 255) << 8 |
                              static_cast<uint32_t>((p[2] * 100 + 127) / 255);
        wrong += canvas[at] < 0 || colour[at] != want;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside, 0);
    if (c.displayMode) {
      EXPECT_NE(r.out.find("\x1b[?80l", image), std::string::npos) << "display mode is left again";
    }
    if (c.columns > 80 || c.rows > 25) {
      EXPECT_NE(r.out.find("\x1b[0;48;2;"), std::string::npos) << "border fill";
    }
  }
}

// A crosshair step paints only the pixels that change, in one image where
// the cells it left and reached meet: laid over the whole image it gives
// the whole image of the new frame, at the cursor above the last row and
// in display mode on it.
TEST(TerminalPicturePlacement, SixelCrosshairStepsPaintWhatChanges) {
  const struct {
    int crossY, toX;
    bool displayMode;
  } cases[] = {{100, 108, false}, {100, 300, false}, {470, 478, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.crossY) + " " + std::to_string(c.toX));
    auto frame = [&](int x) {
      GraphicsFrame f = Frame(640, 480, Stripes(640, 480));
      f.crosshairDrawn = true;
      f.crosshairX = x;
      f.crosshairY = c.crossY;
      for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
          if (InCrosshairFootprint(dx, dy) && c.crossY + dy < 480)
            for (int k = 0; k < 3; ++k) f.shown[(static_cast<size_t>(c.crossY + dy) * 640 + x + dx) * 3 + k] = 255;
      return f;
    };
    auto paint = [](const std::string& s, int originX, int originY, int lastRowTop, std::vector<uint32_t>& canvas) {
      const DecodedSixel d = DecodeSixel(s, lastRowTop, 700);
      for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
          const int64_t reg = d.pixels[static_cast<size_t>(y) * d.width + x];
          if (reg >= 0 && originY + y < 400 && originX + x < 640)
            canvas[static_cast<size_t>(originY + y) * 640 + originX + x] = d.colours.at(static_cast<int>(reg));
        }
    };
    Recorder r;
    TerminalCapabilities caps;
    caps.cellWidth = 8;
    caps.cellHeight = 16;
    TerminalGraphics t(GraphicsMethod::kSixel, caps, r.writer());
    t.SetPlacement(PlaceScreen(80, 25), 8, 16);
    t.Present(frame(100));
    std::vector<uint32_t> canvas(640 * 400, 0);
    for (size_t at = r.out.find("\x1bP"); at != std::string::npos; at = r.out.find("\x1bP", at + 1))
      paint(r.out.substr(at), 0, 0, 24 * 16, canvas);
    r.out.clear();
    GraphicsFrame moved = frame(c.toX);
    moved.pictureChanged = false;
    t.Present(moved);
    // On the last row every band goes alone, each from the corner.
    EXPECT_LT(r.out.size(), c.displayMode ? 900u : 400u);
    EXPECT_EQ(r.out.find("\x1b[?80h") != std::string::npos, c.displayMode);
    for (size_t at = r.out.find("\x1bP"); at != std::string::npos; at = r.out.find("\x1bP", at + 1)) {
      // At the cursor before it, or (display mode) from the corner.
      const size_t cup = r.out.rfind("\x1b[", at - 1);
      int row = 1, column = 1;
      if (r.out.compare(cup, 3, "\x1b[H") != 0) {
        ASSERT_EQ(std::sscanf(r.out.c_str() + cup, "\x1b[%d;%dH", &row, &column), 2);
      }
      paint(r.out.substr(at), (column - 1) * 8, (row - 1) * 16, 24 * 16, canvas);
    }
    Recorder fresh;
    TerminalGraphics whole(GraphicsMethod::kSixel, caps, fresh.writer());
    whole.SetPlacement(PlaceScreen(80, 25), 8, 16);
    whole.Present(moved);
    std::vector<uint32_t> want(640 * 400, 0);
    for (size_t at = fresh.out.find("\x1bP"); at != std::string::npos; at = fresh.out.find("\x1bP", at + 1))
      paint(fresh.out.substr(at), 0, 0, 24 * 16, want);
    int differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += canvas[i] != want[i];
    EXPECT_EQ(differ, 0);
  }
}

// An 80 x 25 sixel terminal of 8 x 16 pixel cells as far as a picture
// needs it: the cursor (CUP), sixel display mode (80) and mode 8452, and
// images painted over each other. xterm keeps the cursor on an image's last
// row and scrolls at a new band after one on its last row; other terminals
// put the cursor below the image. With mode 8452 the cursor goes to the
// image's right instead, in xterm to the next row past the right margin.
struct SixelTerminal {
  bool xterm = true;
  std::vector<uint32_t> canvas = std::vector<uint32_t>(640 * 400, 0);
  int row = 0, column = 0;
  bool displayMode = false, cursorRight = false;
  bool scrolled = false;
  int images = 0;

  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 2, "\x1bP") == 0) {
        const size_t end = s.find("\x1b\\", i);
        ASSERT_NE(end, std::string::npos);
        Image(s.substr(i, end + 2 - i));
        i = end + 2;
      } else if (s.compare(i, 2, "\x1b[") == 0) {
        size_t f = i + 2;
        while (f < s.size() && (s[f] < 0x40 || s[f] > 0x7e)) ++f;
        const std::string params = s.substr(i + 2, f - i - 2);
        const char final = s[f];
        if (final == 'H') {
          int r = 1, c = 1;
          std::sscanf(params.c_str(), "%d;%d", &r, &c);
          row = r - 1;
          column = c - 1;
        } else if ((final == 'h' || final == 'l') && params == "?80") {
          displayMode = final == 'h';
        } else if ((final == 'h' || final == 'l') && params == "?8452") {
          cursorRight = final == 'h';
        }
        i = f + 1;
      } else {
        ++i;
      }
    }
  }
  void Image(const std::string& image) {
    ++images;
    const int originX = displayMode ? 0 : column * 8, originY = displayMode ? 0 : row * 16;
    const DecodedSixel d = DecodeSixel(image, xterm ? 24 * 16 - originY : -1, 700);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const int64_t reg = d.pixels[static_cast<size_t>(y) * d.width + x];
        if (reg >= 0 && originY + y < 400 && originX + x < 640)
          canvas[static_cast<size_t>(originY + y) * 640 + originX + x] = d.colours.at(static_cast<int>(reg));
      }
    if (displayMode || d.extent == 0) return;
    scrolled = scrolled || d.stopped;
    const int rows = (d.extent + 15) / 16;
    row += xterm || cursorRight ? rows - 1 : rows;
    if (cursorRight) column += (d.extentWidth + 7) / 8;
    if (column > 79) {
      column = xterm ? 0 : 79;
      if (xterm) ++row;
    }
    if (row > 24) scrolled = true;
  }
};

// A crosshair step on the terminal's last row costs a few hundred bytes at
// the cursor where the terminal's answers allow it, scrolls nothing and
// loses no band: over the picture it gives what the whole new frame gives.
TEST(TerminalPicturePlacement, SixelStepsOnTheLastRowNeitherScrollNorLoseABand) {
  const struct {
    const char* name;
    const char* version;
    int mode8452;  // the answer to DECRQM 8452, 0 when none
    bool xterm;
    bool displayMode;
    const char *before, *after;  // around the step: mode 8452 set and put back
    size_t most;                 // bytes a step may cost
  } cases[] = {
      {"xterm knowing mode 8452", "XTerm(379)", 2, true, false, "", "", 300},
      {"xterm with mode 8452 set", "XTerm(379)", 1, true, false, "\x1b[?8452l", "\x1b[?8452h", 300},
      {"xterm not answering", "XTerm(330)", 0, true, true, "", "", 500},
      {"another terminal knowing mode 8452", "foot(1.16.2)", 2, false, false, "\x1b[?8452h", "\x1b[?8452l", 300},
      {"mode 8452 set for good", "foot(1.16.2)", 3, false, false, "", "", 300},
      {"mode 8452 unknown", "", 0, true, true, "", "", 500},
  };
  // A drawing: a ground and thin lines in two colours, as maps and charts
  // have them.
  std::vector<uint8_t> drawing(640 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = &drawing[(static_cast<size_t>(y) * 640 + x) * 3];
      const uint32_t c = x % 37 == 3 ? 0xaa0000u : y % 11 == 5 ? 0xffff55u : 0x0000aau;
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  Recorder fresh;  // the frames as whole images, for what the steps are to give
  for (const auto& c : cases)
    for (const int fromX : {312, 620}) {  // in the middle and to the right margin
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(fromX));
      auto frame = [&](int x) {
        GraphicsFrame f = Frame(640, 480, drawing);
        f.crosshairDrawn = true;
        f.crosshairX = x;
        f.crosshairY = 466;  // on the screen's last two rows, the terminal's
        for (int dy = -8; dy <= 8; ++dy)
          for (int dx = -8; dx <= 8; ++dx)
            if (InCrosshairFootprint(dx, dy) && 466 + dy < 480 && x + dx < 640)
              for (int k = 0; k < 3; ++k) f.shown[(static_cast<size_t>(466 + dy) * 640 + x + dx) * 3 + k] = 255;
        return f;
      };
      TerminalCapabilities caps;
      caps.cellWidth = 8;
      caps.cellHeight = 16;
      caps.version = c.version;
      caps.sixelCursorRight = c.mode8452;
      Recorder r;
      TerminalGraphics t(GraphicsMethod::kSixel, caps, r.writer());
      t.SetPlacement(PlaceScreen(80, 25), 8, 16);
      SixelTerminal terminal;
      terminal.xterm = c.xterm;
      terminal.cursorRight = c.mode8452 == 1 || c.mode8452 == 3;
      t.Present(frame(fromX));
      terminal.Feed(r.out);
      EXPECT_FALSE(terminal.scrolled) << "the whole picture";
      r.out.clear();
      GraphicsFrame moved = frame(fromX + 8);
      moved.pictureChanged = false;
      t.Present(moved);
      const std::string step = r.out;
      terminal.images = 0;
      terminal.Feed(step);
      EXPECT_FALSE(terminal.scrolled);
      EXPECT_LE(step.size(), c.most);
      EXPECT_EQ(step.find("\x1b[?80h") != std::string::npos, c.displayMode);
      EXPECT_EQ(step.rfind(c.before, 0), 0u);
      EXPECT_EQ(step.size() - step.rfind(c.after), std::strlen(c.after));
      EXPECT_EQ(step.find("8452") != std::string::npos, *c.before != '\0');
      if (!c.xterm) {
        EXPECT_EQ(terminal.images, 1) << "the terminal places the cursor by the whole image";
      }
      SixelTerminal whole;
      whole.xterm = c.xterm;
      whole.cursorRight = terminal.cursorRight;
      fresh.out.clear();
      TerminalGraphics reference(GraphicsMethod::kSixel, caps, fresh.writer());
      reference.SetPlacement(PlaceScreen(80, 25), 8, 16);
      reference.Present(moved);
      whole.Feed(fresh.out);
      EXPECT_FALSE(whole.scrolled) << "the whole picture";
      int differ = 0, unlike = 0;
      const std::vector<uint8_t> scaled = ScaleNearest(moved.shown.data(), 640, 480, 640, 400);
      for (size_t i = 0; i < whole.canvas.size(); ++i) {
        differ += terminal.canvas[i] != whole.canvas[i];
        const uint8_t* p = &scaled[i * 3];
        unlike += whole.canvas[i] != (static_cast<uint32_t>((p[0] * 100 + 127) / 255) << 16 |
                                      static_cast<uint32_t>((p[1] * 100 + 127) / 255) << 8 |
                                      static_cast<uint32_t>((p[2] * 100 + 127) / 255));
      }
      EXPECT_EQ(differ, 0);
      EXPECT_EQ(unlike, 0) << "the whole frame shows the frame as scaled";
    }
}

// mlterm paints the pixels a sixel image leaves out in the background
// colour: there a crosshair step repaints its cells whole.
TEST(TerminalPicturePlacement, WhereSixelsAreNotTransparentStepsPaintEveryPixel) {
  const struct {
    const char* term;
    const char* version;
    bool mltermSet, transparent;
  } cases[] = {{"xterm", "XTerm(379)", false, true},
               {"mlterm", "", false, false},
               {"xterm", "", true, false},
               {"xterm-256color", "mlterm(3.9.3)", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.version);
    TerminalCapabilities caps;
    caps.version = c.version;
    caps.cellWidth = 8;
    caps.cellHeight = 16;
    PictureEnvironment env;
    env.term = c.term;
    env.mlterm = c.mltermSet;
    EXPECT_EQ(SixelTransparent(caps, env), c.transparent);
    Recorder r;
    TerminalGraphics t(GraphicsMethod::kSixel, caps, r.writer(), env);
    t.SetPlacement(PlaceScreen(80, 25), 8, 16);
    auto frame = [](int x) {
      GraphicsFrame f = Frame(640, 480, Stripes(640, 480));
      f.crosshairDrawn = true;
      f.crosshairX = x;
      f.crosshairY = 200;
      for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
          if (InCrosshairFootprint(dx, dy))
            for (int k = 0; k < 3; ++k) f.shown[(static_cast<size_t>(200 + dy) * 640 + x + dx) * 3 + k] = 255;
      return f;
    };
    t.Present(frame(200));
    r.out.clear();
    GraphicsFrame f = frame(208);
    f.pictureChanged = false;
    t.Present(f);
    ASSERT_NE(r.out.find("\x1bP"), std::string::npos);
    const DecodedSixel d = DecodeSixel(r.out.substr(r.out.find("\x1bP")), -1, 700);
    int left = 0;  // pixels of the patch's first cells left out
    for (int y = 0; y < std::min(d.height, 16); ++y)
      for (int x = 0; x < std::min(d.width, 8 * 3); ++x) left += d.pixels[static_cast<size_t>(y) * d.width + x] < 0;
    EXPECT_EQ(left == 0, !c.transparent);
  }
}

TEST(TerminalPicturePlacement, PicturesGoOnTheCentredScreen) {
  for (GraphicsMethod method : {GraphicsMethod::kKitty, GraphicsMethod::kIterm2, GraphicsMethod::kBlocks}) {
    SCOPED_TRACE(static_cast<int>(method));
    Recorder r;
    TerminalCapabilities caps;
    caps.cellWidth = 8;
    caps.cellHeight = 16;
    TerminalGraphics t(method, caps, r.writer());
    t.SetPlacement(PlaceScreen(120, 35), 8, 16);
    GraphicsFrame f = Frame(320, 200, std::vector<uint8_t>(320 * 200 * 3, 40));
    f.border[0] = 170;
    t.Present(f);
    EXPECT_EQ(r.out.rfind("\x1b[0;48;2;170;0;0m\x1b[2J", 0), 0u) << "the border colour around the screen";
    EXPECT_NE(r.out.find("\x1b[6;21H"), std::string::npos) << "the screen's corner is cell 21, 6";
    EXPECT_EQ(r.out.find("\x1b[1;1H"), std::string::npos);
  }
}

TEST(TerminalPicturePlacement, ATerminalTooSmallShowsTheNoticeInsteadOfThePicture) {
  Recorder r;
  int notices = 0;
  TerminalCapabilities caps;
  caps.cellWidth = 8;
  caps.cellHeight = 16;
  TerminalGraphics t(GraphicsMethod::kBlocks, caps, r.writer());
  t.SetSizeNotice([&] { ++notices; });
  t.SetPlacement(PlaceScreen(80, 24), 8, 16);
  GraphicsFrame f = Frame(320, 200, Stripes(320, 200));
  t.Present(f);
  f.pictureChanged = false;
  t.Present(f);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(r.out, "") << "no picture into a window it does not fit";
  t.SetPlacement(PlaceScreen(80, 25), 8, 16);
  t.Present(f);
  EXPECT_GT(r.out.size(), 2000u) << "the whole picture once it fits";
}

// 640 x 480 with text at cells of its 80 x 30 grid: each character goes to
// the character cell holding its middle; in 320 x 200 a run of characters is
// centred in the cells its 40-column grid covers.
TEST(TerminalPicturePlacement, BlockSymbolsShowThePicturesTextAsCharacters) {
  struct TextCase {
    int width, height, gridColumns, gridRows, column, row;
    const char* text;
    int column2, row2;  // where the text goes in character cells
  };
  const TextCase cases[] = {
      {640, 480, 80, 30, 35, 5, "Haupttext", 35, 4},
      {640, 480, 80, 30, 9, 13, "Tasten", 9, 11},
      {320, 200, 40, 25, 15, 23, "Zur Karte", 34, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Recorder r;
    TerminalGraphics t(GraphicsMethod::kBlocks, {}, r.writer());
    GraphicsFrame f = Frame(c.width, c.height, std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height * 3, 0));
    for (int i = 0; c.text[i]; ++i) {
      GraphicsText text;
      text.column = c.column + i;
      text.row = c.row;
      text.gridColumns = c.gridColumns;
      text.gridRows = c.gridRows;
      text.character = static_cast<uint8_t>(c.text[i]);
      text.rgb[0] = text.rgb[1] = 255;
      f.texts.push_back(text);
    }
    t.Present(f);
    SymbolScreen screen;
    screen.Feed(r.out);
    for (int i = 0; c.text[i]; ++i) {
      EXPECT_EQ(screen.glyph[c.row2][c.column2 + i], static_cast<char32_t>(c.text[i])) << i;
      EXPECT_EQ(screen.fg[c.row2][c.column2 + i], 0xFFFF00) << i;
      EXPECT_EQ(screen.bg[c.row2][c.column2 + i], 0) << i;
    }
    EXPECT_EQ(screen.glyph[c.row2][c.column2 - 1], U' ');
  }
}

TEST(TerminalPicturePlacement, BlockSymbolsSendAColourOnlyWhereItChanges) {
  Recorder r;
  TerminalGraphics t(GraphicsMethod::kBlocks, {}, r.writer());
  // Blue with one red cell: the blue is set once, the red once, the blue again once.
  std::vector<uint8_t> rgb(640 * 400 * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i + 2] = 170;
  for (int y = 16; y < 32; ++y)
    for (int x = 8; x < 16; ++x) {
      rgb[(static_cast<size_t>(y) * 640 + x) * 3] = 170;
      rgb[(static_cast<size_t>(y) * 640 + x) * 3 + 2] = 0;
    }
  t.Present(Frame(640, 400, rgb));
  size_t colours = 0;
  for (size_t at = r.out.find("8;2;"); at != std::string::npos; at = r.out.find("8;2;", at + 1)) ++colours;
  EXPECT_EQ(colours, 3u);
  EXPECT_LT(r.out.size(), 80u * 25 + 25 * 2 + 100) << "about a byte a cell";
}

// A frame redrawn in part (a hot area's frame drawn anew, the crosshair
// moved) leaves the cells a full frame of the same picture shows, symbols
// and the colours in effect alike, though the pen differs between the two.
TEST(TerminalPicturePlacement, BlockUpdatesLeaveTheCellsOfAFullFrame) {
  // Cells of two colours each: blue with a red line that moves a pixel every
  // few cells, so that symbols are drawn either way round.
  std::vector<uint8_t> rgb(640 * 400 * 3, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
      const bool line = x % 8 == (x / 24 + y / 48) % 8 || (y % 16 < 6 && x % 16 < 11);
      p[0] = line ? 170 : 0;
      p[2] = line ? 0 : 170;
    }
  auto frameWith = [&](int selected, int crossX, int crossY) {
    GraphicsFrame f = Frame(640, 400, rgb);
    // Three areas; the selected one framed all round in yellow.
    for (int area = 0; area < 3; ++area) {
      const int x0 = 100 + area * 160, y0 = 100, x1 = x0 + 90, y1 = 180;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const bool edge = x < x0 + 4 || x > x1 - 4 || y < y0 + 4 || y > y1 - 4;
          const bool half = x < (x0 + x1) / 2;
          if (!edge || (area != selected && !half)) continue;
          uint8_t* p = &f.picture[(static_cast<size_t>(y) * 640 + x) * 3];
          p[0] = p[1] = 255;
          p[2] = area == selected ? 85 : 0;
        }
    }
    f.shown = f.picture;
    f.crosshairDrawn = true;
    f.crosshairX = crossX;
    f.crosshairY = crossY;
    return f;
  };
  // What shows: a blank's foreground does not.
  auto same = [](const SymbolScreen& a, const SymbolScreen& b) {
    std::string out;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x)
        if (a.glyph[y][x] != b.glyph[y][x] || a.bg[y][x] != b.bg[y][x] ||
            (a.glyph[y][x] != U' ' && a.fg[y][x] != b.fg[y][x]))
          out += std::to_string(x) + "," + std::to_string(y) + " ";
    return out;
  };
  Recorder r;
  TerminalGraphics t(GraphicsMethod::kBlocks, {}, r.writer());
  SymbolScreen updated;
  const struct {
    int selected, crossX, crossY;
  } steps[] = {{0, 145, 140}, {1, 145, 140}, {1, 300, 150}, {2, 305, 152}, {1, 470, 90}, {0, 20, 20}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.selected) + " " + std::to_string(step.crossX));
    r.out.clear();
    GraphicsFrame f = frameWith(step.selected, step.crossX, step.crossY);
    t.Present(f);
    updated.Feed(r.out);
    Recorder fresh;
    TerminalGraphics full(GraphicsMethod::kBlocks, {}, fresh.writer());
    full.Present(f);
    SymbolScreen whole;
    whole.Feed(fresh.out);
    EXPECT_EQ(same(updated, whole), "");
  }
}

TEST(TerminalPicturePlacement, TheBlockCrosshairIsItsCellInInverse) {
  Recorder r;
  TerminalGraphics t(GraphicsMethod::kBlocks, {}, r.writer());
  GraphicsFrame f = Frame(640, 400, std::vector<uint8_t>(640 * 400 * 3, 0));
  for (size_t i = 0; i < f.picture.size(); i += 3) f.picture[i + 2] = 170;
  f.shown = f.picture;
  f.crosshairDrawn = true;
  f.crosshairX = 100;  // cell 12, 6
  f.crosshairY = 100;
  t.Present(f);
  SymbolScreen screen;
  screen.Feed(r.out);
  EXPECT_EQ(screen.bg[6][12], 0xFFFF55);
  EXPECT_EQ(screen.bg[6][11], 0x0000AA);
  EXPECT_EQ(screen.bg[6][13], 0x0000AA);
  r.out.clear();
  f.pictureChanged = false;
  f.crosshairX = 108;  // cell 13, 6
  t.Present(f);
  EXPECT_EQ(r.out, "\x1b[7;13H\x1b[48;2;0;0;170m \x1b[48;2;255;255;85m \x1b[0m") << "two cells change";
}

}  // namespace
}  // namespace qor
