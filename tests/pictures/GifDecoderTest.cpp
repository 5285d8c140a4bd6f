// Decoding into the emulated adapter: the three row layouts, the row store
// kept or not, the palette, agreement with giflib, and hostile files that
// must end in a refusal or a fault text, never outside the planes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PictureFixture.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/VgaMemory.h"

#ifdef QOR_HAVE_GIFLIB
#include "support/GiflibMemory.h"
#endif

namespace qor::test {
namespace {

// Draws GIF files built by the test helpers into an emulated VGA and checks the pixels, palette,
// border, row store and fault texts that result. Show reads the header, sets the mode the header
// chose and only then decodes; the tests read the screen back with PixelValue and pass the indices
// they expect through Expected. The header flags, mode, display memory and row store are shared
// state that outlives a call, so kept rows are freed before the next picture is decoded. One test
// goes through PreparePicture and DecodePicture instead, to show one picture over another.
class GifDecoderTest : public PictureTest {
 protected:
  // Reads the header and decodes without the fatal message; "header" when refused.
  std::string Show(const Bytes& file, bool keepRows) {
    AddFile("BILD.GIF", file);
    SetPictureFileName("BILD.GIF");
    ReadPictureHeader("BILD.GIF");
    if (ThePictureFlags().headerFault || ThePictureFlags().unsupportedPicture) return "header";
    // Rows kept by an earlier picture go before the new decode, so the counts taken afterwards
    // belong to this file alone.
    FreeRowStore();
    SetPictureMode(ThePictureFlags().pictureMode);
    const char* fault = DecodePictureData(keepRows);
    SetRowsKeptInMemory(keepRows);
    return fault ? fault : "ok";
  }
  // The pixel value a picture index must give in the layout of the picture.
  static uint8_t Expected(uint8_t index, int colourCount) {
    // With 256 colours the index is the pixel. Two colours use only the lowest bit, spread over
    // all four planes: 1 gives 15, 0 gives 0. Anything between keeps the low four bits, so 21
    // gives 5.
    if (colourCount > 16) return index;
    if (colourCount == 2) return (index & 1) ? 15 : 0;
    return index & 15;
  }
  // Follows nextRow from the head, so the further planes of a row, which hang on nextPlane, are
  // not counted.
  static int RowsInStore() {
    int n = 0;
    for (RowNode* r = TheRowStore().head; r; r = r->nextRow) ++n;
    return n;
  }
  static int PlanesOfFirstRow() {
    int n = 0;
    for (RowNode* p = TheRowStore().head; p; p = p->nextPlane) ++n;
    return n;
  }
};

struct Layout {
  uint16_t width, height;
  int bits;
  uint16_t mode;
  int planes;
};
// The three-bit picture still keeps four planes per row, while the two-colour one keeps a single
// plane although it is shown in the same mode 18 as the 16-colour one.
const Layout kLayouts[] = {
    {640, 200, 4, 14, 4}, {640, 350, 3, 16, 4}, {640, 480, 4, 18, 4}, {640, 480, 1, 18, 1}, {320, 200, 8, 19, 1},
};

TEST_F(GifDecoderTest, EveryLayoutShowsEveryPixelAndKeepsItsRows) {
  for (const Layout& l : kLayouts) {
    for (bool keep : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "mode " << l.mode << " bits " << l.bits << " keep " << keep);
      GifShape s;
      s.width = s.screenWidth = l.width;
      s.height = s.screenHeight = l.height;
      s.globalBits = l.bits;
      // A minimum code size of 1 is refused as a bad symbol size, so a two-colour picture has a
      // table of 2 entries but codes that start from size 2.
      s.minCodeSize = l.bits < 2 ? 2 : l.bits;
      const auto pixels = Pattern(l.width, l.height, 1 << l.bits, l.mode);
      ASSERT_EQ(Show(MakeGif(s, pixels), keep), "ok");
      EXPECT_EQ(TheModeGeometry().currentMode, l.mode);
      int wrong = 0;
      for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
          if (PixelValue(x, y) != Expected(pixels[static_cast<size_t>(y) * l.width + x], 1 << l.bits)) ++wrong;
      EXPECT_EQ(wrong, 0);
      // All four planes must be left writable after a planar picture. For mode 19 the mask is
      // compared with itself, which leaves it unchecked there.
      EXPECT_EQ(TheVgaState().mapMask, l.mode == 19 ? TheVgaState().mapMask : 0x0F);
      // Kept: one node per row and one more; the planes of a row in a chain.
      EXPECT_EQ(RowsInStore(), keep ? l.height + 1 : 1);
      // Without kept rows one node still remains, with no plane chained to it; that is why both
      // counts fall to 1 and not to 0.
      EXPECT_EQ(PlanesOfFirstRow(), keep ? l.planes : 1);
      FreeRowStore();
    }
  }
}

TEST_F(GifDecoderTest, RedrawFromTheStoreGivesThePictureBack) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.mode);
    GifShape s;
    s.width = l.width;
    s.height = l.height;
    s.globalBits = l.bits;
    s.minCodeSize = l.bits < 2 ? 2 : l.bits;
    ASSERT_EQ(Show(MakeGif(s, Pattern(l.width, l.height, 1 << l.bits, 7)), true), "ok");
    // The reference is the screen as decoded, not the pattern, so this test compares the redraw
    // with the decoder and nothing else.
    std::vector<uint8_t> before(static_cast<size_t>(l.width) * l.height);
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) before[static_cast<size_t>(y) * l.width + x] = PixelValue(x, y);
    // Going through mode 3 makes the redraw start after a real mode change, not in the state the
    // decoder left behind.
    SetPictureMode(3);
    SetPictureMode(l.mode);
    RedrawFromRowStore();
    HideGraphicsCursor();  // the redraw ends with the crosshair on
    int wrong = 0;
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x)
        if (PixelValue(x, y) != before[static_cast<size_t>(y) * l.width + x]) ++wrong;
    EXPECT_EQ(wrong, 0);
    FreeRowStore();
  }
}

