// Bytes a picture costs on a terminal, each beside its peer on the very
// same pixels: the kitty payload (a PNG, f=100) beside the same pixels as a
// palette PNG written by libpng at its fastest settings, the sixel image
// (bench/terminal_bytes.sh sets img2sixel's beside it), and what one step
// of the crosshair (8 pixels to the right) costs in sixel, kitty and block
// symbols, in the middle and (sixel) on the terminal's last row. Prints one
// line per GIF:
//   name width height colours kitty-png libpng-png sixel-256 sixel-16 step-sixel step-sixel-taller step-kitty
//   step-blocks last-row-xterm last-row-mode-8452 last-row-display-mode
// The last row's steps: with xterm's answers (XTerm(379), mode 8452 known),
// another terminal's that knows mode 8452, and one that answers neither.
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/ColourQuantiser.h"
#include "platform/terminal/PngImage.h"
#include "platform/terminal/SixelPictures.h"
#include "platform/terminal/TerminalGraphics.h"

namespace {

using namespace qor;

bool ReadGif(const char* name, int& width, int& height, std::vector<uint8_t>& rgb) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(name, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    width = image.ImageDesc.Width;
    height = image.ImageDesc.Height;
    ok = map != nullptr;
    for (int i = 0; ok && i < width * height; ++i) {
      const GifColorType& c = map->Colors[image.RasterBits[i] % map->ColorCount];
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

void AppendPng(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng at its fastest: compression level 1, no filtering, a palette of
// bits a pixel. Apart, so that nothing of the caller lives across setjmp.
void WritePng(const std::vector<png_color>& palette, const std::vector<uint8_t>& entries, int width, int height,
              int bits, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out->clear();
    return;
  }
  png_set_write_fn(png, out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < height; ++y) png_write_row(png, &entries[static_cast<size_t>(y) * width]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

// The pixels as a palette PNG as few bits deep as their colours need.
size_t LibpngBytes(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<png_color> palette;
  std::vector<uint8_t> entries;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    size_t k = 0;
    while (k < palette.size() &&
           (palette[k].red != rgb[i] || palette[k].green != rgb[i + 1] || palette[k].blue != rgb[i + 2]))
      ++k;
    if (k == palette.size()) palette.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    entries.push_back(static_cast<uint8_t>(k));
  }
  const int bits = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
  std::vector<uint8_t> out;
  WritePng(palette, entries, width, height, bits, &out);
  return out.size();
}

GraphicsFrame FrameWithCross(const std::vector<uint8_t>& rgb, int width, int height, int x, int y) {
  GraphicsFrame f;
  f.width = width;
  f.height = height;
  f.picture = rgb;
  f.shown = rgb;
  f.crosshairDrawn = true;
  f.crosshairX = x;
  f.crosshairY = y;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= width || py >= height || !InCrosshairFootprint(dx, dy)) continue;
      for (int c = 0; c < 3; ++c) f.shown[(static_cast<size_t>(py) * width + px) * 3 + c] = 255;
    }
  return f;
}

// The bytes of one crosshair step, 8 pixels to the right of the middle, at
// the height y (the middle when negative).
size_t StepBytes(GraphicsMethod method, const std::vector<uint8_t>& rgb, int width, int height, int terminalRows,
                 int y = -1, const char* version = "", int cursorRightMode = 0) {
  if (y < 0) y = height / 2;
  TerminalCapabilities caps;
  caps.version = version;
  caps.sixelCursorRight = cursorRightMode;
  caps.cellWidth = 8;
  caps.cellHeight = 16;
  caps.colourRegisters = 256;
  size_t bytes = 0;
  TerminalGraphics t(method, caps, [&](std::string_view s) { bytes += s.size(); });
  t.SetPlacement(PlaceScreen(80, terminalRows), 8, 16);
  t.Present(FrameWithCross(rgb, width, height, width / 2, y));
  bytes = 0;
  GraphicsFrame moved = FrameWithCross(rgb, width, height, width / 2 + 8, y);
  moved.pictureChanged = false;
  t.Present(moved);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!ReadGif(argv[i], width, height, rgb)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::set<uint32_t> colours;
    for (size_t k = 0; k < rgb.size(); k += 3)
      colours.insert(static_cast<uint32_t>(rgb[k]) << 16 | static_cast<uint32_t>(rgb[k + 1]) << 8 | rgb[k + 2]);
    ColourQuantiser sixteen;
    sixteen.Choose(rgb.data(), rgb.size() / 3, 16);
    std::string name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    const int lastRow = height * 49 / 50;  // the middle of the screen's last row, the terminal's on 80 x 25
    std::printf("%s %d %d %zu %zu %zu %zu %zu %zu %zu %zu %zu %zu %zu %zu\n", name.c_str(), width, height,
                colours.size(), IndexedPng(rgb.data(), width, height).size(), LibpngBytes(rgb, width, height),
                SixelImage(rgb.data(), width, height).size(),
                SixelRegion(rgb.data(), width, 0, 0, width, height, 0, 0, 16, true, &sixteen).size(),
                StepBytes(GraphicsMethod::kSixel, rgb, width, height, 25),
                StepBytes(GraphicsMethod::kSixel, rgb, width, height, 30),
                StepBytes(GraphicsMethod::kKitty, rgb, width, height, 25),
                StepBytes(GraphicsMethod::kBlocks, rgb, width, height, 25),
                StepBytes(GraphicsMethod::kSixel, rgb, width, height, 25, lastRow, "XTerm(379)", 2),
                StepBytes(GraphicsMethod::kSixel, rgb, width, height, 25, lastRow, "foot(1.16.2)", 2),
                StepBytes(GraphicsMethod::kSixel, rgb, width, height, 25, lastRow));
  }
  return 0;
}
