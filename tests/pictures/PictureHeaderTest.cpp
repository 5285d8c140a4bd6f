// Reading a GIF up to its data: which pictures are taken, in which mode,
// with which row layout, and every way the header can be at fault.
#include <gtest/gtest.h>

#include <string>

#include "PictureFixture.h"
#include "pictures/PictureHeader.h"

namespace qor::test {
namespace {

// Each test builds a GIF in memory, has ReadPictureHeader parse it and then looks at the shared
// state behind ThePictureFlags and ThePictureHeader. That state outlasts a call, so a test that
// reads several files has to check each result before the next Read.
class PictureHeaderTest : public PictureTest {
 protected:
  void Read(const Bytes& file) {
    AddFile("BILD.GIF", file);
    ReadPictureHeader("BILD.GIF");
  }
};

// Builds an extension as introducer, label and sub-blocks, each a length byte followed by that
// many filler bytes. A length must be 1 to 255: the length byte keeps only the low eight bits
// while the filler uses the full count, and a 0 would end the extension early. Without the
// terminator a reader takes whatever follows for the next length.
Bytes Extension(uint8_t label, std::vector<size_t> blocks, bool terminated = true) {
  Bytes b{0x21, label};
  for (size_t n : blocks) {
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), n, 0x55);
  }
  if (terminated) b.push_back(0);
  return b;
}

