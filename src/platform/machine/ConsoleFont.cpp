/*
 * Turns PSF console fonts into bitmaps indexed by code page 437 byte and keeps one per cell
 * height. FontForHeight parses the embedded font first and, if that is rejected, unpacks an
 * installed one with zlib and parses that. ParsePsfFont hands each code point of the font's
 * Unicode table to AssignGlyph, which finds the bytes that show it. The outcome, a missing font
 * included, stays in the cache until ResetConsoleFont empties it.
 */
#include "platform/machine/ConsoleFont.h"

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "base/ProgramState.h"

namespace qor {

namespace {
#include "ConsoleFontData.inc"

// A slot with tried set and a null font means the search failed and is not repeated. The cache
// owns the fonts, so a pointer from FontForHeight dangles after a reset.
struct FontCache {
  std::unique_ptr<Cp437Font> fonts[3];
  bool tried[3] = {};
};
FontCache cache;

int SlotFor(int height) { return height == 8 ? 0 : height == 14 ? 1 : height == 16 ? 2 : -1; }

// Built byte by byte, so host byte order and alignment do not matter: 72 B5 4A 86 gives
// 0x864AB572.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Code point -> code page 437 bytes that show it (0x20 and 0x00 both show a blank).
void AssignGlyph(Cp437Font& font, char32_t cp, const uint8_t* glyph) {
  // The scan goes on after a match because several bytes can share a code point. A byte that
  // already has a glyph keeps it, so the font's first glyph wins.
  for (int b = 0; b < 256; ++b) {
    if (kCp437ToUnicode[b] != cp || font.present[b]) continue;
    for (int r = 0; r < font.height; ++r) font.rows[b][r] = glyph[r];
    font.present[b] = true;
  }
}

// Gives an empty vector when the file cannot be opened; the parser then rejects it for its size.
std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::vector<uint8_t> bytes;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t block[4096];
  int n;
  while ((n = gzread(f, block, sizeof block)) > 0) bytes.insert(bytes.end(), block, block + n);
  gzclose(f);
  return bytes;
}
}  // namespace

bool ParsePsfFont(const uint8_t* data, size_t size, Cp437Font& font) {
  // Cleared first, so a rejected font leaves height 0 and no glyph present.
  font = Cp437Font{};
  size_t glyphCount = 0, glyphBytes = 0, headerSize = 0, height = 0;
  bool unicode = false, psf2 = false;
  if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    const uint8_t mode = data[2];
    glyphCount = (mode & 1) ? 512 : 256;
    unicode = (mode & 6) != 0;
    glyphBytes = data[3];
    height = data[3];
    headerSize = 4;
  } else if (size >= 32 && Le32(data) == 0x864AB572u) {
    psf2 = true;
    headerSize = Le32(data + 8);
    unicode = (Le32(data + 12) & 1) != 0;
    glyphCount = Le32(data + 16);
    glyphBytes = Le32(data + 20);
    height = Le32(data + 24);
    if (Le32(data + 28) != 8) return false;
  } else {
    return false;
  }
  // Rows hold at most 32 bytes, one per row. A nonzero height also keeps the next division valid,
  // and the header check keeps its subtraction from wrapping.
  if (height == 0 || height > 32 || glyphBytes != height || headerSize > size) return false;
  // Dividing avoids an overflow that multiplying a huge count could cause: 4096 bytes after the
  // header hold at most 256 glyphs of 16 bytes.
  if (glyphCount > (size - headerSize) / glyphBytes) return false;
  font.height = static_cast<int>(height);
  const uint8_t* glyphs = data + headerSize;
  if (!unicode) {
    // Without a table the glyphs are in code page 437 order.
    for (size_t b = 0; b < 256 && b < glyphCount; ++b) {
      for (size_t r = 0; r < height; ++r) font.rows[b][r] = glyphs[b * glyphBytes + r];
      font.present[b] = true;
    }
    return true;
  }
  // The table follows the bitmaps, with entries in glyph order: 4 + 256 * 16 puts it at offset
  // 4100.
  size_t at = headerSize + glyphCount * glyphBytes;
  for (size_t g = 0; g < glyphCount && at < size; ++g) {
    const uint8_t* glyph = glyphs + g * glyphBytes;
    if (!psf2) {
      // 16-bit code points; 0xFFFE starts sequences (skipped), 0xFFFF ends the glyph.
      bool inSequence = false;
      while (at + 1 < size) {
        const uint16_t u = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE)
          inSequence = true;
        else if (!inSequence)
          AssignGlyph(font, u, glyph);
      }
    } else {
      // UTF-8; 0xFE starts sequences, 0xFF ends the glyph.
      bool inSequence = false;
      while (at < size) {
        const uint8_t c = data[at];
        if (c == 0xFF) {
          ++at;
          break;
        }
        if (c == 0xFE) {
          inSequence = true;
          ++at;
          continue;
        }
        // The end lies at least one byte on, so malformed UTF-8 cannot stall the loop.
        size_t end = at + 1;
        while (end < size && (data[end] & 0xC0) == 0x80) ++end;
        std::string_view one(reinterpret_cast<const char*>(data + at), end - at);
        size_t i = 0;
        const char32_t cp = DecodeUtf8(one, i);
        at = end;
        if (!inSequence) AssignGlyph(font, cp, glyph);
      }
    }
  }
  // Byte 0 shows a blank like the space.
  font.present[0] = true;
  return true;
}

const Cp437Font* FontForHeight(int height) {
  const int slot = SlotFor(height);
  if (slot < 0) return nullptr;
  if (!cache.tried[slot]) {
    cache.tried[slot] = true;
    auto font = std::make_unique<Cp437Font>();
    const uint8_t* embedded = slot == 0 ? kEmbeddedPsf8 : slot == 1 ? kEmbeddedPsf14 : kEmbeddedPsf16;
    const size_t embeddedSize = slot == 0   ? sizeof kEmbeddedPsf8
                                : slot == 1 ? sizeof kEmbeddedPsf14
                                            : sizeof kEmbeddedPsf16;
    bool ok = ParsePsfFont(embedded, embeddedSize, *font);
    if (!ok) {
      const std::vector<uint8_t> bytes =
          ReadGzip("/usr/share/consolefonts/Uni2-VGA" + std::to_string(height) + ".psf.gz");
      ok = ParsePsfFont(bytes.data(), bytes.size(), *font);
    }
    // A font of another height is dropped, since callers count on the height they asked for.
    if (ok && font->height == height) cache.fonts[slot] = std::move(font);
  }
  return cache.fonts[slot].get();
}

void ResetConsoleFont() { cache = FontCache{}; }
namespace {
const StateReset consoleFontReset(StateFloor::kMachine, ResetConsoleFont);
}  // namespace

}  // namespace qor
