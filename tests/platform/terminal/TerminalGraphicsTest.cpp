// Pictures on a terminal: the method chosen from the terminal's answers,
// each encoder's bytes read back, and the crosshair costing only the cells
// it touches.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/Base64.h"
#include "platform/terminal/BlockPictures.h"
#include "platform/terminal/KittyPictures.h"
#include "platform/terminal/PictureScaling.h"
#include "platform/terminal/PngImage.h"
#include "platform/terminal/SixelPictures.h"
#include "platform/terminal/TerminalGraphics.h"

namespace qor {
namespace {

// Collects six bits a character and emits a byte once eight are pending. Padding and other
// characters outside the alphabet are skipped, and leftover bits are dropped: "Zg==" gives 25 and
// 32, so v is 1632 with 12 bits, the byte 1632 >> 4 = 102 ('f') goes out and four zero bits stay
// behind.
std::vector<uint8_t> Unbase64(const std::string& s) {
  std::vector<uint8_t> out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : s) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also finds the string's terminator, so without the test for zero a NUL in the input
    // would count as value 64.
    const char* p = c ? std::strchr(table, c) : nullptr;
    if (!p) continue;
    // v is not masked: bits already emitted move up and out of the unsigned word, and the cast
    // below keeps just the newest eight.
    v = v << 6 | static_cast<uint32_t>(p - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(v >> bits));
    }
  }
  return out;
}

// size is the room given to zlib, not a demand. Longer data makes uncompress fail and yields an
// empty vector, shorter data shrinks the result, so comparing with the expected bytes checks the
// length too.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, size_t size) {
  std::vector<uint8_t> out(size);
  uLongf n = static_cast<uLongf>(size);
  if (uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())) != Z_OK) return {};
  out.resize(n);
  return out;
}

// The payloads of every kitty graphics command in a byte string, joined.
std::string KittyPayload(const std::string& s, std::vector<std::string>* controls = nullptr) {
  std::string payload;
  for (size_t at = s.find("\x1b_G"); at != std::string::npos; at = s.find("\x1b_G", at + 1)) {
    const size_t end = s.find("\x1b\\", at);
    // A command without a payload has no semicolon of its own, so this may find one in a later
    // command or none. Hence the controls end at whichever comes first, semicolon or terminator,
    // and a payload is taken only if the semicolon precedes the terminator.
    const size_t semi = s.find(';', at);
    if (controls) controls->push_back(s.substr(at + 3, std::min(semi, end) - at - 3));
    if (semi < end) payload += s.substr(semi + 1, end - semi - 1);
  }
  return payload;
}

// The same size always gives the same bytes, which the tests rely on when they build a second
// frame and declare its picture unchanged.
std::vector<uint8_t> Picture(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // Sixteen colours in noise, as a picture that does not compress to nothing.
  uint32_t r = 17;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // The unsigned product wraps by design. The top four bits pick the colour, as the low bits of
    // such a generator repeat quickly. The first step gives 1042201148, top bits 3, hence the
    // pixel (51, 111, 171).
    r = r * 1664525u + 1013904223u;
    for (int c = 0; c < 3; ++c) rgb[i + c] = static_cast<uint8_t>(((r >> 28) * 17 + c * 60) & 0xFF);
  }
  return rgb;
}

// The rows fix the precedence: tmux, told by the flag or by the version, rules out pictures even
// where kitty or sixel is reported; then kitty goes before sixel, sixel needs a known cell size,
// and iTerm2 is recognised by its version. Whatever is left gets blocks.
TEST(TerminalGraphicsTest, TheMethodFollowsTheTerminalsAnswers) {
  auto caps = [](bool kitty, bool sixel, const char* version, int cellWidth, int cellHeight) {
    TerminalCapabilities c;
    c.kittyGraphics = kitty;
    c.sixel = sixel;
    c.version = version;
    c.cellWidth = cellWidth;
    c.cellHeight = cellHeight;
    return c;
  };
  const struct {
    TerminalCapabilities caps;
    bool insideTmux;
    GraphicsMethod method;
  } cases[] = {
      {caps(true, true, "kitty(0.31)", 10, 20), false, GraphicsMethod::kKitty},
      {caps(true, false, "tmux 3.3a", 0, 0), false, GraphicsMethod::kBlocks},
      {caps(true, true, "", 8, 16), true, GraphicsMethod::kBlocks},
      {caps(false, true, "XTerm(388)", 8, 16), false, GraphicsMethod::kSixel},
      {caps(false, true, "XTerm(388)", 0, 0), false, GraphicsMethod::kBlocks},  // sixel without cell pixels
      {caps(false, false, "iTerm2 3.5.0", 0, 0), false, GraphicsMethod::kIterm2},
      {caps(false, false, "", 0, 0), false, GraphicsMethod::kBlocks},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseGraphicsMethod(c.caps, c.insideTmux), c.method) << c.caps.version;
}

