// Code page 437 <-> Unicode, the fixed 256-entry table the tool converts through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Cp437.h"
#include "base/UpperCase.h"

namespace qordoc {

// The Unicode code point shown for a code page 437 byte.
char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte for a code point, or -1 when it has no form there.
int UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
using qor::AppendUtf8;

// Decodes one UTF-8 character at text[pos]; advances pos. Returns false on a
// malformed sequence (pos then points past the offending byte).
bool NextUtf8(std::string_view text, size_t& pos, char32_t& codePoint);

// The viewer's upper-case rule: a-z and the letters ae oe ue e-acute a-ring
// c-cedilla ae-ligature n-tilde become their capitals.
inline uint8_t UpperCaseCp437(uint8_t byte) { return qor::UpperCase(byte); }
// A whole code page 437 name by that rule.
inline std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(UpperCaseCp437(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace qordoc
