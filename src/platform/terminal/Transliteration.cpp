#include "platform/terminal/Transliteration.h"

#include "platform/terminal/TerminalRenderer.h"

namespace qor {

namespace {

bool Capital(uint8_t b) { return (b >= 'A' && b <= 'Z') || b == 0x8E || b == 0x99 || b == 0x9A; }

bool Blank(uint8_t b) { return b == ' ' || b == 0x00; }

}  // namespace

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

bool TransliterateScreen(const TextScreen& screen, GlyphSet glyphs, TextScreen& out) {
  if (glyphs == GlyphSet::kUtf8 || glyphs == GlyphSet::kLatin1) return false;
  bool changed = false;
  out.cursorVisible = screen.cursorVisible;
  out.cursorX = screen.cursorX;
  out.cursorY = screen.cursorY;
  constexpr size_t kRowBytes = static_cast<size_t>(kScreenColumns) * 2;
  for (int y = 0; y < kScreenRows; ++y) {
    const uint8_t* in = screen.cells + static_cast<size_t>(y) * kRowBytes;
    uint8_t* row = out.cells + static_cast<size_t>(y) * kRowBytes;
    size_t at = 0;  // the next byte of the row written
    int owed = 0;   // cells taken from blanks still to come
    auto put = [&](uint8_t c, uint8_t a) {
      if (at >= kRowBytes) return;
      row[at] = c;
      row[at + 1] = a;
      at += 2;
    };
    for (size_t x = 0; x < kRowBytes; x += 2) {
      const uint8_t c = in[x], a = in[x + 1];
      const uint8_t next = x + 2 < kRowBytes ? in[x + 2] : 0;
      if (y == screen.cursorY && static_cast<int>(x / 2) == screen.cursorX) out.cursorX = static_cast<int>(at / 2);
      if (owed > 0 && Blank(c) && x + 2 < kRowBytes && Blank(next)) {
        --owed;  // this blank's cell went to a long form before it
        continue;
      }
      const std::string_view form = LongForm(glyphs, c, next);
      if (form.empty()) {
        put(c, a);
        continue;
      }
      changed = true;
      owed += static_cast<int>(form.size()) - 1;
      for (char f : form) put(static_cast<uint8_t>(f), a);
    }
  }
  if (out.cursorX >= kScreenColumns) out.cursorX = kScreenColumns - 1;
  return changed;
}

}  // namespace qor