// One, two and three bytes need two, one and no padding characters. Unbase64 skips padding, so a
// mistake in it would show here and not in the tests that read images back.
TEST(TerminalGraphicsTest, Base64) {
  const struct {
    std::string in, out;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(Base64(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.out);
}

TEST(TerminalGraphicsTest, KittyImagesReadBack) {
  const auto rgb = Picture(640, 480);
  // Sixteen colours in noise hold about four bits a pixel, so 307200 pixels stay far above one
  // chunk even when deflated. That makes the chunking checks below meaningful.
  const std::string bytes = KittyImage(rgb.data(), 640, 480, 3, 1, 1, 1, 80, 25, 0);
  std::vector<std::string> controls;
  const std::string payload = KittyPayload(bytes, &controls);
  ASSERT_GT(controls.size(), 1u);  // sent in chunks
  EXPECT_NE(controls[0].find("f=24,s=640,v=480,i=1"), std::string::npos);
  EXPECT_NE(controls[0].find("c=80,r=25"), std::string::npos);
  // In kitty's protocol m=1 announces more chunks and m=0 the last. The exact match also shows
  // that the last chunk repeats none of the first one's keys.
  EXPECT_EQ(controls.back(), "m=0");
  EXPECT_EQ(Inflate(Unbase64(payload), rgb.size()), rgb);
  // The protocol allows 4096 payload characters a chunk; the other 200 leave room for the
  // controls. A command with no terminator fails as well, since npos minus its position is huge.
  for (size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at + 1))
    EXPECT_LE(bytes.find("\x1b\\", at) - at, 4096u + 200u);
}

TEST(TerminalGraphicsTest, PngReadsBack) {
  const auto rgb = Picture(5, 3);
  const auto png = PngImage(rgb.data(), 5, 3);
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, CRC 4. Width and
  // height are big-endian at 16 and 20, so their low bytes are at 19 and 23, and the next chunk
  // begins at 33.
  ASSERT_GT(png.size(), 8u + 25u);
  EXPECT_EQ(png[1], 'P');
  // IHDR: width 5, height 3, 8-bit RGB; its CRC matches.
  EXPECT_EQ(png[19], 5);
  EXPECT_EQ(png[23], 3);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 2);
  // A PNG chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  EXPECT_EQ(png[29], static_cast<uint8_t>(crc >> 24));
  // IDAT inflates to the rows, each after a filter byte 0.
  const size_t idat = 33;
  const uint32_t length =
      static_cast<uint32_t>(png[idat] << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 | png[idat + 3]);
  std::vector<uint8_t> z(png.begin() + idat + 8, png.begin() + idat + 8 + length);
  // Each of the three rows is a filter byte and 5 x 3 colour bytes, 16 in all.
  const auto raw = Inflate(z, 3 * 16);
  ASSERT_EQ(raw.size(), 48u);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 1, raw.begin() + 16),
            std::vector<uint8_t>(rgb.begin(), rgb.begin() + 15));
}

