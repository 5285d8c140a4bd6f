#include "platform/terminal/BlockPictures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <map>

#include "base/Cp437.h"
#include "platform/terminal/ColourDistance.h"

namespace qor {

namespace {
constexpr int kColumns = kPictureColumns, kRows = kPictureRows;
constexpr size_t kCells = kPictureCells;
size_t CellAt(int row, int column) { return PictureCellAt(row, column); }
}  // namespace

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
  static constexpr const char* kQuadrants[16] = {" ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C",
                                                 "\u259E", "\u259B", "\u2597", "\u259A", "\u2590", "\u259C",
                                                 "\u2584", "\u2599", "\u259F", "\u2588"};
  return "\x1b[38;2;" + std::to_string(c.foreground[0]) + ";" + std::to_string(c.foreground[1]) + ";" +
         std::to_string(c.foreground[2]) + ";48;2;" + std::to_string(c.background[0]) + ";" +
         std::to_string(c.background[1]) + ";" + std::to_string(c.background[2]) + "m" + kQuadrants[c.quadrants & 15];
}

namespace {

constexpr const char* kQuadrantSymbols[16] = {" ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C",
                                              "\u259E", "\u259B", "\u2597", "\u259A", "\u2590", "\u259C",
                                              "\u2584", "\u2599", "\u259F", "\u2588"};

int32_t Rgb(const uint8_t* c) { return static_cast<int32_t>(c[0]) << 16 | c[1] << 8 | c[2]; }

void AppendRgb(std::string& out, int32_t c) {
  out += std::to_string((c >> 16) & 255) + ";" + std::to_string((c >> 8) & 255) + ";" + std::to_string(c & 255);
}

// The 16 ANSI colours as VGA shows them, in ANSI order.
constexpr uint32_t kAnsiColours[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                                       0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The colour of the 256-colour palette's entry n (16-255).
uint32_t PaletteColour(int n) {
  if (n >= 232) {
    const auto grey = static_cast<uint32_t>(8 + 10 * (n - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = n - 16;
  return static_cast<uint32_t>(kCubeLevels[cube / 36]) << 16 | static_cast<uint32_t>(kCubeLevels[cube / 6 % 6]) << 8 |
         static_cast<uint32_t>(kCubeLevels[cube % 6]);
}

// The parameter that sets a colour (one of the mode's) in the foreground or background.
void AppendColour(std::string& out, int32_t c, bool background, SymbolColours colours) {
  if (colours == SymbolColours::kDirect) {
    out += background ? "48;2;" : "38;2;";
    AppendRgb(out, c);
    return;
  }
  const auto rgb = static_cast<uint32_t>(c);
  if (colours == SymbolColours::k16) {
    int n = 0;
    while (n < 15 && kAnsiColours[n] != rgb) ++n;
    out += std::to_string((background ? 40 : 30) + (n < 8 ? n : 60 + n - 8));
    return;
  }
  int n = 16;
  while (n < 255 && PaletteColour(n) != rgb) ++n;
  out += background ? "48;5;" : "38;5;";
  out += std::to_string(n);
}

// Sets the colours that differ from the pen (a negative one is not needed).
void SetPen(SymbolPen& pen, int32_t foreground, int32_t background, std::string& out, SymbolColours colours) {
  const bool fg = foreground >= 0 && foreground != pen.foreground;
  const bool bg = background >= 0 && background != pen.background;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) {
    AppendColour(out, foreground, false, colours);
    pen.foreground = foreground;
  }
  if (fg && bg) out += ';';
  if (bg) {
    AppendColour(out, background, true, colours);
    pen.background = background;
  }
  out += 'm';
}

}  // namespace

bool BlockCellPlain(const BlockCell& c) {
  const uint8_t q = c.quadrants & 15;
  return q == 0 || q == 15 || std::memcmp(c.foreground, c.background, 3) == 0;
}

SymbolLook LookOf(const SymbolCell& cell, const SymbolPen& pen) {
  const int32_t a = Rgb(cell.block.background), b = Rgb(cell.block.foreground);
  SymbolLook look;
  if (cell.character != 0) {
    look.foreground = b;
    look.background = a;
    look.character = cell.character;
    return look;
  }
  const uint8_t q = cell.block.quadrants & 15;
  if (q == 0 || a == b || q == 15) {
    // One colour: a blank in it. (A full block in the foreground would
    // save a colour now and then, but fonts leave seams between blocks.)
    look.background = q == 15 ? b : a;
    return look;
  }
  // Two colours: drawn as given or with the colours and quarters swapped,
  // whichever keeps more of the pen, as long as the symbol covers at most
  // half the cell (for the same reason).
  const int asGiven = (pen.foreground != b) + (pen.background != a);
  const int swapped = (pen.foreground != a) + (pen.background != b);
  const bool small = std::popcount(static_cast<unsigned>(q)) <= 2;
  const bool inverseSmall = std::popcount(static_cast<unsigned>(~q & 15)) <= 2;
  if (inverseSmall && (swapped < asGiven || (!small && swapped <= asGiven))) {
    look.foreground = a;
    look.background = b;
    look.quadrants = static_cast<uint8_t>(~q & 15);
  } else {
    look.foreground = b;
    look.background = a;
    look.quadrants = q;
  }
  return look;
}

std::string ColourParameter(uint32_t rgb, bool background, SymbolColours colours) {
  std::string out;
  AppendColour(out, static_cast<int32_t>(NearestSymbolColour(rgb, colours)), background, colours);
  return out;
}

uint32_t NearestSymbolColour(uint32_t rgb, SymbolColours colours) {
  if (colours == SymbolColours::kDirect) return rgb;
  uint32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  auto consider = [&](uint32_t c) {
    if (const int32_t d = PerceivedDistance(rgb, c); d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  };
  if (colours == SymbolColours::k16)
    for (const uint32_t c : kAnsiColours) consider(c);
  else
    for (int n = 16; n < 256; ++n) consider(PaletteColour(n));
  return best;
}

void AppendLook(const SymbolLook& look, SymbolPen& pen, std::string& out, SymbolColours colours) {
  SetPen(pen, look.foreground, look.background, out, colours);
  if (look.character != 0)
    AppendUtf8(out, kCp437ToUnicode[look.character]);
  else
    out += kQuadrantSymbols[look.quadrants & 15];
}

void AppendSymbolCell(const SymbolCell& cell, SymbolPen& pen, std::string& out) {
  AppendLook(LookOf(cell, pen), pen, out);
}

void BlockPictures::PlaceTexts(const GraphicsFrame& f) {
  textCells_.assign(kCells, 0);
  textColours_.assign(kCells * 3, 0);
  // Runs of characters on one row of the mode's grid (a caption), each
  // centred in the character cells it covers: in 640 x 480 a grid row is
  // not a cell row, in 320 x 200 a grid column is two cells.
  std::vector<GraphicsText> texts = f.texts;
  std::sort(texts.begin(), texts.end(), [](const GraphicsText& a, const GraphicsText& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  for (size_t i = 0; i < texts.size();) {
    size_t j = i + 1;
    while (j < texts.size() && texts[j].row == texts[i].row && texts[j].column == texts[j - 1].column + 1) ++j;
    const GraphicsText& t = texts[i];
    const int length = static_cast<int>(j - i);
    const int middleY = (2 * t.row + 1) * f.height / (2 * t.gridRows);
    const int row = std::clamp(middleY * kRows / f.height, 0, kRows - 1);
    const int from = t.column * kColumns / t.gridColumns;
    const int to = (t.column + length) * kColumns / t.gridColumns;
    const int start = std::clamp(from + (to - from - length) / 2, 0, kColumns - 1);
    for (int k = 0; k < length && start + k < kColumns; ++k) {
      const size_t cell = CellAt(row, start + k);
      textCells_[cell] = texts[i + static_cast<size_t>(k)].character;
      std::memcpy(&textColours_[cell * 3], texts[i + static_cast<size_t>(k)].rgb, 3);
    }
    i = j;
  }
}

SymbolCell BlockPictures::SymbolAt(const GraphicsFrame& f, int column, int row) const {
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
// Runs of one blank this long are erased rather than written.
constexpr int kErasedRun = 8;

bool Blank(const SymbolLook& look) { return look.character == 0 && (look.quadrants & 15) == 0; }

// How many cells from (row, column) on are to be sent and show the same
// blank as it: a run erased in one go.
int BlankRun(const std::vector<SymbolLook>& looks, const std::vector<bool>& send, int row, int column) {
  const SymbolLook& look = looks[CellAt(row, column)];
  int next = column + 1;
  while (next < kColumns && send[CellAt(row, next)] && SameLook(looks[CellAt(row, next)], look)) ++next;
  return next - column;
}
}  // namespace

bool SameLook(const SymbolLook& a, const SymbolLook& b) {
  // A blank shows no foreground.
  return a.character == b.character && a.quadrants == b.quadrants && a.background == b.background &&
         (Blank(a) || a.foreground == b.foreground);
}

SymbolCell BlockPictures::InTerminalColours(SymbolCell cell) {
  if (colours_ == SymbolColours::kDirect) return cell;
  for (uint8_t* c : {cell.block.foreground, cell.block.background}) {
    const uint32_t rgb = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    auto [it, added] = nearest_.try_emplace(rgb);
    if (added) it->second = NearestSymbolColour(rgb, colours_);
    c[0] = static_cast<uint8_t>(it->second >> 16);
    c[1] = static_cast<uint8_t>(it->second >> 8);
    c[2] = static_cast<uint8_t>(it->second);
  }
  return cell;
}

void BlockPictures::TakeLooks() {
  looks_.resize(kCells);
  for (int row = 0; row < kRows; ++row) {
    // Each row on its own, as if drawn from an unknown pen: a change in one
    // row never turns a symbol round in another.
    SymbolPen pen;
    for (int column = 0; column < kColumns; ++column) {
      const SymbolLook look = LookOf(cells_[CellAt(row, column)], pen);
      if (look.foreground >= 0) pen.foreground = look.foreground;
      pen.background = look.background;
      looks_[CellAt(row, column)] = look;
    }
  }
}

// A cell whose picture is as before and that neither had nor has the
// crosshair keeps its symbol: a moving crosshair costs its cells.
bool BlockPictures::CellAsBefore(const GraphicsFrame& f, int column, int row) const {
  const bool sized = f.width > 0 && f.height > 0;
  const bool crossHere = sized && f.crosshairDrawn && column == f.crosshairX * kColumns / f.width &&
                         row == f.crosshairY * kRows / f.height;
  const bool crossWasHere = sized && crosshair_.X() >= 0 && column == crosshair_.X() * kColumns / f.width &&
                            row == crosshair_.Y() * kRows / f.height;
  if (crossHere || crossWasHere) return false;
  if (!f.pictureChanged) return true;
  const int x0 = CellEdge(column, f.width, kColumns), x1 = std::max(x0 + 1, CellEdge(column + 1, f.width, kColumns));
  const int y0 = CellEdge(row, f.height, kRows), y1 = std::max(y0 + 1, CellEdge(row + 1, f.height, kRows));
  for (int y = y0; y < y1 && y < f.height; ++y) {
    const size_t at = (static_cast<size_t>(y) * f.width + x0) * 3;
    if (std::memcmp(&f.picture[at], &lastPicture_[at], static_cast<size_t>(std::min(x1, f.width) - x0) * 3) != 0)
      return false;
  }
  return true;
}

void BlockPictures::Present(const GraphicsFrame& f, bool, const PictureSurface& surface) {
  // Nothing on the terminal (cells forgotten) or another picture's size: every cell.
  bool all = cells_.size() != kCells || lastPicture_.size() != f.picture.size();
  if (all || f.pictureChanged) PlaceTexts(f);
  cells_.resize(kCells);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (all || !CellAsBefore(f, column, row))
        cells_[CellAt(row, column)] = InTerminalColours(SymbolAt(f, column, row));
  crosshair_.Remember(f, CrosshairTrack::CellsOf(f));
  if (f.pictureChanged || all) lastPicture_ = f.picture;
  // How each cell is drawn follows from the cells of its row alone (which
  // way round a symbol goes keeps the colours of the cells before it): an
  // update sends every cell whose look changed and so leaves on the
  // terminal exactly what a full frame would.
  TakeLooks();
  if (shown_.size() != kCells) all = true;
  std::vector<bool> send(kCells, all);
  bool any = all;
  for (size_t at = 0; at < kCells && !all; ++at)
    if (!SameLook(looks_[at], shown_[at])) send[at] = any = true;
  shown_ = looks_;
  if (!any) return;
  std::string out;
  SymbolPen pen;
  int cursorRow = -1, cursorColumn = -1;
  // The screen's right edge is the terminal's: erasing to the end of the
  // line paints no margin.
  const bool rightEdge = surface.placement.originColumn + kColumns >= surface.placement.columns;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      if (!send[CellAt(row, column)]) continue;
      if (cursorRow >= 0 && row == cursorRow + 1 && column == 0 && surface.placement.originColumn == 0)
        out += "\r\n";
      else if (row != cursorRow || column != cursorColumn)
        out += surface.Cursor(row, column);
      cursorRow = row;
      const SymbolLook& look = looks_[CellAt(row, column)];
      AppendLook(look, pen, out, colours_);
      cursorColumn = column + 1;
      // A run of one blank is erased in its colour (the terminal erases in
      // the background in effect) rather than written blank by blank.
      const int run = Blank(look) && erase_ ? BlankRun(looks_, send, row, column) : 1;
      if (run < kErasedRun) continue;
      const int rest = run - 1;
      if (column + run == kColumns && rightEdge) {
        out += "\x1b[K";
      } else {
        out += "\x1b[" + std::to_string(rest) + "X";
        // Right after it the next cell to send, if on this row.
        if (const int next = column + run; next < kColumns && send[CellAt(row, next)]) {
          out += "\x1b[" + std::to_string(rest) + "C";
          cursorColumn = column + run;
        }
      }
      column += run - 1;
    }
  surface.write(out + "\x1b[0m");
}

void BlockPictures::Forget() {
  crosshair_.Forget();
  cells_.clear();
  shown_.clear();
  lastPicture_.clear();
}

}  // namespace qor
