#include "platform/terminal/SixelPictures.h"

#include <algorithm>
#include <map>

#include "platform/terminal/PictureScaling.h"

namespace qor {

int SixelRegistersFor(int answered, const std::string& version) {
  if (answered > 0) return std::min(answered, 256);
  return version.rfind("XTerm", 0) == 0 ? 16 : 256;
}

std::string SixelImage(const uint8_t* rgb, int width, int height) {
  return SixelRegion(rgb, width, 0, 0, width, height, 0, 0, 256);
}

namespace {
uint32_t Packed(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; }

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
  std::vector<uint32_t> colours;
  std::vector<long> counts;
  std::vector<int> pixel;  // row by row
};

RegionColours IndexRegionColours(const uint8_t* rgb, int width, int x0, int y0, int w, int h) {
  RegionColours region;
  std::map<uint32_t, int> index;
  region.pixel.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = Packed(&rgb[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3]);
      auto it = index.find(c);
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
  if (static_cast<int>(colours.size()) <= registers) return colours;
  std::vector<int> order(colours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return region.counts[static_cast<size_t>(a)] > region.counts[static_cast<size_t>(b)];
  });
  order.resize(static_cast<size_t>(registers));
  std::sort(order.begin(), order.end());
  std::vector<uint32_t> shown;
  shown.reserve(order.size());
  for (int k : order) shown.push_back(colours[static_cast<size_t>(k)]);
  std::vector<int> reg(colours.size());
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
// The region's pixels as entries of the quantiser's palette, dithered by
// their place in the image; only the entries in use get a register.
std::vector<uint32_t> QuantiseRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h,
                                     ColourQuantiser& quantiser, std::vector<int>& pixel) {
  const std::vector<uint32_t>& palette = quantiser.Palette();
  std::vector<int> reg(palette.size(), -1);
  std::vector<uint32_t> used;
  pixel.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto entry = static_cast<size_t>(
          quantiser.Map(Packed(&rgb[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3]), x0 + x, y0 + y));
      if (reg[entry] < 0) {
        reg[entry] = static_cast<int>(used.size());
        used.push_back(palette[entry]);
      }
      pixel[static_cast<size_t>(y) * w + x] = reg[entry];
    }
  return used;
}
}  // namespace

