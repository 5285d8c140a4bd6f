#include "platform/terminal/SixelPictures.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/terminal/PictureScaling.h"

namespace qor {

int SixelRegistersFor(int answered, const std::string& version) {
  if (answered > 0) return std::min(answered, 256);
  return version.rfind("XTerm", 0) == 0 ? 16 : 256;
}

SixelLastRow SixelLastRowFor(int cursorRightMode, const std::string& version) {
  SixelLastRow r;
  if (version.rfind("XTerm", 0) == 0) {
    // An xterm that knows the mode: the cursor stays on the image's last
    // row; the mode set would scroll at the right margin.
    if (cursorRightMode == 2 || cursorRightMode == 4) {
      r.way = SixelLastRow::Way::kBandsAtCursor;
    } else if (cursorRightMode == 1) {
      r.way = SixelLastRow::Way::kBandsAtCursor;
      r.before = "\x1b[?8452l";
      r.after = "\x1b[?8452h";
    }
    return r;
  }
  if (cursorRightMode == 1 || cursorRightMode == 3) {
    r.way = SixelLastRow::Way::kCursorRight;
  } else if (cursorRightMode == 2) {
    r.way = SixelLastRow::Way::kCursorRight;
    r.before = "\x1b[?8452h";
    r.after = "\x1b[?8452l";
  }
  return r;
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

namespace {
// Pixels as the terminal already shows them are left out (-1), and the
// colours that remain are numbered afresh.
void LeaveOutUnchanged(const uint8_t* rgb, const uint8_t* shown, int width, int x0, int y0, int w, int h,
                       std::vector<int>& pixel, std::vector<uint32_t>& colours) {
  std::vector<int> renumbered(colours.size(), -1);
  std::vector<uint32_t> kept;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = (static_cast<size_t>(y0 + y) * width + x0 + x) * 3;
      int& p = pixel[static_cast<size_t>(y) * w + x];
      if (std::memcmp(rgb + at, shown + at, 3) == 0) {
        p = -1;
        continue;
      }
      int& n = renumbered[static_cast<size_t>(p)];
      if (n < 0) {
        n = static_cast<int>(kept.size());
        kept.push_back(colours[static_cast<size_t>(p)]);
      }
      p = n;
    }
  colours = std::move(kept);
}

// Appends count times ch, as a repeat where that is shorter.
void AppendRun(std::string& out, int count, char ch) {
  if (count > 3)
    out += "!" + std::to_string(count) + ch;
  else
    out.append(static_cast<size_t>(count), ch);
}

// One band of six pixel rows at a time: each colour's sixels in it, cut
// into the stretches between empty columns, laid into as few passes as
// fit from the left, so that a colour is selected once per stretch and a
// carriage return ($) comes only where stretches overlap.
class SixelBands {
 public:
  SixelBands(const std::vector<int>& pixel, int w, int left, int top, size_t colours)
      : pixel_(pixel), w_(w), left_(left), top_(top), slot_(colours, -1) {}
  // Then a new band (-) unless it is the image's last: xterm scrolls at one
  // after a band on the terminal's last row.
  void Append(int band, int last, bool more, std::string& out) {
    Take(band, last);
    Cut();
    Send(out);
    if (more) out += '-';
  }

 private:
  // A stretch of one colour's sixels.
  struct Segment {
    int start, end;  // columns of the image, [start, end)
    size_t slot;     // its colour's row of sixels
  };

  void Take(int band, int last) {
    for (const int colour : slotColour_) slot_[static_cast<size_t>(colour)] = -1;
    slotColour_.clear();
    bits_.clear();
    for (int y = std::max(band, top_); y < last; ++y)
      for (int x = 0; x < w_; ++x) {
        const int colour = pixel_[static_cast<size_t>(y - top_) * w_ + x];
        if (colour < 0) continue;
        int& k = slot_[static_cast<size_t>(colour)];
        if (k < 0) {
          k = static_cast<int>(slotColour_.size());
          slotColour_.push_back(colour);
          bits_.resize(bits_.size() + static_cast<size_t>(w_), 0);
        }
        bits_[static_cast<size_t>(k) * w_ + x] |= static_cast<uint8_t>(1 << (y - band));
      }
  }
  void Cut() {
    segments_.clear();
    byStart_.clear();
    for (size_t k = 0; k < slotColour_.size(); ++k) {
      const uint8_t* row = &bits_[k * static_cast<size_t>(w_)];
      for (int x = 0; x < w_;) {
        if (row[x] == 0) {
          ++x;
          continue;
        }
        int end = x + 1;
        while (end < w_ && row[end] != 0) ++end;
        byStart_.emplace(x + left_, segments_.size());
        segments_.push_back({x + left_, end + left_, k});
        x = end;
      }
    }
  }
  void Send(std::string& out) {
    while (!byStart_.empty()) {
      int at = 0;
      for (auto it = byStart_.begin(); it != byStart_.end(); it = byStart_.lower_bound(at)) {
        const Segment seg = segments_[it->second];
        byStart_.erase(it);
        if (const int colour = slotColour_[seg.slot]; colour != current_) {
          out += "#" + std::to_string(colour);
          current_ = colour;
        }
        if (seg.start > at) AppendRun(out, seg.start - at, '?');
        // Runs of one sixel are sent once with a repeat count.
        const uint8_t* row = &bits_[seg.slot * static_cast<size_t>(w_)];
        for (int x = seg.start - left_; x < seg.end - left_;) {
          int next = x + 1;
          while (next < seg.end - left_ && row[next] == row[x]) ++next;
          AppendRun(out, next - x, static_cast<char>(63 + row[x]));
          x = next;
        }
        at = seg.end;
      }
      if (!byStart_.empty()) out += '$';
    }
  }

  const std::vector<int>& pixel_;
  int w_, left_, top_;
  std::vector<int> slot_;        // each colour's row of sixels in the band, or -1
  std::vector<int> slotColour_;  // ... and the colour of each row
  std::vector<uint8_t> bits_;    // the rows, w_ sixels each
  std::vector<Segment> segments_;
  std::multimap<int, size_t> byStart_;  // segments not yet sent, by their first column
  int current_ = -1;                    // the colour selected
};
}  // namespace

std::string SixelRegion(const uint8_t* rgb, int width, int x0, int y0, int w, int h, int left, int top, int registers,
                        bool declareSize, ColourQuantiser* quantiser, const uint8_t* shown) {
  registers = std::clamp(registers, 2, 256);
  RegionColours region;
  std::vector<uint32_t> shownColours;
  if (quantiser && quantiser->Active()) {
    shownColours = QuantiseRegion(rgb, width, x0, y0, w, h, *quantiser, region.pixel);
  } else {
    region = IndexRegionColours(rgb, width, x0, y0, w, h);
    shownColours = MapToRegisters(region, registers);
  }
  if (shown) LeaveOutUnchanged(rgb, shown, width, x0, y0, w, h, region.pixel, shownColours);

  const int canvasWidth = left + w, canvasHeight = top + h;
  // P2 = 1: what is left out stays transparent; P3, the grid, is ignored.
  std::string out = "\x1bP0;1q";
  if (declareSize) out += "\"1;1;" + std::to_string(canvasWidth) + ";" + std::to_string(canvasHeight);
  for (size_t n = 0; n < shownColours.size(); ++n) {
    const uint32_t c = shownColours[n];
    out += "#" + std::to_string(n) + ";2;" + std::to_string(Percent(c, 16)) + ";" + std::to_string(Percent(c, 8)) +
           ";" + std::to_string(Percent(c, 0));
  }
  SixelBands bands(region.pixel, w, left, top, shownColours.size());
  for (int band = 0; band < canvasHeight; band += 6)
    bands.Append(band, std::min(band + 6, canvasHeight), band + 6 < canvasHeight, out);
  out += "\x1b\\";
  return out;
}

void SixelPictures::Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) {
  const CellRect reached = CrosshairTrack::CellsOf(f);
  if (whole) {
    // More colours than registers: a palette for the whole picture, which
    // every patch of it then uses too.
    quantiser_.Choose(f.shown.data(), static_cast<size_t>(f.width) * f.height, registers_);
    SendRegion(f, CellRect{0, 0, kPictureColumns - 1, kPictureRows - 1}, surface, false);
  } else if (crosshair_.Moved(f, reached)) {
    // The cells the cross left and those it reached, in one image where
    // they meet; only the pixels that change are painted.
    const CellRect& left = crosshair_.Cells();
    const bool meet = !left.Empty() && !reached.Empty() && left.c0 <= reached.c1 + 1 && reached.c0 <= left.c1 + 1 &&
                      left.r0 <= reached.r1 + 1 && reached.r0 <= left.r1 + 1;
    if (meet) {
      SendRegion(f,
                 CellRect{std::min(left.c0, reached.c0), std::min(left.r0, reached.r0), std::max(left.c1, reached.c1),
                          std::max(left.r1, reached.r1)},
                 surface, true);
    } else {
      if (!left.Empty()) SendRegion(f, left, surface, true);
      if (!reached.Empty()) SendRegion(f, reached, surface, true);
    }
  }
  crosshair_.Remember(f, reached);
}