// Six rows are exactly one sixel band. A full column of six pixels is 63 + 63 = 126, the character
// '~', and "!5~" repeats it five times, once for each column of a half.
TEST(TerminalGraphicsTest, SixelRegistersAndRuns) {
  // 10 x 6: left half black, right half white.
  std::vector<uint8_t> rgb(10 * 6 * 3, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 5; x < 10; ++x)
      for (int c = 0; c < 3; ++c) rgb[(y * 10 + x) * 3 + c] = 255;
  const std::string s = SixelImage(rgb.data(), 10, 6);
  EXPECT_EQ(s.rfind("\x1bP0;1q\"1;1;10;6", 0), 0u);
  EXPECT_NE(s.find("#0;2;0;0;0"), std::string::npos);
  // Sixel colour components are percentages, so 255 becomes 100.
  EXPECT_NE(s.find("#1;2;100;100;100"), std::string::npos);
  // Both colours in one pass: the white goes on where the black ends.
  // No new band after the last: xterm would scroll at one on its last row.
  EXPECT_EQ(s.substr(s.size() - 12), "#0!5~#1!5~\x1b\\");
}

TEST(TerminalGraphicsTest, BlockCellsKeepThinLinesInTheirQuarters) {
  // 640 x 400: cells of 8 x 16 pixels, quarters of 4 x 8. Cell (0, 0) is
  // blue with a one-pixel white line down its right half and a few red dots.
  std::vector<uint8_t> rgb(640 * 400 * 3, 0);
  auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) set(x, y, 0, 0, 170);
  // Column 6 lies in the right quarters, columns 4 to 7. The line is 16 of the cell's 128 pixels,
  // against 110 blue and 2 red, so averaging the cell would wash it out.
  for (int y = 0; y < 16; ++y) set(6, y, 255, 255, 255);
  set(1, 1, 170, 0, 0);
  set(1, 9, 170, 0, 0);
  const BlockCell cell = BlockCellOf(rgb.data(), 640, 400, 0, 0);
  EXPECT_EQ(cell.background[2], 170);
  EXPECT_EQ(cell.foreground[0], 255);  // white stands out more than the red dots
  EXPECT_EQ(cell.quadrants, 0b1010);   // both right quarters
  EXPECT_EQ(BlockCellBytes(cell), "\x1b[38;2;255;255;255;48;2;0;0;170m\xe2\x96\x90");  // U+2590
  // Cell (5, 5) covers x 40 to 47 and y 80 to 95, which stayed black. With a single colour no
  // quarter is set and the cell is written as a space.
  const BlockCell plain = BlockCellOf(rgb.data(), 640, 400, 5, 5);
  EXPECT_EQ(plain.quadrants, 0);
  EXPECT_EQ(BlockCellBytes(plain), "\x1b[38;2;0;0;0;48;2;0;0;0m ");
}

// Builds both views of a frame: picture is the noise alone, shown is the same with the crosshair
// painted in, white along its two axes and black in the rest of its footprint. The position given
// must match the painted pixels, as the encoders get both.
GraphicsFrame Frame(int w, int h, int crossX, int crossY) {
  GraphicsFrame f;
  f.width = w;
  f.height = h;
  f.picture = Picture(w, h);
  f.shown = f.picture;
  f.crosshairDrawn = true;
  f.crosshairX = crossX;
  f.crosshairY = crossY;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const int x = crossX + dx, y = crossY + dy;
      // Near an edge the footprint reaches outside. Unclipped, a pixel beyond the right margin
      // would land in the next row, and one above or below would be written outside the buffer.
      if (x < 0 || y < 0 || x >= w || y >= h || !InCrosshairFootprint(dx, dy)) continue;
      for (int c = 0; c < 3; ++c) f.shown[(static_cast<size_t>(y) * w + x) * 3 + c] = dx == 0 || dy == 0 ? 255 : 0;
    }
  return f;
}

TEST(TerminalGraphicsTest, AMovingCrosshairCostsItsCellsNotThePicture) {
  for (GraphicsMethod method :
       {GraphicsMethod::kKitty, GraphicsMethod::kSixel, GraphicsMethod::kIterm2, GraphicsMethod::kBlocks}) {
    SCOPED_TRACE(static_cast<int>(method));
    // Declared before t, whose writer refers to it: locals are destroyed in reverse order, so the
    // string outlives the object.
    std::string out;
    TerminalCapabilities caps;
    caps.cellWidth = 8;
    caps.cellHeight = 16;
    TerminalGraphics t(method, caps, [&](std::string_view s) { out += s; });
    GraphicsFrame f = Frame(640, 480, 100, 100);
    t.Present(f);
    const size_t whole = out.size();
    out.clear();
    GraphicsFrame moved = Frame(640, 480, 300, 200);
    // True to the data, since Frame makes the same noise for the same size; only the crosshair in
    // shown differs.
    moved.pictureChanged = false;
    t.Present(moved);
    EXPECT_GT(out.size(), 0u);
    // The step must cost less than a twentieth of the whole picture; multiplying avoids the
    // rounding of a division.
    EXPECT_LT(out.size() * 20, whole);
    out.clear();
    t.Present(moved);  // nothing moved: nothing sent
    EXPECT_EQ(out.size(), 0u);
    t.Remove();
    EXPECT_FALSE(out.empty());
  }
}