// Above 16 colours a row takes one byte per pixel in one plane; otherwise it takes one bit per
// pixel and plane, rounded up, so 641 pixels need 81 bytes. Only two colours reduce the planes to
// one; four colours still use four. The layout is expected even where no mode fits, as for 320 x
// 200 with 16 colours: 40 bytes, 4 planes, mode 0.
TEST_F(PictureHeaderTest, SizesAndColourCountsChooseTheMode) {
  const struct {
    uint16_t width, height;
    int globalBits, localBits;
    AdapterType adapter;
    bool unsupported;
    uint16_t mode, bytesPerRow, planeCount;
  } cases[] = {
      {640, 200, 4, 0, AdapterType::kEga, false, 14, 80, 4},
      {640, 350, 4, 0, AdapterType::kEga, false, 16, 80, 4},
      {640, 480, 4, 0, AdapterType::kVga, false, 18, 80, 4},
      {640, 480, 4, 0, AdapterType::kEga, true, 0, 80, 4},
      {640, 480, 1, 0, AdapterType::kVga, false, 18, 80, 1},
      {640, 350, 2, 0, AdapterType::kVga, false, 16, 80, 4},
      {320, 200, 8, 0, AdapterType::kVga, false, 19, 320, 1},
      {320, 200, 8, 0, AdapterType::kEga, true, 0, 320, 1},
      {320, 200, 4, 0, AdapterType::kVga, true, 0, 40, 4},
      {640, 480, 8, 4, AdapterType::kVga, false, 18, 80, 4},  // local table of 16 wins
      {320, 200, 4, 5, AdapterType::kVga, false, 19, 320, 1},
      {0, 0, 4, 0, AdapterType::kVga, true, 0, 0, 4},
      {65535, 65535, 8, 0, AdapterType::kVga, true, 0, 65535, 1},
      {641, 480, 4, 0, AdapterType::kVga, true, 0, 81, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " bits " << c.globalBits << "/" << c.localBits);
    UseAdapter(c.adapter);
    // An unsupported picture leaves the mode alone, so without this such a case would show the
    // mode of the case before it.
    ClearPictureMode();
    GifShape s;
    s.width = c.width;
    s.height = c.height;
    s.globalBits = c.globalBits;
    s.localBits = c.localBits;
    Read(MakeGif(s, {}));
    EXPECT_FALSE(ThePictureFlags().headerFault);
    EXPECT_EQ(ThePictureFlags().unsupportedPicture, c.unsupported);
    EXPECT_EQ(ThePictureFlags().pictureMode, c.mode);  // unchanged (0) when unsupported
    EXPECT_EQ(ThePictureHeader().bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(ThePictureHeader().planeCount, c.planeCount);
  }
}

TEST_F(PictureHeaderTest, FaultsOfTheHeader) {
  GifShape good;
  const Bytes valid = MakeGif(good, {});
  GifShape interlaced;
  interlaced.interlaced = true;
  GifShape noSignature;
  noSignature.signature = "GIT89a";
  GifShape truncatedExtension;
  truncatedExtension.beforeImage = Extension(0xFE, {10, 255, 40}, false);
  // The cuts follow the layout of the valid file: 13 bytes of signature and screen descriptor,
  // then 16 colours of 3 bytes, so blocks start at byte 61. Twelve bytes miss the descriptor by
  // one, and 13 + 47 the colour table by one.
  const struct {
    std::string what;
    Bytes file;
  } cases[] = {
      {"empty file", {}},
      {"twelve bytes", Bytes(valid.begin(), valid.begin() + 12)},
      {"wrong signature", MakeGif(noSignature, {})},
      {"short colour table", Bytes(valid.begin(), valid.begin() + 13 + 47)},
      {"only the trailer", Append(Bytes(valid.begin(), valid.begin() + 13 + 48), Bytes{0x3B})},
      {"extensions and the trailer",
       Append(Append(Bytes(valid.begin(), valid.begin() + 61), Extension(0xF9, {4})), Bytes{0x3B})},
      {"an unknown block", Append(Bytes(valid.begin(), valid.begin() + 61), Bytes{0x42})},
      {"end of file after zeros", Append(Bytes(valid.begin(), valid.begin() + 61), Bytes{0, 0, 0})},
      {"short image descriptor", Append(Bytes(valid.begin(), valid.begin() + 61), Bytes{0x2C, 0, 0, 0, 0, 0x80, 2})},
      {"interlaced", MakeGif(interlaced, {})},
      {"broken extension", MakeGif(truncatedExtension, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.file);
    EXPECT_TRUE(ThePictureFlags().headerFault);
  }
  ReadPictureHeader("FEHLT.GIF");
  EXPECT_TRUE(ThePictureFlags().headerFault);
}

TEST_F(PictureHeaderTest, ExtensionsZerosAndAnyVersionAreAccepted) {
  GifShape s;
  // Only the first three letters have to match; the version after them is free.
  s.signature = "GIFxyz";
  s.width = 640;
  s.height = 350;
  // The two zeros stand between blocks, where the reader has to skip them rather than report an
  // unknown block.
  s.beforeImage = Append(Append(Extension(0xF9, {4}), Extension(0xFE, {255, 255, 3})), Bytes{0, 0});
  s.beforeImage = Append(s.beforeImage, Extension(0x01, {}));
  const Bytes file = MakeGif(s, {});
  Read(file);
  ASSERT_FALSE(ThePictureFlags().headerFault);
  EXPECT_EQ(ThePictureFlags().pictureMode, 16);
  // The data position is the minimum-code-size byte.
  const Bytes head = GifHead(s);
  // GifHead ends with the minimum code size, so its last byte is where the decoder has to start.
  EXPECT_EQ(ThePictureHeader().dataPosition, head.size() - 1);
  EXPECT_EQ(file[ThePictureHeader().dataPosition], 4);
  // Extensions longer than the bytes first read of the file (some 75 KiB of comment).
  s.beforeImage = Extension(0xFE, std::vector<size_t>(300, 255));
  // 300 sub-blocks of 256 bytes with their lengths make 76800 bytes, so the data position also
  // lies beyond what 16 bits can hold.
  const Bytes longFile = MakeGif(s, {});
  Read(longFile);
  ASSERT_FALSE(ThePictureFlags().headerFault) << ThePictureFlags().headerFaultReason;
  EXPECT_EQ(ThePictureFlags().pictureMode, 16);
  EXPECT_EQ(ThePictureHeader().dataPosition, GifHead(s).size() - 1);
}

TEST_F(PictureHeaderTest, TwoColoursExchangeEntriesOneAndFifteen) {
  GifShape s;
  s.globalBits = 1;
  // An index far past the two colours, to show that it is stored as read and not clamped.
  s.background = 200;
  Read(MakeGif(s, {}));
  const PictureHeader& h = ThePictureHeader();
  EXPECT_EQ(h.colourCount, 2);
  EXPECT_EQ(h.backgroundIndex, 200);
  for (int c = 0; c < 3; ++c) {
    // The file's second colour lands in entry 15, because a set pixel of a two-colour picture is
    // shown as colour 15.
    EXPECT_EQ(h.colourTable[0][c], ColourComponent(0, c));
    EXPECT_EQ(h.colourTable[15][c], ColourComponent(1, c));
  }
  // Entries the file does not supply hold standard colours up to 15, entry 1 among them; from 16
  // on they are zero.
  const uint8_t blue[3] = {0x00, 0x00, 0xA8}, yellow[3] = {0xFC, 0xFC, 0x54}, grey[3] = {0x54, 0x54, 0x54};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(h.colourTable[1][c], blue[c]);
    EXPECT_EQ(h.colourTable[14][c], yellow[c]);
    EXPECT_EQ(h.colourTable[8][c], grey[c]);
    EXPECT_EQ(h.colourTable[16][c], 0);
  }
}

TEST_F(PictureHeaderTest, EntriesBeyondTheCountAreZero) {
  GifShape s;
  s.globalBits = 8;
  // The local table of 4 colours has to win over the global one of 256.
  s.localBits = 2;
  Read(MakeGif(s, {}));
  EXPECT_EQ(ThePictureHeader().colourCount, 4);
  EXPECT_EQ(ThePictureHeader().colourTable[3][0], ColourComponent(252, 0));
  // The global table had a colour here, so a zero shows that nothing of it remains behind the
  // shorter local table.
  EXPECT_EQ(ThePictureHeader().colourTable[4][0], 0);
  EXPECT_TRUE(ThePictureFlags().hasColourTable);
}

}  // namespace
}  // namespace qor::test
