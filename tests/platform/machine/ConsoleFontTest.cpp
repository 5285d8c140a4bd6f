// Reading PC console fonts: both PSF versions, the Unicode table that maps
// each code page 437 byte to its glyph, and fonts that are not fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/ConsoleFont.h"

namespace qor {
namespace {

using Bytes = std::vector<uint8_t>;

// A PSF 1 font of four 8-row glyphs, glyph g filled with the byte 0x11 * (g + 1),
// with a Unicode table: glyph 0 is 'A', glyph 1 is U+263A and 'a', glyph 2
// only a sequence, glyph 3 U+2500.
Bytes Psf1() {
  Bytes b{0x36, 0x04, 0x02, 8};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), 8, static_cast<uint8_t>(g < 4 ? 0x11 * (g + 1) : 0));
  auto u = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  u('A');
  u(0xFFFF);
  u(0x263A);
  u('a');
  u(0xFFFF);
  u(0xFFFE);
  u('B');
  u(0x0301);
  u(0xFFFF);
  u(0x2500);
  u(0xFFFF);
  for (int g = 4; g < 256; ++g) u(0xFFFF);
  return b;
}

Bytes Psf2(uint32_t width) {
  Bytes b;
  auto le = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le(0x864AB572u);
  le(0);
  le(32);
  le(1);
  le(2);
  le(14);
  le(14);
  le(width);
  b.insert(b.end(), 14, 0x3C);
  b.insert(b.end(), 14, 0x42);
  const std::string table = "\xC3\xA4\xFF\xE2\x95\x94Z\xFF";  // ä | ╔ and Z
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(ConsoleFontTest, Psf1WithAUnicodeTable) {
  const Bytes b = Psf1();
  Cp437Font font;
  ASSERT_TRUE(ParsePsfFont(b.data(), b.size(), font));
  EXPECT_EQ(font.height, 8);
  EXPECT_EQ(font.rows['A'][0], 0x11);
  EXPECT_EQ(font.rows[0x01][7], 0x22);  // ☺ is byte 1
  EXPECT_EQ(font.rows['a'][3], 0x22);
  EXPECT_FALSE(font.present['B']);      // only as part of a sequence
  EXPECT_EQ(font.rows[0xC4][0], 0x44);  // ─
  EXPECT_FALSE(font.present['C']);
}

TEST(ConsoleFontTest, Psf2WithUtf8Table) {
  const Bytes b = Psf2(8);
  Cp437Font font;
  ASSERT_TRUE(ParsePsfFont(b.data(), b.size(), font));
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.rows[0x84][13], 0x3C);  // ä
  EXPECT_EQ(font.rows[0xC9][0], 0x42);   // ╔
  EXPECT_EQ(font.rows['Z'][5], 0x42);
}

TEST(ConsoleFontTest, WhatIsNotAFontIsRefused) {
  Bytes truncated = Psf1();
  truncated.resize(100);
  const Bytes wide = Psf2(16);
  const Bytes garbage(600, 0x36);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {{"empty", {}},
               {"truncated glyphs", truncated},
               {"16 pixels wide", wide},
               {"no magic", garbage},
               {"zero height", Bytes{0x36, 0x04, 0x00, 0}}};
  for (const auto& c : cases) {
    Cp437Font font;
    EXPECT_FALSE(ParsePsfFont(c.bytes.data(), c.bytes.size(), font)) << c.what;
  }
}

TEST(ConsoleFontTest, TheInstalledFontsCoverCodePage437) {
  for (int height : {8, 14, 16}) {
    const Cp437Font* font = FontForHeight(height);
    if (!font) GTEST_SKIP() << "no console font installed";
    EXPECT_EQ(font->height, height);
    for (uint8_t c : {uint8_t{'A'}, uint8_t{0x84}, uint8_t{0xC9}, uint8_t{0xDB}, uint8_t{0xE1}}) {
      ASSERT_TRUE(font->present[c]) << height << " " << int(c);
      int bits = 0;
      for (int r = 0; r < height; ++r) bits += font->rows[c][r] != 0;
      EXPECT_GT(bits, 0);
    }
  }
  EXPECT_EQ(FontForHeight(12), nullptr);
}

}  // namespace
}  // namespace qor
