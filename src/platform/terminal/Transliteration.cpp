/*
 * Spells out letters that the ASCII and Latin-9 glyph sets lack, working on a whole text screen of
 * character and colour pairs. TransliterateScreen copies the screen row by row and asks LongForm
 * about each cell; a longer spelling pushes the row to the right until spare blanks take up the
 * shift. No state is kept between calls or rows.
 */
#include "platform/terminal/Transliteration.h"

#include "platform/terminal/TerminalRenderer.h"

namespace qor {

namespace {

bool Capital(uint8_t b) { return (b >= 'A' && b <= 'Z') || b == 0x8E || b == 0x99 || b == 0x9A; }

bool Blank(uint8_t b) { return b == ' ' || b == 0x00; }

}  // namespace

// The byte after a capital decides its second letter: Ä before R gives "AE", before r or a blank
// "Ae". ASCII falls through to the fractions too.
std::string_view LongForm(GlyphSet glyphs, uint8_t cp437, uint8_t next) {
  if (glyphs == GlyphSet::kAscii) {
    const bool capitals = Capital(next);
    switch (cp437) {
      case 0x84: return "ae";
      case 0x94: return "oe";
      case 0x81: return "ue";
      case 0xE1: return "ss";
      case 0x91: return "ae";
      case 0x8E: return capitals ? "AE" : "Ae";
      case 0x99: return capitals ? "OE" : "Oe";
      case 0x9A: return capitals ? "UE" : "Ue";
      case 0x92: return "AE";
      default: break;
    }
  }
  if (glyphs == GlyphSet::kAscii || glyphs == GlyphSet::kLatin9) {
    // Latin-9 has Œ and œ where Latin-1 has ¼ and ½.
    if (cp437 == 0xAC) return "1/4";
    if (cp437 == 0xAB) return "1/2";
  }
  return {};
}

// For UTF-8 and Latin-1 out is left untouched; otherwise it is filled even when the result is
// false. It must be another object than screen, since writing runs ahead of reading.
bool TransliterateScreen(const TextScreen& screen, GlyphSet glyphs, TextScreen& out) {
  if (glyphs == GlyphSet::kUtf8 || glyphs == GlyphSet::kLatin1) return false;
  bool changed = false;
  out.cursorVisible = screen.cursorVisible;
  out.cursorX = screen.cursorX;
  out.cursorY = screen.cursorY;
  for (int y = 0; y < kScreenRows; ++y) {
    const uint8_t* in = screen.cells + static_cast<size_t>(y) * kScreenColumns * 2;
    uint8_t* row = out.cells + static_cast<size_t>(y) * kScreenColumns * 2;
    int at = 0;    // the next cell of the row written
    // Until the row is full, at equals x + owed, so no cell stays unwritten. In "ä  |" the ä gives
    // two cells, the first blank is dropped, the second kept, and the bar stays in column 3.
    int owed = 0;  // cells taken from blanks still to come
    for (int x = 0; x < kScreenColumns; ++x) {
      const uint8_t c = in[static_cast<size_t>(x) * 2], a = in[x * 2 + 1];
      // Taken before a blank can be dropped, so a cursor on such a blank lands on the next cell
      // written.
      if (y == screen.cursorY && x == screen.cursorX) out.cursorX = at;
      if (owed > 0 && Blank(c) && x + 1 < kScreenColumns && Blank(in[x * 2 + 2])) {
        --owed;  // this blank's cell went to a long form before it
        continue;
      }
      const std::string_view form = LongForm(glyphs, c, x + 1 < kScreenColumns ? in[x * 2 + 2] : 0);
      if (form.empty()) {
        if (at < kScreenColumns) {
          row[static_cast<size_t>(at) * 2] = c;
          row[at * 2 + 1] = a;
          ++at;
        }
        continue;
      }
      changed = true;
      owed += static_cast<int>(form.size()) - 1;
      for (char f : form)
        if (at < kScreenColumns) {
          row[static_cast<size_t>(at) * 2] = static_cast<uint8_t>(f);
          row[at * 2 + 1] = a;
          ++at;
        }
    }
  }
  // A cursor behind the cut end of a full row would otherwise stand one column outside.
  if (out.cursorX >= kScreenColumns) out.cursorX = kScreenColumns - 1;
  return changed;
}

}  // namespace qor