void SixelPictures::Forget() {
  crosshair_.Forget();
  scaled_.clear();
  shown_.clear();
}

void SixelPictures::SendRegion(const GraphicsFrame& f, const CellRect& r, const PictureSurface& surface,
                               bool changesOnly) {
  // Cut from the frame as scaled for the screen, so that a patch shows the
  // very pixels a whole image would.
  const int cw = surface.cellWidth, ch = surface.cellHeight, w = kPictureColumns * cw, h = kPictureRows * ch;
  const size_t size = static_cast<size_t>(w) * h * 3;
  if (scaled_.size() != size) scaled_.assign(size, 0);
  if (shown_.size() != size) {
    shown_.assign(size, 0);
    changesOnly = false;  // what the terminal shows is not known
  }
  ScaleRegionInto(f.shown.data(), f.width, f.height, scaled_.data(), w, h, r.c0 * cw, r.r0 * ch, (r.c1 + 1) * cw,
                  (r.r1 + 1) * ch);
  SendSixel(r, surface, changesOnly && transparent_ ? shown_.data() : nullptr);
  for (int y = r.r0 * ch; y < (r.r1 + 1) * ch; ++y) {
    const size_t at = (static_cast<size_t>(y) * w + static_cast<size_t>(r.c0 * cw)) * 3;
    std::memcpy(&shown_[at], &scaled_[at], static_cast<size_t>((r.c1 - r.c0 + 1) * cw) * 3);
  }
}

