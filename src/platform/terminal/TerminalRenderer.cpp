/*
 * Turns the 80 x 25 text screen into terminal bytes by comparing it with a record of what the
 * terminal already shows. The record holds the cells, the cursor and the pen colours, where -1
 * stands for unknown, and it is updated together with the bytes appended. The caller therefore has
 * to send those bytes completely and in order, or invalidate the record. A render first settles
 * spelling and size, then clears if the record is invalid, draws changed cells and places the
 * cursor last. Between BeginOverlay and EndOverlay the screen is drawn over a child's output
 * without clearing it.
 */
#include "platform/terminal/TerminalRenderer.h"

#include "base/TextColours.h"

#include <array>
#include <cstring>

#include "base/Cp437.h"
#include "platform/terminal/Transliteration.h"

namespace qor {

namespace {

// DOS numbers red 4 and blue 1, ANSI the other way round.
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ASCII forms of the letters 0x80..0xA5 (Ç ü é ... ñ Ñ).
constexpr char kAsciiLetters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";

// The order of the tests matters: letters go by their CP437 byte (0x81 gives index 1, 'u'), and
// single characters are picked out before the ranges that contain them.
char AsciiFallback(uint8_t b, char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (b >= 0x80 && b <= 0xA5) return kAsciiLetters[b - 0x80];
  if (cp == 0x2500 || cp == 0x2550) return cp == 0x2500 ? '-' : '=';
  if (cp == 0x2502 || cp == 0x2551) return '|';
  // Straight lines were caught above, so corners, tees and crossings are left here.
  if (cp >= 0x2500 && cp <= 0x257F) return '+';
  if (cp >= 0x2591 && cp <= 0x2593) return ':';
  if (cp >= 0x2580 && cp <= 0x259F) return '#';
  switch (cp) {
    case 0x2190:
    case 0x25C4: return '<';
    case 0x2192:
    case 0x25BA: return '>';
    case 0x2191:
    case 0x25B2: return '^';
    case 0x2193:
    case 0x25BC: return 'v';
    case 0x2022:
    case 0x2219:
    case 0x00B7:
    case 0x25CB:
    case 0x25D8:
    case 0x25D9: return '*';
    case 0x00DF: return 's';
    case 0x00A0: return ' ';
    case 0x2261: return '=';
    case 0x00B1: return '+';
    case 0x2264: return '<';
    case 0x2265: return '>';
    case 0x00F7: return '/';
    case 0x00B0: return 'o';
    case 0x25A0: return '#';
    default: return '?';
  }
}

using GlyphTable = std::array<std::string, 256>;

GlyphTable BuildGlyphs(GlyphSet glyphs) {
  GlyphTable t;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = kCp437ToUnicode[b];
    if (glyphs == GlyphSet::kUtf8) {
      AppendUtf8(t[b], cp);
    } else if ((glyphs == GlyphSet::kLatin1 || glyphs == GlyphSet::kLatin9) && cp >= 0xA0 && cp <= 0xFF &&
               !(glyphs == GlyphSet::kLatin9 && (cp == 0xBC || cp == 0xBD))) {
      // Code point and byte are the same number here, so U+00E9 goes out as 0xE9. Latin-9 has
      // other letters at 0xBC and 0xBD, so the fractions one quarter and one half take the ASCII
      // path and become '?'.
      t[b] = std::string(1, static_cast<char>(cp));
    } else {
      t[b] = std::string(1, AsciiFallback(static_cast<uint8_t>(b), cp));
    }
  }
  return t;
}

// The first call builds all four tables; they last as long as the program, so references into them
// stay valid.
const GlyphTable& Glyphs(GlyphSet glyphs) {
  static const GlyphTable utf8 = BuildGlyphs(GlyphSet::kUtf8);
  static const GlyphTable latin1 = BuildGlyphs(GlyphSet::kLatin1);
  static const GlyphTable latin9 = BuildGlyphs(GlyphSet::kLatin9);
  static const GlyphTable ascii = BuildGlyphs(GlyphSet::kAscii);
  switch (glyphs) {
    case GlyphSet::kUtf8: return utf8;
    case GlyphSet::kLatin1: return latin1;
    case GlyphSet::kLatin9: return latin9;
    default: return ascii;
  }
}

// Collects the digits from the last to the first and then writes them in reverse. Needs n >= 0: a
// negative number appends nothing.
void AppendNumber(std::string& out, int n) {
  char buffer[12];
  int len = 0;
  if (n == 0) buffer[len++] = '0';
  while (n > 0) {
    buffer[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  while (len > 0) out += buffer[--len];
}

// Writes bare parameters without the introducer or the final 'm', so that callers can join several
// in one sequence. DOS colour 4 as foreground gives "31" in the 16-colour mode.
void AppendColour(std::string& out, ColourMode mode, int colour, bool background) {
  if (mode == ColourMode::kTrueColour) {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, kVgaTextRgb[colour][0]);
    out += ';';
    AppendNumber(out, kVgaTextRgb[colour][1]);
    out += ';';
    AppendNumber(out, kVgaTextRgb[colour][2]);
  } else {
    AppendNumber(out, background ? AnsiBackground(colour) : AnsiForeground(colour));
  }
}

bool IsBlankGlyph(uint8_t c) { return c == 0x00 || c == 0x20; }

// Makes the attribute the one in effect. A blank cell shows no foreground,
// so a foreground change is left for the next cell that has ink.
void ApplyAttribute(TerminalRendererState& s, uint8_t attribute, bool blank, std::string& out) {
  if (s.options.colours == ColourMode::kMonochrome) {
    // AppendCell draws a hidden cell as a space, so hiding needs no pen of its own.
    const int style = MonochromeStyle(attribute) & ~kMonoHidden;
    if (style == s.monoStyle) return;
    // Starting from 0 switches off whatever the previous style had and the new one lacks.
    out += "\x1b[0";
    if (style & kMonoBright) out += ";1";
    if (style & kMonoUnderline) out += ";4";
    if (style & kMonoReverse) out += ";7";
    out += 'm';
    s.monoStyle = style;
    return;
  }
  // All four high bits choose the background, so bit 7 means a bright colour, not blinking.
  // Attribute 0x1E splits into 14 and 1 and gives "\x1b[93;44m", or just "\x1b[44m" for a blank
  // cell.
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;
  const bool needFg = !blank && fg != s.foreground;
  const bool needBg = bg != s.background;
  if (!needFg && !needBg) return;
  out += "\x1b[";
  if (needFg) AppendColour(out, s.options.colours, fg, false);
  if (needFg && needBg) out += ';';
  if (needBg) AppendColour(out, s.options.colours, bg, true);
  out += 'm';
  // Recorded only when sent: after a blank cell the old foreground is still the one in effect.
  if (needFg) s.foreground = fg;
  if (needBg) s.background = bg;
}

void AppendCell(TerminalRendererState& s, uint8_t c, uint8_t attribute, std::string& out) {
  const bool hidden = s.options.colours == ColourMode::kMonochrome && (MonochromeStyle(attribute) & kMonoHidden) != 0;
  const bool blank = IsBlankGlyph(c) || hidden;
  ApplyAttribute(s, attribute, blank, out);
  out += Glyphs(s.options.glyphs)[hidden ? 0x20 : c];
}

// x and y are cells of the terminal, 0-based.
void AppendCursorPosition(std::string& out, int x, int y) {
  // Parameters left out count as 1: (0, 0) gives "\x1b[H", (0, 4) gives "\x1b[5H" and (10, 4)
  // gives "\x1b[5;11H".
  out += "\x1b[";
  if (x == 0 && y == 0) {
    out += 'H';
    return;
  }
  AppendNumber(out, y + 1);
  if (x != 0) {
    out += ';';
    AppendNumber(out, x + 1);
  }
  out += 'H';
}

// Moves the cursor to (x, y) by the shortest of: rewriting the few
// unchanged cells in between, a relative move, CR or CR LF, an absolute move.
void MoveCursor(TerminalRendererState& s, const TextScreen& screen, int x, int y, std::string& out) {
  if (s.cursorX == x && s.cursorY == y) return;
  std::string best;
  AppendCursorPosition(best, x + s.placement.originColumn, y + s.placement.originRow);
  // CR goes to the terminal's first column, which is the screen's only when it is not centred.
  const bool leftAligned = s.placement.originColumn == 0;
  if (leftAligned && x == 0 && s.cursorY == y && best.size() > 1) best = "\r";
  // Needs a known row but no known column, so it also works after the last column was written. The
  // test for >= 0 keeps an unknown row, -1, from passing as the row above row 0.
  if (leftAligned && x == 0 && s.cursorY == y - 1 && s.cursorY >= 0 && best.size() > 2) best = "\r\n";
  if (s.cursorY == y && s.cursorX >= 0 && s.cursorX < x) {
    const int gap = x - s.cursorX;
    std::string forward = "\x1b[";
    if (gap > 1) AppendNumber(forward, gap);
    forward += 'C';
    if (forward.size() < best.size()) best = forward;
    // Over a child's output the cells between are the child's, not ours.
    if (gap <= 6 && !s.overlay) {
      // Rewriting may change the pen, so it is tried on a copy that replaces the state only if it
      // wins. The cells up to x are already correct on the terminal, so writing them again changes
      // nothing visible. Two plain cells in the current colours cost 2 bytes against 4 for
      // "\x1b[2C".
      TerminalRendererState trial = s;
      std::string rewrite;
      for (int i = s.cursorX; i < x; ++i) {
        const int offset = y * 160 + i * 2;
        AppendCell(trial, screen.cells[offset], screen.cells[offset + 1], rewrite);
      }
      if (rewrite.size() < best.size()) {
        out += rewrite;
        s = trial;
        s.cursorX = x;
        return;
      }
    }
  }
  out += best;
  s.cursorX = x;
  s.cursorY = y;
}

// An unknown column, -1, makes the next move start afresh. On 80 columns with origin 0, x = 79
// gives -1; on 100 columns with origin 10 it gives 80.
void AfterCellWritten(TerminalRendererState& s, int x) {
  // With autowrap off the cursor stays on the last column once it is written.
  s.cursorX = x + s.placement.originColumn + 1 >= s.columns ? -1 : x + 1;
}

// The pen of the terminal's own default colours.
constexpr int kDefaultPen = -2;

// A blank in the terminal's default colours: where a child's output lay.
void AppendErasedCell(TerminalRendererState& s, std::string& out) {
  if (s.foreground != kDefaultPen || s.background != kDefaultPen || s.monoStyle != kDefaultPen) {
    out += "\x1b[0m";
    // -2 equals no colour or style, so the next cell with ink sets its colours again in full.
    s.foreground = s.background = s.monoStyle = kDefaultPen;
  }
  out += ' ';
}

void RenderCells(TerminalRendererState& s, const TextScreen& screen, std::string& out) {
  for (int y = 0; y < kScreenRows; ++y) {
    const int rowStart = y * 160;
    if (s.shownValid && std::memcmp(screen.cells + rowStart, s.shown.cells + rowStart, 160) == 0) continue;
    for (int x = 0; x < kScreenColumns; ++x) {
      const int offset = rowStart + x * 2;
      const uint8_t c = screen.cells[offset];
      const uint8_t a = screen.cells[offset + 1];
      if (s.shownValid && s.shown.cells[offset] == c && s.shown.cells[offset + 1] == a) continue;
      // An overlay is drawn even where the screen does not fit. The terminal would hold a move
      // beyond its edge at the last column or row, and the cell would land on the wrong place.
      if (x + s.placement.originColumn >= s.columns || y + s.placement.originRow >= s.rows) continue;
      MoveCursor(s, screen, x, y, out);
      // Over a child's output a cell back to what it was when the child
      // ended is erased: what the child wrote there is not known.
      if (s.overlay && s.baseline.cells[offset] == c && s.baseline.cells[offset + 1] == a)
        AppendErasedCell(s, out);
      else
        AppendCell(s, c, a, out);
      AfterCellWritten(s, x);
    }
  }
}

// Limits v to 0..limit-1: with limit 80, 80 becomes 79 and -3 becomes 0.
int Clamp(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

// Clamps exactly as RenderCursor does, otherwise a cursor outside the screen would never count as
// shown. An unknown visibility, -1, fails both tests, and the position of a hidden cursor is
// ignored.
bool CursorAsShown(const TerminalRendererState& s, const TextScreen& screen) {
  if (!screen.cursorVisible) return s.cursorVisible == 0;
  return s.cursorVisible == 1 && s.cursorX == Clamp(screen.cursorX, kScreenColumns) &&
         s.cursorY == Clamp(screen.cursorY, kScreenRows);
}

// Has to follow RenderCells, because writing cells moves the terminal's cursor.
void RenderCursor(TerminalRendererState& s, const TextScreen& screen, std::string& out) {
  if (screen.cursorVisible) {
    const int x = Clamp(screen.cursorX, kScreenColumns);
    const int y = Clamp(screen.cursorY, kScreenRows);
    if (s.cursorX != x || s.cursorY != y) {
      out += "\x1b[";
      AppendNumber(out, y + s.placement.originRow + 1);
      out += ';';
      AppendNumber(out, x + s.placement.originColumn + 1);
      out += 'H';
      s.cursorX = x;
      s.cursorY = y;
    }
    if (s.cursorVisible != 1) out += "\x1b[?25h";
    s.cursorVisible = 1;
  } else {
    if (s.cursorVisible != 0) out += "\x1b[?25l";
    s.cursorVisible = 0;
  }
}

}  // namespace

// Bit 3 selects the bright range: DOS 12 is 90 + 1 = 91, DOS 4 is 30 + 1 = 31.
int AnsiForeground(int dosColour) { return (dosColour & 8 ? 90 : 30) + kDosToAnsi[dosColour & 7]; }
int AnsiBackground(int dosColour) { return (dosColour & 8 ? 100 : 40) + kDosToAnsi[dosColour & 7]; }

uint8_t MonochromeStyle(uint8_t attribute) {
  // The mask drops the intensity and blink bits, so 0x08 and 0x80 are hidden too and 0x78 is
  // reverse. 0x09 passes both tests and becomes bright and underlined.
  const uint8_t a = attribute & 0x77;
  if (a == 0x00) return kMonoHidden;
  if (a == 0x70) return kMonoReverse;
  uint8_t style = (attribute & 0x08) ? kMonoBright : 0;
  if ((attribute & 0x07) == 0x01) style |= kMonoUnderline;
  return style;
}

const std::string& GlyphBytes(GlyphSet glyphs, uint8_t cp437) { return Glyphs(glyphs)[cp437]; }

void RenderTextScreen(TerminalRendererState& s, const TextScreen& given, std::string& out) {
  const size_t start = out.size();
  // Letters the locale lacks, spelled out over the cells.
  TextScreen spelled;
  // From here on the spelled form is used, for comparing as well as for the record; mixing it with
  // the given form would make cells look changed on every call.
  const TextScreen& screen = TransliterateScreen(given, s.options.glyphs, spelled) ? spelled : given;
  if (!s.placement.fits && !s.overlay) {
    const uint8_t top = screen.cells[1];
    // The colours of the program's top row, unless they would hide the text.
    if ((top & 0x0F) != (top >> 4)) s.noticeAttribute = top;
    // An unchanged size appends nothing, so repeated calls while the terminal is too small do not
    // flicker.
    if (!s.noticeShown || s.noticeColumns != s.columns || s.noticeRows != s.rows) RenderSizeNotice(s, out);
    return;
  }
  if (s.noticeShown) {
    s.noticeShown = false;
    s.shownValid = false;
  }
  if (s.shownValid && CursorAsShown(s, screen) && std::memcmp(screen.cells, s.shown.cells, kScreenBytes) == 0) return;
  if (!s.shownValid) {
    // Clearing first blanks whatever lies around our 80 x 25, in black
    // (the terminal erases in the background colour in effect).
    const bool margins = s.columns > kScreenColumns || s.rows > kScreenRows;
    if (s.options.colours == ColourMode::kMonochrome || !margins) {
      out += "\x1b[0m\x1b[2J";
      // The terminal's default background need not be DOS black, so the first cell has to send its
      // own.
      s.background = -1;
    } else {
      AppendAttribute(s.options.colours, 0x00, out);
      out += "\x1b[2J";
      s.background = 0;
    }
    s.foreground = s.monoStyle = -1;
    s.cursorX = s.cursorY = -1;
  }
  RenderCells(s, screen, out);
  RenderCursor(s, screen, out);
  std::memcpy(s.shown.cells, screen.cells, kScreenBytes);
  s.shownValid = true;
  // Mode 2026 makes the terminal show the update in one step. The opening goes in at start because
  // out may already hold bytes from earlier calls.
  if (s.options.synchronizedUpdate && out.size() > start) {
    out.insert(start, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

void InvalidateTerminalScreen(TerminalRendererState& s) {
  s.shownValid = false;
  if (s.overlay) {
    // What the child left stays; whatever differs from it is drawn again.
    s.shown = s.baseline;
    s.shownValid = true;
  }
  s.noticeShown = false;
  s.cursorX = s.cursorY = -1;
  s.foreground = s.background = s.monoStyle = -1;
  s.cursorVisible = -1;
}

// Must be called on each size change: the origin may move, and then no recorded position holds.
void SetTerminalSize(TerminalRendererState& s, int columns, int rows) {
  s.columns = columns;
  s.rows = rows;
  s.placement = PlaceScreen(columns, rows);
  InvalidateTerminalScreen(s);
}

void BeginOverlay(TerminalRendererState& s, const TextScreen& baseline) {
  s.overlay = true;
  // The baseline is kept in spelled form because RenderCells compares it with spelled screens.
  if (!TransliterateScreen(baseline, s.options.glyphs, s.baseline)) s.baseline = baseline;
  InvalidateTerminalScreen(s);
}

// Draws the baseline as if it were the new screen: each cell that differs from it now returns to
// it and is thus erased, while the child's other output stays.
void EraseOverlay(TerminalRendererState& s, std::string& out) {
  if (!s.overlay || !s.shownValid) return;
  TextScreen baseline = s.baseline;
  baseline.cursorVisible = false;
  RenderTextScreen(s, baseline, out);
  out += "\x1b[0m";
  s.foreground = s.background = s.monoStyle = kDefaultPen;
}

void EndOverlay(TerminalRendererState& s) {
  // Cleared first, because with overlay still set the invalidation would take the baseline as
  // shown and prevent the full redraw.
  s.overlay = false;
  InvalidateTerminalScreen(s);
}

// Sends the whole attribute whatever is in effect and leaves the record alone, so the caller has
// to correct the pen fields. 0x70 gives "\x1b[0;30;47m" in the 16-colour mode.
void AppendAttribute(ColourMode mode, uint8_t attribute, std::string& out) {
  out += "\x1b[0";
  if (mode == ColourMode::kMonochrome) {
    const int style = MonochromeStyle(attribute);
    if (style & kMonoBright) out += ";1";
    if (style & kMonoUnderline) out += ";4";
    if (style & kMonoReverse) out += ";7";
  } else {
    out += ';';
    AppendColour(out, mode, attribute & 0x0F, false);
    out += ';';
    AppendColour(out, mode, attribute >> 4, true);
  }
  out += 'm';
}

void RenderSizeNotice(TerminalRendererState& s, std::string& out) {
  static constexpr auto kLine1 = Cp437("Das Terminal ist zu klein.");
  static constexpr auto kLine2 = Cp437("Nötig sind 80 x 25 Zeichen,");
  static constexpr auto kLine4 = Cp437("Bitte das Fenster vergrößern,");
  static constexpr auto kLine5 = Cp437("z. B. xterm -geometry 80x25");
  std::string line3 = "jetzt sind es ";
  AppendNumber(line3, s.columns);
  line3 += " x ";
  AppendNumber(line3, s.rows);
  line3 += '.';
  const std::string lines[] = {std::string(kLine1.view()), std::string(kLine2.view()), line3, std::string(),
                               std::string(kLine4.view()), std::string(kLine5.view())};
  constexpr int kLines = static_cast<int>(sizeof lines / sizeof lines[0]);
  // The whole terminal in the program's colours, the lines in its middle.
  AppendAttribute(s.options.colours, s.noticeAttribute, out);
  out += "\x1b[2J";
  // With 24 rows the six lines start at row 9; with 4 rows they start at 0 and the last two are
  // dropped.
  const int top = s.rows > kLines ? (s.rows - kLines) / 2 : 0;
  for (int i = 0; i < kLines && top + i < s.rows; ++i) {
    // The lines are CP437 with one byte per character, so the size is also the width; translating
    // them earlier would break the centring in UTF-8. 26 characters on 60 columns start at column
    // 17.
    const int width = static_cast<int>(lines[i].size());
    const int left = s.columns > width ? (s.columns - width) / 2 : 0;
    AppendCursorPosition(out, left, top + i);
    for (int k = 0; k < width && left + k < s.columns; ++k)
      out += Glyphs(s.options.glyphs)[static_cast<uint8_t>(lines[i][static_cast<size_t>(k)])];
  }
  out += "\x1b[0m";
  s.noticeShown = true;
  s.noticeColumns = s.columns;
  s.noticeRows = s.rows;
  // The notice has overwritten the screen, so the next fitting render must clear and draw
  // everything.
  s.shownValid = false;
  s.cursorX = s.cursorY = -1;
  s.foreground = s.background = s.monoStyle = -1;
  if (s.cursorVisible != 0) out += "\x1b[?25l";
  s.cursorVisible = 0;
}

// Forgets the size as well, so a known size has to be set again with SetTerminalSize. Nothing is
// sent to the terminal.
void ResetTerminalRenderer(TerminalRendererState& s, const RendererOptions& options) {
  s = TerminalRendererState{};
  s.options = options;
  s.placement = PlaceScreen(s.columns, s.rows);
}

}  // namespace qor
