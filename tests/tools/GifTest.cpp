// The picture generator's GIF encoder against an independent decoder, and the
// verdicts the check gives on pictures the viewer refuses or cannot decode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "GifInspection.h"
#include "authoring/GifEncoder.h"
#include "authoring/HotAreaFiles.h"
#include "authoring/PictureDrawing.h"

#ifdef QOR_HAVE_GIFLIB
#include "support/GiflibMemory.h"
#endif

namespace {

using namespace std::string_literals;
using qordoc::Bytes;
using qordoc::GifVerdict;
using qordoc::Raster;

// Fills a raster of the given size with one of three kinds of content, chosen for how differently
// they compress. The tests encode these rasters, then decode them with giflib or damage chosen
// bytes before asking InspectGif for a verdict. The pixels depend on the arguments alone, so each
// call with the same arguments gives the same picture. Colour indices stay below the colour count.
Raster Pattern(int width, int height, int colours, int kind) {
  Raster r;
  std::string why;
  EXPECT_TRUE(qordoc::NewRaster(width, height, colours, r, why)) << why;
  // The standard fixes the output of mt19937 for a given seed, and the raw numbers are used
  // without a distribution, so the noise is the same on each platform.
  std::mt19937 random(static_cast<unsigned>(width * 31 + colours + kind));
  for (size_t i = 0; i < r.pixels.size(); ++i) {
    const size_t x = i % width, y = i / width;
    switch (kind) {
      case 0: r.pixels[i] = 0; break;                                                 // one long run
      case 1: r.pixels[i] = static_cast<uint8_t>(random() % colours); break;          // noise: many table resets
      // Blocks of 7 by 5 pixels whose colour rises by one to the right and downwards: pixel 14,10
      // has 2 + 2 = 4.
      default: r.pixels[i] = static_cast<uint8_t>((x / 7 + y / 5) % colours); break;  // stripes
    }
  }
  return r;
}

#ifdef QOR_HAVE_GIFLIB

TEST(QorDocGif, EncodedPicturesDecodeToTheirPixelsWithGiflib) {
  struct Case {
    int width, height, colours, kind;
  };
  const Case cases[] = {{640, 480, 16, 0},  {640, 480, 16, 1},  {640, 350, 16, 2}, {640, 200, 2, 1}, {640, 200, 4, 2},
                        {320, 200, 256, 1}, {320, 200, 256, 2}, {1, 1, 2, 0},      {3, 2, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" + std::to_string(c.colours) + " kind " +
                 std::to_string(c.kind));
    const Raster raster = Pattern(c.width, c.height, c.colours, c.kind);
    const Bytes gif = qordoc::EncodeGif(raster);
    qor::test::GiflibMemory memory(gif);
    int error = 0;
    GifFileType* file = qor::test::OpenWithGiflib(memory, error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
    ASSERT_EQ(file->ImageCount, 1);
    const SavedImage& image = file->SavedImages[0];
    EXPECT_EQ(image.ImageDesc.Width, c.width);
    EXPECT_EQ(image.ImageDesc.Height, c.height);
    EXPECT_FALSE(image.ImageDesc.Interlace);
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, c.colours);
    EXPECT_EQ(0, std::memcmp(image.RasterBits, raster.pixels.data(), raster.pixels.size()));
    // The saved image belongs to the file and is freed with it, so closing comes after the last
    // look at its pixels.
    DGifCloseFile(file, &error);
    // Decoding and showing are separate matters: a 1x1 picture must come back intact from giflib,
    // yet it is Unsupported wherever ModeForSize knows no mode for it.
    const GifVerdict expected =
        qordoc::ModeForSize(c.width, c.height, c.colours) ? GifVerdict::Fine : GifVerdict::Unsupported;
    EXPECT_EQ(qordoc::InspectGif(gif).verdict, expected) << qordoc::InspectGif(gif).reason;
  }
}
#endif

TEST(QorDocGif, VerdictsFollowTheViewersRules) {
  const Bytes good = qordoc::EncodeGif(Pattern(640, 480, 16, 2));
  const Bytes small = qordoc::EncodeGif(Pattern(320, 200, 16, 2));
  // The signature takes 6 bytes and the screen descriptor 7; with 16 colours of 3 bytes the image
  // descriptor begins at 13 + 48 = 61.
  const size_t descriptor = 13 + 16 * 3;  // the ',' after the global colour table
  // Byte 9 of the image descriptor holds its flags; bit 0x40 marks an interlaced picture.
  auto withImagePacked = [&](uint8_t packed) {
    Bytes b = good;
    b[descriptor + 9] = static_cast<char>(packed);
    return b;
  };
  Bytes local = good;  // a 256-entry global table, then a local 16-entry table: 16 colours
  {
    const Raster big = Pattern(640, 480, 256, 0);
    local = qordoc::EncodeGif(big);
    const size_t at = 13 + 256 * 3;
    Bytes table;
    for (int i = 0; i < 16 * 3; ++i) table += static_cast<char>(i);
    // 0x80 announces a local colour table and the low bits 3 its size, 2 to the power of 3 + 1 =
    // 16 entries. Its 48 bytes belong straight after the 10-byte descriptor, before the code size.
    local[at + 9] = static_cast<char>(0x83);
    local.insert(at + 10, table);
  }
  Bytes extensions = good;
  // A graphic control and a comment extension, each closed by a zero block. The s suffix is needed
  // to keep those zeros.
  extensions.insert(descriptor, "!\xF9\x04\x01\x02\x03\x04\0!\xFE\x05hallo\0"s);
  Bytes endedEarly = good.substr(0, good.size() / 2);
  // Keeps the descriptor and the code size, then writes one block of 5 data bytes and the zero
  // that ends the data, long before the end code.
  Bytes terminator = good.substr(0, descriptor + 11) + "\x05" + good.substr(descriptor + 12, 5) + "\0"s;
  Bytes half = qordoc::EncodeGif(Pattern(640, 240, 16, 2));
  // Encodes 240 rows but claims 480 in both the screen and the image descriptor, low byte first:
  // 480 is 0x01E0, so 0xE0 and then 0x01. The data then holds 640 * 240 = 153600 of 307200 pixels.
  half[8] = half[descriptor + 7] = static_cast<char>(480 & 0xFF);
  half[9] = half[descriptor + 8] = static_cast<char>(480 >> 8);
  Bytes badSize = good;
  // The byte after the descriptor is the minimum code size; GIF's indices have at most 8 bits.
  badSize[descriptor + 10] = 9;
  const struct {
    const char* what;
    Bytes file;
    GifVerdict verdict;
    const char* reason;
  } cases[] = {
      {"a plain 640x480 picture", good, GifVerdict::Fine, ""},
      {"GIF89a and any other version", "GIF99x" + good.substr(6), GifVerdict::Fine, ""},
      {"extensions before the image", extensions, GifVerdict::Fine, ""},
      {"a local 16-colour table after a 256-colour one", local, GifVerdict::Fine, ""},
      {"320x200 with 16 colours", small, GifVerdict::Unsupported, "320x200 with 16 colours"},
      {"interlaced", withImagePacked(0x40), GifVerdict::HeaderFault, "interlaced"},
      {"not a GIF", "PNG" + good.substr(3), GifVerdict::HeaderFault, "not a GIF"},
      {"only extensions and the trailer", good.substr(0, descriptor) + "!\xFE\x01x\0;"s, GifVerdict::HeaderFault,
       "unexpected block"},
      {"ends before the image", good.substr(0, descriptor), GifVerdict::HeaderFault, "ends before"},
      {"short header", "GIF8", GifVerdict::HeaderFault, "shorter than"},
      {"data cut in half", endedEarly, GifVerdict::Damaged, "Unexpected end of file"},
      {"a block terminator before the end code", terminator, GifVerdict::Damaged, "Unexpected end of file"},
      {"the end code after half the pixels", half, GifVerdict::Incomplete, "ends after 153600 of 307200 pixels"},
      {"minimum code size 9", badSize, GifVerdict::Damaged, "Bad symbol size"},
      {"nothing after the descriptor", good.substr(0, descriptor + 10), GifVerdict::Damaged, "Bad initial code"},
  };
  for (const auto& c : cases) {
    const qordoc::GifReport report = qordoc::InspectGif(c.file);
    EXPECT_EQ(report.verdict, c.verdict) << c.what << ": " << report.reason;
    // Searching for an empty reason finds it at position 0, so the Fine rows put no condition on
    // the text.
    EXPECT_NE(report.reason.find(c.reason), std::string::npos) << c.what << ": " << report.reason;
  }
}

TEST(QorDocGif, DrawingCommandsClipAndCheckTheirColours) {
  Raster r;
  std::string why;
  ASSERT_TRUE(qordoc::NewRaster(8, 4, 4, r, why));
  // The picture is 8 wide and 4 high, so of this rectangle only columns 6 and 7 in rows 2 and 3
  // remain.
  ASSERT_TRUE(qordoc::DrawCommand(r, "rect 6 2 20 20 3", why)) << why;
  EXPECT_EQ(r.pixels[2 * 8 + 6], 3);
  EXPECT_EQ(r.pixels[3 * 8 + 7], 3);
  EXPECT_EQ(r.pixels[1 * 8 + 7], 0);
  EXPECT_FALSE(qordoc::DrawCommand(r, "fill 4", why));
  EXPECT_FALSE(qordoc::DrawCommand(r, "rect 1 2 3", why));
  EXPECT_FALSE(qordoc::DrawCommand(r, "spray 1 2", why));
  // Two by two swatches of one pixel, with colours counting up from 0: the top row gets 0 and 1,
  // the next row 2 and 3.
  ASSERT_TRUE(qordoc::DrawCommand(r, "swatches 0 0 2 2 1 1 0", why)) << why;
  EXPECT_EQ(r.pixels[0], 0);
  EXPECT_EQ(r.pixels[1], 1);
  EXPECT_EQ(r.pixels[8], 2);
  EXPECT_EQ(r.pixels[9], 3);
}

TEST(QorDocGif, DrawingCommandsRefuseWithTheirReason) {
  struct Case {
    const char* command;
    const char* reason;
  };
  // Whole messages are compared. Commands that take a range are checked at its far end: four
  // swatches starting at colour 1 would reach colour 4, one too many for this raster.
  const Case cases[] = {
      {"fill 4", "colour 4 is not below the colour count 4"},
      {"rect 1 2 3", "'rect' takes 5 numbers"},
      {"frame 0 0 3 3 1 1 1", "'frame' takes 6 numbers"},
      {"line 0 0 x 1 1", "'line': 'x' is not a number from 0 to 65535"},
      {"palette 1 256 0 0", "palette components run from 0 to 255"},
      {"bands 0 0 7 3 0 4", "colour 4 is not below the colour count 4"},
      {"checker 0 0 3 3 0 1 2", "'checker' needs a square size above 0"},
      {"swatches 0 0 2 2 1 1 1", "colour 4 is not below the colour count 4"},
      {"spray 1 2", "unknown picture command 'spray'"},
  };
  for (const Case& c : cases) {
    Raster r;
    std::string why;
    ASSERT_TRUE(qordoc::NewRaster(8, 4, 4, r, why));
    EXPECT_FALSE(qordoc::DrawCommand(r, c.command, why)) << c.command;
    EXPECT_EQ(why, c.reason) << c.command;
  }
  // A frame without a width is one pixel thick.
  Raster r;
  std::string why;
  ASSERT_TRUE(qordoc::NewRaster(8, 4, 4, r, why));
  // Pixel 3,3 is coloured, so the second pair of numbers is the opposite corner and belongs to the
  // frame; pixel 1,1 shows that the inside is untouched.
  ASSERT_TRUE(qordoc::DrawCommand(r, "frame 0 0 3 3 2", why)) << why;
  EXPECT_EQ(r.pixels[0], 2);
  EXPECT_EQ(r.pixels[1 * 8 + 1], 0);
  EXPECT_EQ(r.pixels[3 * 8 + 3], 2);
}

TEST(QorDocGif, ShapesFarLargerThanThePictureDrawOnlyWhatIsSeen) {
  // Each command's numbers go up to 65535; the shapes are clipped to the
  // picture and come out as the same pixels as a small shape would.
  struct Case {
    const char* command;
    std::vector<uint8_t> pixels;  // 4 x 3, row by row
  };
  // Only the near part of each shape is in view. The thin frame shows its top and left edges, and
  // bands of about 16384 rows leave only the first colour. The far disc misses the picture because
  // even pixel 3,2 is over 92000 from its centre, more than the radius of 65535. The sum of
  // squares there is about 8.59 billion, which does not fit in 32 bits.
  const std::vector<Case> cases = {
      {"rect 2 1 65535 65535 1", {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
      {"frame 0 0 65535 65535 1 65535", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"frame 1 1 65535 65535 1 1", {0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0}},
      {"disc 0 0 65535 2", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"disc 65535 65535 65535 2", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"bands 0 0 65535 65535 0 3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"checker 0 0 65535 65535 65535 1 2", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"swatches 1 1 2 1 65535 65535 1", {0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Raster r;
    std::string why;
    ASSERT_TRUE(qordoc::NewRaster(4, 3, 4, r, why));
    ASSERT_TRUE(qordoc::DrawCommand(r, c.command, why)) << why;
    EXPECT_EQ(r.pixels, c.pixels);
  }
}

}  // namespace
