// One UTF-8 rule for typed text and program texts: whole-string decoding
// follows the terminal's byte stepper, malformed forms become U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp437.h"

namespace {

// The tests decode whole strings and compare code points, tell malformed bytes from a written
// U+FFFD, and map code points to CP437 bytes. DecodeUtf8 moves the index past what it has read,
// which is what ends the loop here.
std::vector<char32_t> DecodeAll(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) out.push_back(qor::DecodeUtf8(text, i));
  return out;
}

TEST(Utf8, WholeStringsDecodeByTheStepperRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> decoded;
  };
  // C0 can never begin a character, so C0 and AF each give a replacement. E0 80 AF is read to its
  // full length before it is rejected and gives only one, as do the surrogate and the value above
  // U+10FFFF.
  const Case cases[] = {
      {"ASCII and controls", "a\t\x7F", {'a', '\t', 0x7F}},
      {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE4, 0x20AC, 0x1F600}},
      {"overlong slash", "\xC0\xAF/", {0xFFFD, 0xFFFD, '/'}},
      {"overlong three-byte form", "\xE0\x80\xAFx", {0xFFFD, 'x'}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
      {"stray continuation", "\x80z", {0xFFFD, 'z'}},
      {"cut short by ASCII: the ASCII byte stays", "\xE2\x82x", {0xFFFD, 'x'}},
      {"cut short by a new lead byte", "\xE2\xC3\xBC", {0xFFFD, 0xFC}},
      {"ends inside a sequence", "ok\xE2\x82", {'o', 'k', 0xFFFD}},
      {"U+FFFD written as such", "\xEF\xBF\xBD", {0xFFFD}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.decoded) << c.what;
}

TEST(Utf8, MalformedIsToldFromAWrittenReplacementCharacter) {
  // Both parts decode to U+FFFD, so the code point alone cannot tell them apart; MalformedUtf8
  // also gets the range of bytes it came from.
  const std::string text = "\xEF\xBF\xBD\xC0\xAF";
  size_t i = 0;
  char32_t cp = qor::DecodeUtf8(text, i);
  EXPECT_FALSE(qor::MalformedUtf8(text, 0, i, cp));
  const size_t from = i;
  cp = qor::DecodeUtf8(text, i);
  EXPECT_TRUE(qor::MalformedUtf8(text, from, i, cp));
}

TEST(Utf8, LookAlikesTypedForTheSameGlyph) {
  // Greek beta and sharp s share one glyph, as do mu and the micro sign. The euro sign has no
  // place in CP437, and the tab is not taken for a glyph: both give -1.
  const std::pair<char32_t, int> cases[] = {{0x03B2, 0xE1}, {0x00DF, 0xE1}, {0x03BC, 0xE6}, {0x00B5, 0xE6},
                                            {0x2211, 0xE4}, {0x2126, 0xEA}, {0x20AC, -1},   {0x0009, -1}};
  for (const auto& [cp, byte] : cases)
    EXPECT_EQ(qor::UnicodeToCp437(cp), byte) << std::hex << static_cast<unsigned>(cp);
}

}  // namespace