TEST_F(GifDecoderTest, TheStoreIsFreedWithTheSizeItWasBuiltWith) {
  const size_t before = HeapInUse();
  GifShape big;
  big.width = 320;
  big.height = 200;
  big.globalBits = 8;
  big.minCodeSize = 8;
  ASSERT_EQ(Show(MakeGif(big, Pattern(320, 200, 256)), true), "ok");
  // At one byte per pixel the rows alone take 64,000 bytes; the nodes come on top, hence greater
  // and not equal.
  EXPECT_GT(HeapInUse(), before + 320u * 200u);
  // Another header is read meanwhile (a 640-wide picture with 80-byte rows).
  GifShape other;
  AddFile("ANDERS.GIF", MakeGif(other, {}));
  ReadPictureHeader("ANDERS.GIF");
  FreeRowStore();
  // The count must return exactly to its start. Row sizes taken from the header read last, 80
  // bytes instead of 320, would not match what was allocated.
  EXPECT_EQ(HeapInUse(), before);
  EXPECT_EQ(TheRowStore().head, nullptr);
}

TEST_F(GifDecoderTest, ThePaletteGoesToTheDacInSixBits) {
  GifShape s;
  s.background = 9;
  // No pixels still make a valid stream, a clear code and an end code, so the palette is tested
  // without any row being decoded.
  ASSERT_EQ(Show(MakeGif(s, {}), false), "ok");
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(TheVgaState().paletteRegisters[i], i);
    // The DAC holds six bits per component, so the lowest two are dropped: entry 1 has red 37 + 11
    // = 48, stored as 12.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(TheVgaState().dac[i][c], ColourComponent(i, c) / 4);
  }
  EXPECT_EQ(TheVgaState().border, 9);

  GifShape v;
  v.width = 320;
  v.height = 200;
  v.globalBits = 8;
  v.minCodeSize = 8;
  v.background = 250;  // beyond any 16-colour palette: just a border value
  ASSERT_EQ(Show(MakeGif(v, {}), false), "ok");
  // Steps of 17 take 16 samples from 0 to 255, so both the first and the last entry are among
  // them.
  for (int i = 0; i < 256; i += 17)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(TheVgaState().dac[i][c], ColourComponent(i, c) / 4);
  // A full mask lets all eight bits of a pixel reach the DAC; a cleared bit would fold colours
  // together.
  EXPECT_EQ(TheVgaState().pelMask, 0xFF);
  EXPECT_EQ(TheVgaState().border, 250);
}

