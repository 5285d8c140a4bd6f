#include "Cp437.h"

namespace qordoc {

char32_t Cp437ToUnicode(uint8_t byte) {
  // The viewer shows NUL as a blank; the tool keeps it as NUL.
  return byte == 0 ? 0 : qor::kCp437ToUnicode[byte];
}

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    if (Cp437ToUnicode(static_cast<uint8_t>(b)) == codePoint) return b;
  }
  // Common look-alikes that authors type for the same glyph.
  switch (codePoint) {
    case 0x03B2: return 0xE1;  // Greek beta, drawn as sharp s
    case 0x03BC: return 0xE6;  // Greek mu
    case 0x2211: return 0xE4;  // n-ary sum
    case 0x2126: return 0xEA;  // ohm sign
    default: return -1;
  }
}

bool NextUtf8(std::string_view text, size_t& pos, char32_t& c) {
  const auto b0 = static_cast<uint8_t>(text[pos++]);
  if (b0 < 0x80) {
    c = b0;
    return true;
  }
  int more = 0;
  if ((b0 & 0xE0) == 0xC0) {
    more = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    more = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    more = 3;
    c = b0 & 0x07;
  } else {
    return false;
  }
  for (int i = 0; i < more; ++i) {
    if (pos >= text.size()) return false;
    const auto b = static_cast<uint8_t>(text[pos]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
    ++pos;
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  return c >= kMin[more] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace qordoc
