/*
 * Converts text between UTF-8 and code page 437, one character at a time.
 */
#include "base/Cp437.h"

namespace qor {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E4 gives C3 A4: the upper bits 3, then the lower six bits 24 hex.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeUtf8(utf8, i);
    const int b = cp < 0x20 ? static_cast<int>(cp) : UnicodeToCp437(cp);
    // A character without a code page 437 form is dropped, so the result can have fewer
    // characters.
    if (b >= 0) out += static_cast<char>(b);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes.
  for (unsigned char c : cp437) AppendUtf8(out, kCp437ToUnicode[c]);
  return out;
}

}  // namespace qor