TEST(TerminalGraphicsTest, TheKittyCrosshairIsItsOwnImage) {
  std::string out;
  TerminalGraphics t(GraphicsMethod::kKitty, {}, [&](std::string_view s) { out += s; });
  t.Present(Frame(320, 200, 160, 100));
  std::vector<std::string> controls;
  KittyPayload(out, &controls);
  bool picture = false, cross = false;
  for (const auto& c : controls) {
    picture = picture || c.find("i=1,") != std::string::npos;
    // f=32 is RGBA, so the image can be transparent around the cross, and z=1 stacks it above the
    // picture. The comma after the number keeps ids such as 20 from matching.
    cross = cross || (c.find("f=32") != std::string::npos && c.find("i=2,") != std::string::npos &&
                      c.find("z=1") != std::string::npos);
  }
  EXPECT_TRUE(picture);
  EXPECT_TRUE(cross);
  out.clear();
  // shown still contains the painted cross; only the flag says it is gone. The single delete
  // expected below proves that the flag decides and that the picture, image 1, is not sent again.
  GraphicsFrame gone = Frame(320, 200, 160, 100);
  gone.crosshairDrawn = false;
  gone.pictureChanged = false;
  t.Present(gone);
  EXPECT_EQ(out, KittyDelete(2));
}