namespace {
// The image paints every pixel of its canvas: only then is its size
// declared. mlterm fills a declared canvas in the background colour where
// nothing is painted (a white rectangle over the picture); undeclared, the
// image is what it paints, in xterm too.
bool WholeCanvas(int left, int top, const uint8_t* shown) { return left == 0 && top == 0 && shown == nullptr; }

// The screen's pixels [x0, x0 + w) x [y0, y0 + h) are as the terminal shows them.
bool Unchanged(const uint8_t* rgb, const uint8_t* shown, int width, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    const size_t at = (static_cast<size_t>(y) * width + x0) * 3;
    if (std::memcmp(rgb + at, shown + at, static_cast<size_t>(w) * 3) != 0) return false;
  }
  return true;
}
}  // namespace

std::string SixelPictures::Image(int x0, int y0, int w, int h, int top, const PictureSurface& surface,
                                 const uint8_t* shown) {
  const int width = kPictureColumns * surface.cellWidth;
  if (shown && Unchanged(scaled_.data(), shown, width, x0, y0, w, h)) return {};
  return SixelRegion(scaled_.data(), width, x0, y0, w, h, 0, top, registers_, WholeCanvas(0, top, shown), &quantiser_,
                     shown);
}

void SixelPictures::SendSixel(const CellRect& r, const PictureSurface& surface, const uint8_t* shown) {
  const int cw = surface.cellWidth, ch = surface.cellHeight, width = kPictureColumns * cw;
  const int x0 = r.c0 * cw, y0 = r.r0 * ch, w = (r.c1 - r.c0 + 1) * cw, h = (r.r1 - r.r0 + 1) * ch;
  const int lastRow = surface.placement.rows - 1 - surface.placement.originRow;  // the terminal's, on the screen
  std::string out;
  // At the cursor, where the image is anything.
  auto atCursor = [&](int row, const std::string& image) {
    return image.empty() ? image : surface.Cursor(row, r.c0) + image;
  };
  if (r.r1 < lastRow) {
    // Above the terminal's last row an image at the cursor leaves the
    // cursor on the screen: nothing scrolls.
    out = atCursor(r.r0, Image(x0, y0, w, h, 0, surface, shown));
  } else if (lastRow_.way == SixelLastRow::Way::kCursorRight) {
    out = atCursor(r.r0, Image(x0, y0, w, h, 0, surface, shown));
    if (!out.empty()) out = lastRow_.before + out + lastRow_.after;
  } else if (lastRow_.way == SixelLastRow::Way::kBandsAtCursor) {
    // The rows above the last in one image, then each band of the last row
    // the last band of an image of its own, reached through empty bands.
    // xterm leaves the cursor where such an image began: only the first
    // needs it placed.
    if (r.r0 < lastRow) out = atCursor(r.r0, Image(x0, y0, w, (lastRow - r.r0) * ch, 0, surface, shown));
    bool placed = false;
    for (int band = 0; band < ch; band += 6) {
      const std::string image = Image(x0, lastRow * ch + band, w, std::min(6, ch - band), band, surface, shown);
      out += placed ? image : atCursor(lastRow, image);
      placed = placed || !image.empty();
    }
    if (!out.empty()) out = lastRow_.before + out + lastRow_.after;
  } else {
    // An image that reaches the terminal's last row scrolls the screen;
    // in sixel display mode (DECSDM) it does not, but is placed at the
    // top-left corner: the region is sent there, transparent above and left
    // of it. The cursor goes there too, for terminals placing at the cursor.
    // xterm drops the rest of an image at the first new band (every six
    // rows) after one that reached into the last row: the bands from there
    // on go one image each, with nothing painted before them and no size
    // declared, so that nothing is dropped. The rows above the last go in
    // the first image, which needs the new bands down to them anyway.
    const int left = surface.placement.originColumn * cw, top = surface.placement.originRow * ch + y0;
    const int lastRowTop = (surface.placement.rows - 1) * ch;
    const int splitAt = (lastRowTop / 6 + 1) * 6;  // the first row of the first band to go alone
    auto changes = [&](int y, int rows) { return !shown || !Unchanged(scaled_.data(), shown, width, x0, y, w, rows); };
    if (top < splitAt && changes(y0, std::min(h, splitAt - top))) {
      const int rows = std::min(h, splitAt - top);
      out += SixelRegion(scaled_.data(), width, x0, y0, w, rows, left + x0, top, registers_,
                         WholeCanvas(left + x0, top, shown), &quantiser_, shown);
    }
    for (int bandTop = std::max(splitAt, top / 6 * 6); bandTop < top + h; bandTop += 6) {
      const int from = std::max(bandTop, top), to = std::min(bandTop + 6, top + h);
      if (changes(y0 + (from - top), to - from))
        out += SixelRegion(scaled_.data(), width, x0, y0 + (from - top), w, to - from, left + x0, from, registers_,
                           false, &quantiser_, shown);
    }
    if (!out.empty()) out = "\x1b[?80h\x1b[H" + out + "\x1b[?80l";
  }
  if (!out.empty()) surface.write(out);
}

}  // namespace qor