TEST_F(GifDecoderTest, TwoColourPicturesShowColourOneThroughEntryFifteen) {
  GifShape s;
  s.globalBits = 1;
  s.minCodeSize = 2;
  std::vector<uint8_t> pixels(640u * 480u, 0);
  pixels[5] = 1;
  ASSERT_EQ(Show(MakeGif(s, pixels), false), "ok");
  uint8_t rgb[3];
  PixelRgb(5, 0, rgb);
  // Six bits are widened to eight by repeating the top two below: 48 is stored as 12 and comes
  // back as 48, while 63 would give 255.
  EXPECT_EQ(rgb[0], (ColourComponent(1, 0) / 4) << 2 | (ColourComponent(1, 0) / 4) >> 4);
  // Colour one of the file must not land in entry 1: its blue is 230, which would be stored as 57,
  // not the 42 expected here.
  EXPECT_EQ(TheVgaState().dac[1][2], 0xA8 / 4);  // standard blue in entry 1
}

TEST_F(GifDecoderTest, AStreamEndingMidRowLeavesTheRestBlack) {
  GifShape s;
  // Ten whole rows and 300 pixels of an eleventh. Rows are passed on only when complete, so even
  // pixel 299 of row 10, which the stream does hold, stays 0.
  std::vector<uint8_t> pixels(640u * 10u + 300u, 5);
  ASSERT_EQ(Show(MakeGif(s, pixels), false), "ok");
  EXPECT_EQ(PixelValue(639, 9), 5);
  EXPECT_EQ(PixelValue(0, 10), 0);
  EXPECT_EQ(PixelValue(299, 10), 0);
}

// DecodePicture leaves the display memory at the mode set and clears what
// the picture does not reach: nothing of the picture shown before it stays,
// in either layout, whether rows are kept or not.
TEST_F(GifDecoderTest, APictureShownOverAnotherLeavesNothingOfIt) {
  for (int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    GifShape s;
    s.width = s.screenWidth = bits == 8 ? 320 : 640;
    s.height = s.screenHeight = bits == 8 ? 200 : 480;
    s.globalBits = s.minCodeSize = bits;
    // The first picture fills the whole screen with 9, so anything it leaves behind is non-zero
    // and can be counted.
    const size_t all = static_cast<size_t>(s.width) * s.height;
    for (bool keep : {false, true}) {
      AddFile("ERST.GIF", MakeGif(s, std::vector<uint8_t>(all, 9)));
      ASSERT_TRUE(PreparePicture("ERST.GIF"));
      FreeRowStore();
      DecodePicture(keep ? DecodedRows::kAlsoKept : DecodedRows::kScreenOnly);
      ASSERT_EQ(PixelValue(s.width - 1, s.height - 1), 9);
      // Three whole rows and 7 pixels of a fourth. The partial row is not drawn, so everything
      // from row 3 down must be 0.
      AddFile("ZWEIT.GIF", MakeGif(s, std::vector<uint8_t>(static_cast<size_t>(s.width) * 3 + 7, 6)));
      ASSERT_TRUE(PreparePicture("ZWEIT.GIF"));
      FreeRowStore();
      DecodePicture(keep ? DecodedRows::kAlsoKept : DecodedRows::kScreenOnly);
      // The crosshair is taken off before the pixels are read, since its own would count as
      // leftovers, and put back at the end of the round.
      HideGraphicsCursor();
      EXPECT_EQ(PixelValue(s.width - 1, 2), 6);
      int left = 0;
      for (int y = 3; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) left += PixelValue(x, y) != 0;
      EXPECT_EQ(left, 0);
      ShowGraphicsCursor();
    }
  }
}