std::string SixelRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h, int left, int top, int registers,
                        bool declareSize, ColourQuantiser* quantiser) {
  registers = std::clamp(registers, 2, 256);
  RegionColours region;
  std::vector<uint32_t> shownColours;
  if (quantiser && quantiser->Active()) {
    shownColours = QuantiseRegion(rgb, width, x0, y0, w, h, *quantiser, region.pixel);
  } else {
    region = IndexRegionColours(rgb, width, x0, y0, w, h);
    shownColours = MapToRegisters(region, registers);
  }
  const std::vector<int>& pixel = region.pixel;

  const int canvasWidth = left + w, canvasHeight = top + h;
  std::string out = "\x1bP0;1;0q";
  if (declareSize) out += "\"1;1;" + std::to_string(canvasWidth) + ";" + std::to_string(canvasHeight);
  for (size_t n = 0; n < shownColours.size(); ++n) {
    const uint32_t c = shownColours[n];
    out += "#" + std::to_string(n) + ";2;" + std::to_string(Percent(c, 16)) + ";" + std::to_string(Percent(c, 8)) +
           ";" + std::to_string(Percent(c, 0));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(std::max(w, 0)));
  std::vector<bool> inBand(shownColours.size());
  auto runs = [&out](int count, char ch) {
    if (count > 3)
      out += "!" + std::to_string(count) + ch;
    else
      out.append(static_cast<size_t>(count), ch);
  };
  for (int band = 0; band < canvasHeight; band += 6) {
    // Rows of the band that hold pixels of the region.
    const int first = std::max(band, top), last = std::min(band + 6, canvasHeight);
    std::fill(inBand.begin(), inBand.end(), false);
    for (int y = first; y < last; ++y)
      for (int x = 0; x < w; ++x) inBand[static_cast<size_t>(pixel[static_cast<size_t>(y - top) * w + x])] = true;
    bool firstColour = true;
    for (size_t colour = 0; colour < shownColours.size(); ++colour) {
      if (!inBand[colour]) continue;
      for (int x = 0; x < w; ++x) {
        uint8_t b = 0;
        for (int y = first; y < last; ++y)
          if (pixel[static_cast<size_t>(y - top) * w + x] == static_cast<int>(colour))
            b |= static_cast<uint8_t>(1 << (y - band));
        bits[static_cast<size_t>(x)] = b;
      }
      if (!firstColour) out += '$';
      firstColour = false;
      out += "#" + std::to_string(colour);
      if (left > 0) runs(left, '?');  // transparent up to the region
      // Runs of one sixel are sent once with a repeat count.
      for (int x = 0; x < w;) {
        const uint8_t sixel = bits[static_cast<size_t>(x)];
        int next = x + 1;
        while (next < w && bits[static_cast<size_t>(next)] == sixel) ++next;
        runs(next - x, static_cast<char>(63 + sixel));
        x = next;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

void SixelPictures::Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) {
  // More colours than registers: a palette for the whole picture, which
  // every patch of it then uses too.
  if (whole) quantiser_.Choose(f.shown.data(), static_cast<size_t>(f.width) * f.height, registers_);
  crosshair_.SendChanges(f, whole, [&](const CellRect& r) { SendRegion(f, r, surface); });
}

void SixelPictures::Forget() {
  crosshair_.Forget();
  scaled_.clear();
}

void SixelPictures::SendRegion(const GraphicsFrame& f, const CellRect& r, const PictureSurface& surface) {
  // Cut from the frame as scaled for the screen, so that a patch shows the
  // very pixels a whole image would.
  const int cw = surface.cellWidth, ch = surface.cellHeight, w = kPictureColumns * cw, h = kPictureRows * ch;
  if (scaled_.size() != static_cast<size_t>(w) * h * 3) scaled_.assign(static_cast<size_t>(w) * h * 3, 0);
  ScaleRegionInto(f.shown.data(), f.width, f.height, scaled_.data(), w, h, r.c0 * cw, r.r0 * ch, (r.c1 + 1) * cw,
                  (r.r1 + 1) * ch);
  SendSixel(r, surface);
}

void SixelPictures::SendSixel(const CellRect& r, const PictureSurface& surface) {
  const int cw = surface.cellWidth, ch = surface.cellHeight, width = kPictureColumns * cw;
  const int x0 = r.c0 * cw, y0 = r.r0 * ch, w = (r.c1 - r.c0 + 1) * cw, h = (r.r1 - r.r0 + 1) * ch;
  std::string out;
  if (surface.placement.originRow + kPictureRows >= surface.placement.rows) {
    // An image that reaches the terminal's last row scrolls the screen in
    // xterm; in sixel display mode (DECSDM) it does not, but is placed at the
    // top-left corner: the region is sent there, transparent above and left
    // of it. The cursor goes there too, for terminals placing at the cursor.
    // xterm drops the rest of an image at the first new band (every six
    // rows) after one that reached into the last row: the bands from there
    // on go one image each, with nothing painted before them and no size
    // declared, so that nothing is dropped.
    const int left = surface.placement.originColumn * cw, top = surface.placement.originRow * ch + y0;
    const int lastRowTop = (surface.placement.rows - 1) * ch;
    const int splitAt = (lastRowTop / 6 + 1) * 6;  // the first row of the first band to go alone
    out = "\x1b[?80h\x1b[H";
    if (top < splitAt) {
      const int rows = std::min(h, splitAt - top);
      out += SixelRegion(scaled_.data(), width, x0, y0, w, rows, left + x0, top, registers_, true, &quantiser_);
    }
    for (int bandTop = std::max(splitAt, top / 6 * 6); bandTop < top + h; bandTop += 6) {
      const int from = std::max(bandTop, top), to = std::min(bandTop + 6, top + h);
      out += SixelRegion(scaled_.data(), width, x0, y0 + (from - top), w, to - from, left + x0, from, registers_, false,
                         &quantiser_);
    }
    out += "\x1b[?80l";
  } else {
    out = surface.Cursor(r.r0, r.c0) +
          SixelRegion(scaled_.data(), width, x0, y0, w, h, 0, 0, registers_, true, &quantiser_);
  }
  surface.write(out);
}

}  // namespace qor