TEST(TerminalGraphicsTest, ScalingInventsNoColours) {
  const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  const auto big = ScaleNearest(rgb.data(), 2, 2, 5, 3);
  ASSERT_EQ(big.size(), 45u);
  // The source reds are 1, 4, 7 and 10, all one more than a multiple of three. A blend of
  // neighbours gives itself away: 1 and 4 average to 2, and (2 - 1) % 3 is 1.
  for (size_t i = 0; i < big.size(); i += 3) EXPECT_EQ((big[i] - 1) % 3, 0) << i;
  EXPECT_EQ(big[0], 1);
  // Index 42 is the red of the fifteenth and last pixel, which must come from the source's last.
  EXPECT_EQ(big[42], 10);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST(TerminalGraphicsTest, TextPausesWhileAPictureIsShownAndResendsAfterInvalidate) {
  std::string out;
  std::vector<bool> pauses;
  TerminalGraphics t(GraphicsMethod::kBlocks, {}, [&](std::string_view s) { out += s; });
  t.SetTextPause([&](bool p) { pauses.push_back(p); });
  GraphicsFrame f = Frame(320, 200, 10, 10);
  t.Present(f);
  f.pictureChanged = false;
  t.Present(f);
  EXPECT_EQ(pauses, (std::vector<bool>{true}));
  // Covers both calls so far. The resend can only equal it if the second Present, with nothing
  // changed, sent nothing.
  const size_t whole = out.size();
  out.clear();
  t.Invalidate();
  t.Present(f);  // nothing changed, but the terminal lost it: everything again
  EXPECT_EQ(out.size(), whole);
  t.Remove();
  // Invalidate makes the pause be announced a second time, so a receiver must accept true twice in
  // a row; Remove lifts it once.
  EXPECT_EQ(pauses, (std::vector<bool>{true, true, false}));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A direct-colour setting in the second string wins over everything for the colours, but not for
// erasing, which stays off inside GNU screen. Screen is known by its flag or by a TERM starting
// with "screen", unless the tmux flag is set; there the colour count picks 256 or 16.
TEST(TerminalGraphicsTest, SymbolsUse24BitColourExceptInsideGnuScreen) {
  const struct {
    PictureEnvironment env;
    SymbolColours colours;
    bool erases;
  } cases[] = {
      {{"xterm", "", false, false, 8}, SymbolColours::kDirect, true},  // xterm takes 24 bits whatever terminfo says
      {{"xterm-256color", "truecolor", false, false, 256}, SymbolColours::kDirect, true},
      {{"screen", "", true, false, 8}, SymbolColours::k16, false},
      {{"screen.xterm-256color", "", true, false, 256}, SymbolColours::k256, false},
      {{"screen-256color", "", false, false, 256}, SymbolColours::k256, false},  // screen over ssh: no STY
      {{"xterm", "", true, false, 8}, SymbolColours::k16, false},                // TERM changed inside screen
      {{"screen", "", false, true, 8}, SymbolColours::kDirect, true},            // tmux converts colours itself
      {{"screen", "24bit", true, false, 8}, SymbolColours::kDirect, false},      // the user says so
      {{"linux", "", false, false, 8}, SymbolColours::k16, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.term);
    const SymbolTerminal t = ChooseSymbolTerminal(c.env);
    EXPECT_EQ(t.colours, c.colours);
    EXPECT_EQ(t.erasesInColour, c.erases);
  }
}

// For the tan C08040 squared RGB distance gives 22² + 43² + 64² = 6429 to brown AA5500 but 63² +
// 43² + 21² = 6259 to bright red FF5555, so a plain distance would fail that row.
TEST(TerminalGraphicsTest, TheNearestColourIsTheOneThatLooksNearest) {
  const struct {
    uint32_t rgb;
    SymbolColours colours;
    uint32_t nearest;
    const char* parameter;  // as a background
  } cases[] = {
      {0x0000AA, SymbolColours::k16, 0x0000AA, "44"},  // the VGA blue is ANSI blue
      {0x5555FF, SymbolColours::k16, 0x5555FF, "104"},
      {0xB00010, SymbolColours::k16, 0xAA0000, "41"},
      {0xC08040, SymbolColours::k16, 0xAA5500, "43"},  // tan: brown, where plain RGB distance says bright red
      {0x0000AA, SymbolColours::k256, 0x0000AF, "48;5;19"},
      {0x808080, SymbolColours::k256, 0x808080, "48;5;244"},
      {0x123456, SymbolColours::kDirect, 0x123456, "48;2;18;52;86"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(NearestSymbolColour(c.rgb, c.colours), c.nearest);
    // Backgrounds are 40 + n, or 100 + n for the bright half. In the 256-colour palette 0000AF is
    // cube entry 16 + 3 = 19, and 808080 is grey step 12, 232 + 12 = 244. Direct colour is passed
    // through in decimal.
    EXPECT_EQ(ColourParameter(c.rgb, true, c.colours), c.parameter);
  }
}

TEST(TerminalGraphicsTest, SymbolsWithoutDirectColourSendOnlyTheTerminalsColours) {
  for (SymbolColours colours : {SymbolColours::k16, SymbolColours::k256}) {
    SCOPED_TRACE(static_cast<int>(colours));
    std::string out;
    // These settings make the terminal choice come out as the palette under test: 256 colours
    // inside screen give k256, 8 give k16.
    const PictureEnvironment screen{"screen", "", true, false, colours == SymbolColours::k256 ? 256 : 8};
    TerminalGraphics t(
        GraphicsMethod::kBlocks, {}, [&](std::string_view s) { out += s; }, screen);
    t.SetPlacement(PlaceScreen(100, 30), 8, 16);  // the border too
    GraphicsFrame f = Frame(320, 200, 10, 10);
    t.Present(f);
    // "8;2;" is common to 38;2 and 48;2, so one search covers foregrounds and backgrounds.
    EXPECT_EQ(out.find("8;2;"), std::string::npos);
    // Without this, output that set no colours at all would pass the check above.
    EXPECT_NE(out.find(colours == SymbolColours::k16 ? "\x1b[4" : "\x1b[48;5;"), std::string::npos);
    // Blanks written, not erased: GNU screen would erase in its own colour.
    EXPECT_EQ(out.find('X'), std::string::npos);
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A palette PNG read back: its bit depth and pixels as RGB.
std::vector<uint8_t> ReadIndexedPng(const std::vector<uint8_t>& png, int& bits) {
  int width = 0, height = 0;
  std::vector<uint8_t> palette, z;
  // Chunks start after the 8-byte signature; each step is the data length plus 12 for length, type
  // and CRC. The loop condition guards the reading of length and type.
  for (size_t at = 8; at + 8 <= png.size();) {
    const size_t length = static_cast<size_t>(png[at]) << 24 | static_cast<size_t>(png[at + 1]) << 16 |
                          static_cast<size_t>(png[at + 2]) << 8 | png[at + 3];
    const std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
    const auto data = png.begin() + static_cast<long>(at) + 8;
    if (type == "IHDR") {
      width = data[2] << 8 | data[3];
      height = data[6] << 8 | data[7];
      bits = data[8];
      // Colour type 3 means palette entries. Anything else returns no pixels, which makes the
      // caller's comparison fail.
      if (data[9] != 3) return {};
    } else if (type == "PLTE") {
      palette.assign(data, data + static_cast<long>(length));
    } else if (type == "IDAT") {
      // The data of several IDAT chunks form one zlib stream, so they are joined before inflating.
      z.insert(z.end(), data, data + static_cast<long>(length));
    }
    at += length + 12;
  }
  // Rows are padded to whole bytes: 320 pixels take 40 bytes at 1 bit, 160 at 4 and 320 at 8.
  const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;
  const std::vector<uint8_t> raw = Inflate(z, (stride + 1) * static_cast<size_t>(height));
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height && raw.size() == (stride + 1) * static_cast<size_t>(height); ++y) {
    // Only unfiltered rows are understood, as filters are not undone here.
    if (raw[static_cast<size_t>(y) * (stride + 1)] != 0) return {};
    for (int x = 0; x < width; ++x) {
      const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
      const uint8_t byte = raw[static_cast<size_t>(y) * (stride + 1) + 1 + bit / 8];
      // PNG packs pixels from the high bits down. At 4 bits, pixel 0 is shifted by 8 - 4 - 0 = 4
      // and pixel 1 by 8 - 4 - 4 = 0, then masked with 15.
      const size_t entry = static_cast<size_t>(byte >> (8 - bits - static_cast<int>(bit % 8)) & ((1 << bits) - 1));
      rgb.insert(rgb.end(), palette.begin() + static_cast<long>(entry * 3),
                 palette.begin() + static_cast<long>(entry * 3 + 3));
    }
  }
  return rgb;
}

// kitty is sent the picture as a PNG (f=100) of a palette as few bits deep
// as its colours need: 2 colours in 1 bit, 16 in 4, 256 in 8.
TEST(TerminalGraphicsTest, TheKittyPictureIsAPalettePngOfItsPixels) {
  const struct { int colours, bits; } cases[] = {{2, 1}, {16, 4}, {256, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    GraphicsFrame f;
    f.width = 320;
    f.height = 200;
    f.picture.resize(320 * 200 * 3);
    for (size_t i = 0; i < f.picture.size(); i += 3) {
      // i / 3 is the pixel and i / 960 the row. Seven has no factor in common with 2, 16 or 256,
      // so each row of 320 pixels runs through all values of k, and the picture has exactly the
      // stated number of colours.
      const auto k = static_cast<uint8_t>((i / 3 * 7 + i / 960) % static_cast<size_t>(c.colours));
      f.picture[i] = k;
      f.picture[i + 1] = static_cast<uint8_t>(255 - k);
      f.picture[i + 2] = static_cast<uint8_t>(k * 3);
    }
    f.shown = f.picture;
    std::string out;
    TerminalGraphics t(GraphicsMethod::kKitty, {}, [&](std::string_view s) { out += s; });
    t.Present(f);
    std::vector<std::string> controls;
    const std::string payload = KittyPayload(out, &controls);
    ASSERT_FALSE(controls.empty());
    EXPECT_NE(controls[0].find("f=100,i=1,"), std::string::npos);
    // o=z would tell kitty that the payload itself is zlib data; a PNG already carries its own
    // compression.
    EXPECT_EQ(controls[0].find("o=z"), std::string::npos);
    int bits = 0;
    EXPECT_EQ(ReadIndexedPng(Unbase64(payload), bits), f.picture);
    EXPECT_EQ(bits, c.bits);
  }
}

}  // namespace
}  // namespace qor