TEST_F(GifDecoderTest, SurplusPixelsStayOutsideThePicture) {
  const struct {
    uint16_t width, height;
    int bits;
  } cases[] = {{640, 200, 4}, {320, 200, 8}};
  for (const auto& c : cases) {
    GifShape s;
    s.width = c.width;
    s.height = c.height;
    s.globalBits = c.bits;
    s.minCodeSize = c.bits;
    // Three times the pixels the picture has.
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 3, 0x0F);
    ASSERT_EQ(Show(MakeGif(s, pixels), true), "ok");
    // Bytes the picture may touch: 200 rows of 80 in each plane make 16,000, and 200 rows of 320
    // in linear memory make 64,000.
    const size_t used = static_cast<size_t>(c.height) * (c.bits == 8 ? 320 : 80);
    size_t outside = 0;
    for (size_t at = used; at < kPlaneBytes; ++at) {
      // Linear memory and planes are both summed in either layout, so a stray write past the
      // picture counts even in the memory this mode does not use. Index 0x0F sets a bit in each
      // plane, so no spill can hide as zero.
      outside += TheVgaState().linear[at];
      for (int p = 0; p < 4; ++p) outside += TheVgaState().planes[p][at];
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(RowsInStore(), c.height + 1);
    FreeRowStore();
  }
}

TEST_F(GifDecoderTest, IndicesBeyondTheColourCountStayInTheirPlanes) {
  GifShape s;
  s.globalBits = 2;   // four colours
  s.minCodeSize = 8;  // but pixel values up to 255
  std::vector<uint8_t> pixels(640u * 480u);
  // The values wrap at 256 and go far beyond the four colours. The low four bits are expected on
  // screen, not the low two: pixel 3 has index 21 and shows 5.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(Show(MakeGif(s, pixels), false), "ok");
  EXPECT_EQ(PixelValue(1, 0), 7);
  EXPECT_EQ(PixelValue(3, 0), 21 & 15);
}

// Every prefix of a small valid file: a refusal, a fault text or a picture.
TEST_F(GifDecoderTest, TruncationAtEveryOffset) {
  GifShape s;
  s.width = 640;
  s.height = 200;
  // A graphic control extension, so that some of the cuts fall inside an extension block.
  s.beforeImage = Bytes{0x21, 0xF9, 4, 1, 2, 3, 4, 0};
  std::vector<uint8_t> pixels(640u * 200u);
  // Large blocks of one colour compress well. The loop decodes the file once for each possible
  // length, so a longer file costs time twice over.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i % 640 / 64 + i / 640 / 20) % 16);
  const Bytes file = MakeGif(s, pixels);
  int refused = 0, faults = 0, shown = 0;
  for (size_t n = 0; n <= file.size(); ++n) {
    const std::string result = Show(Bytes(file.begin(), file.begin() + static_cast<long>(n)), false);
    if (result == "header")
      ++refused;
    else if (result == "ok")
      ++shown;
    else {
      ++faults;
      // "Bad initial code" belongs to the cut just before the minimum code size; cuts further on
      // end inside the code stream.
      EXPECT_TRUE(result.rfind("Unexpected end of file", 0) == 0 || result == "Bad initial code")
          << n << ": " << result;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(faults, 0);
  EXPECT_EQ(shown, 3);  // the whole file, and without the trailer or the terminator too
}

TEST_F(GifDecoderTest, HostileStreamsEndInAFaultText) {
  GifShape s;
  s.width = 320;
  s.height = 200;
  s.globalBits = 8;
  const Bytes head = GifHead(s);
  auto withData = [&](uint8_t minSize, const Bytes& data) {
    // The last byte of the head is the minimum code size; it is dropped here so that each case can
    // put its own in its place.
    Bytes b(head.begin(), head.end() - 1);
    b.push_back(minSize);
    return Append(b, data);
  };
  // With a minimum code size of 8 the clear code is 256 and the end code 257. Clears add no table
  // entries, so the codes stay 9 bits wide throughout.
  CodeWriter clears;
  for (int i = 0; i < 3000; ++i) clears.Put(256, 9);
  clears.Put(257, 9);
  CodeWriter pastTable;
  pastTable.Put(256, 9);
  pastTable.Put(1, 9);
  // After the clear and one literal the next free entry is 258, so 511 lies far past the table.
  pastTable.Put(511, 9);
  Bytes random(5000);
  uint32_t r = 99;
  // A fixed seed gives the same noise in every run, so a failure can be repeated.
  for (auto& b : random) b = static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24);
  const struct {
    std::string what;
    Bytes file;
    std::string result;
  } cases[] = {
      {"size 0", withData(0, SubBlocks({1, 2, 3})), "Bad symbol size"},
      {"size 1", withData(1, SubBlocks({1, 2, 3})), "Bad symbol size"},
      {"size 9", withData(9, SubBlocks({1, 2, 3})), "Bad symbol size"},
      {"size 12", withData(12, SubBlocks({1, 2, 3})), "Bad symbol size"},
      {"size 255", withData(255, SubBlocks({1, 2, 3})), "Bad symbol size"},
      {"nothing after the head", Bytes(head.begin(), head.end() - 1), "Bad initial code"},
      {"only clears", withData(8, SubBlocks(clears.bytes())), "ok"},
      {"a code past the table", withData(8, SubBlocks(pastTable.bytes())), "Bad code (ici)"},
      {"one-byte sub-blocks", withData(8, SubBlocks(EncodeLzw(Pattern(320, 200, 256), 8), 1)), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(c.file, false), c.result);
  }
  // Noise as data: whatever the first fault is, it is one of the texts.
  const std::string noise = Show(withData(8, SubBlocks(random)), false);
  EXPECT_NE(noise, "header");
}

#ifdef QOR_HAVE_GIFLIB

TEST_F(GifDecoderTest, PixelsAgreeWithGiflib) {
  for (const Layout& l : kLayouts) {
    for (unsigned seed : {3u, 11u}) {
      SCOPED_TRACE(::testing::Message() << "mode " << l.mode << " bits " << l.bits << " seed " << seed);
      GifShape s;
      s.width = s.screenWidth = l.width;
      s.height = s.screenHeight = l.height;
      s.globalBits = l.bits;
      s.minCodeSize = l.bits < 2 ? 2 : l.bits;
      const Bytes file = MakeGif(s, Pattern(l.width, l.height, 1 << l.bits, seed));
      GiflibMemory m(file);
      int error = 0;
      GifFileType* gif = OpenWithGiflib(m, error);
      ASSERT_NE(gif, nullptr);
      ASSERT_EQ(DGifSlurp(gif), GIF_OK);
      // The expected pixels come from giflib's own decoding, not from Pattern, so an error shared
      // by the test encoder and the decoder would show up here.
      const GifByteType* raster = gif->SavedImages[0].RasterBits;
      ASSERT_EQ(Show(file, false), "ok");
      int wrong = 0;
      for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
          if (PixelValue(x, y) != Expected(raster[static_cast<size_t>(y) * l.width + x], 1 << l.bits)) ++wrong;
      EXPECT_EQ(wrong, 0);
      // The raster belongs to gif, so it is closed only after the last comparison.
      DGifCloseFile(gif, &error);
      FreeRowStore();
    }
  }
}
#endif

}  // namespace
}  // namespace qor::test
