// The emulated adapter's registers and memory as the picture code uses them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"

namespace qor {
namespace {

// The adapter's state is global, so each test starts from a reset library in mode 18 (640x480,
// four planes, 80 bytes a row) and leaves a reset one behind. The mode set is asserted in SetUp
// because a fatal failure there makes GoogleTest skip the test body, which would otherwise run
// without the layout it counts on.
class VgaMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphicsLibrary();
    SetGraphicsAdapter(AdapterType::kVga);
    ASSERT_TRUE(GraphicsSetMode(18));
  }
  void TearDown() override { ResetGraphicsLibrary(); }
};

TEST_F(VgaMemoryTest, TheMapMaskChoosesThePlanesWritten) {
  const uint8_t bytes[2] = {0xAA, 0x55};
  // Mask 0x06 must reach planes 1 and 2 only, and mask 0x00 none. The reset inside the loop is
  // needed for that: without it plane 0 would still hold the bytes written under mask 0x01. The
  // layout is selected again after each reset.
  for (uint8_t mask : std::initializer_list<uint8_t>{0x01, 0x06, 0x08, 0x0F, 0x00}) {
    ResetVga();
    VgaSelectLayout(VgaLayout::kPlanar, 640, 480, 80);
    // The sequencer takes an index on port 0x3C4 and the data on 0x3C5; index 2 is the map mask.
    PortOut(0x3C4, 2);
    PortOut(0x3C5, mask);
    VideoWrite(100, bytes, 2);
    for (int p = 0; p < 4; ++p) {
      const bool written = mask & (1 << p);
      EXPECT_EQ(TheVgaState().planes[p][100], written ? 0xAA : 0) << int(mask) << " plane " << p;
      EXPECT_EQ(TheVgaState().planes[p][101], written ? 0x55 : 0);
    }
  }
}

TEST_F(VgaMemoryTest, TheReadMapChoosesThePlaneRead) {
  for (int p = 0; p < 4; ++p) TheVgaState().planes[p][7] = static_cast<uint8_t>(0x10 + p);
  for (int p = 0; p < 4; ++p) {
    // A word written to 0x3CE puts its low byte in the index register and its high byte in the
    // data register after it. Plane 2 gives 0x0204: index 4, the read map, set to 2.
    PortOutWord(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    uint8_t b = 0;
    VideoRead(7, &b, 1);
    EXPECT_EQ(b, 0x10 + p);
  }
}

TEST_F(VgaMemoryTest, NothingGoesBeyondTheSixtyFourKilobytes) {
  uint8_t bytes[300];
  std::memset(bytes, 0xEE, sizeof bytes);
  // Of these 300 bytes the first 100 fit and the rest must be dropped; the next write starts past
  // the end and must store nothing.
  VideoWrite(kPlaneBytes - 100, bytes, sizeof bytes);
  VideoWrite(kPlaneBytes + 5, bytes, sizeof bytes);
  EXPECT_EQ(TheVgaState().planes[3][kPlaneBytes - 1], 0xEE);
  uint8_t back[300];
  // Filled with 1 so that the zeros expected from back[100] on prove that the read stored them,
  // and didn't just stop at the end of the plane.
  std::memset(back, 1, sizeof back);
  VideoRead(kPlaneBytes - 100, back, sizeof back);
  EXPECT_EQ(back[99], 0xEE);
  EXPECT_EQ(back[100], 0);
  EXPECT_EQ(back[299], 0);
}

TEST_F(VgaMemoryTest, PixelsGoThroughThePaletteRegistersAndTheDac) {
  TheVgaState().planes[0][0] = 0x80;  // pixel (0,0) has value 1
  TheVgaState().planes[2][0] = 0x80;  // ... and 5
  uint8_t table[17] = {};
  // The pixel's value goes through two tables: value 5 picks palette register 5, which holds 40,
  // and DAC entry 40 holds the colour. Its six-bit components are widened to the full eight-bit
  // range, so 63 gives 255 and 32 gives 130, where a plain shift by two would give 252 and 128.
  table[5] = 40;
  BiosSetAllPalette(table);
  const uint8_t rgb[3] = {63, 32, 0};
  BiosSetDacBlock(40, 1, rgb);
  EXPECT_EQ(PixelValue(0, 0), 5);
  uint8_t out[3];
  PixelRgb(0, 0, out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 130);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(PixelValue(-1, 0), 0);
  EXPECT_EQ(PixelValue(640, 0), 0);
}

TEST_F(VgaMemoryTest, DacPortsAdvanceThroughComponentsAndEntries) {
  PortOut(0x3C8, 254);
  // Nine writes fill three entries from one index: 0x40 to 0x42 go to entry 254, 0x43 to 0x45 to
  // entry 255 and 0x46 to 0x48 to entry 0. With the upper two bits dropped the stored values are 0
  // to 8.
  for (int i = 0; i < 9; ++i) PortOut(0x3C9, static_cast<uint8_t>(i + 0x40));  // six bits kept
  EXPECT_EQ(TheVgaState().dac[254][0], 0);
  EXPECT_EQ(TheVgaState().dac[255][2], 5);
  EXPECT_EQ(TheVgaState().dac[0][0], 6);  // wrapped to entry 0
}

TEST_F(VgaMemoryTest, ModeSetsLoadTheStandardPalette) {
  uint8_t rgb[3];
  TheVgaState().planes[0][0] = TheVgaState().planes[1][0] = TheVgaState().planes[2][0] = TheVgaState().planes[3][0] =
      0x80;
  PixelRgb(0, 0, rgb);  // value 15: white
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[2], 255);
  // Clearing planes 3 and 0 leaves planes 1 and 2, so the value is 2 + 4 = 6.
  TheVgaState().planes[3][0] = 0;
  TheVgaState().planes[0][0] = 0;
  PixelRgb(0, 0, rgb);  // value 6: brown
  EXPECT_EQ(rgb[0], 170);
  EXPECT_EQ(rgb[1], 85);
  EXPECT_EQ(rgb[2], 0);
}

// The whole frame as RGB is what each pixel shows, whichever way a row is
// converted: all four planes different or the same (a two-colour row),
// widths that end inside a byte or a step, rows past the 64 KiB that read
// as 0, the linear layout, and no graphics layout at all.
TEST_F(VgaMemoryTest, TheRgbFrameShowsEveryPixelThroughThePalette) {
  // The sizes are picked for their edges. A row of 100 pixels ends four bits into its thirteenth
  // byte. 900 rows of 80 bytes need 72000 bytes, so the 65536 of a plane end inside row 819; 260
  // rows of 320 need 83200 and run out inside row 204.
  const struct {
    VgaLayout layout;
    uint16_t width, height, bytesPerLine;
    const char* what;
  } cases[] = {
      {VgaLayout::kPlanar, 640, 480, 80, "mode 18"},
      {VgaLayout::kPlanar, 100, 30, 13, "a width inside a byte"},
      {VgaLayout::kPlanar, 640, 900, 80, "rows past the planes"},
      {VgaLayout::kLinear, 320, 200, 320, "mode 19"},
      {VgaLayout::kLinear, 13, 7, 17, "a width inside a step"},
      {VgaLayout::kLinear, 320, 260, 320, "rows past the plane"},
      {VgaLayout::kText, 8, 2, 1, "text"},
  };
  uint32_t r = 5;
  // The top byte is used because the low bits of such a generator repeat after short periods. The
  // fixed seed makes a failure repeatable.
  auto next = [&r] { return static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VgaSelectLayout(c.layout, c.width, c.height, c.bytesPerLine);
    VgaLoadStandardPalette(c.layout);
    uint8_t registers[17];
    for (auto& b : registers) b = next() & 0x3F;
    BiosSetAllPalette(registers);
    for (auto& b : TheVgaState().linear) b = next();
    for (auto& b : TheVgaState().planes[0]) b = next();
    // Equal planes give only the values 0 and 15, the two-colour rows. The loop below then makes
    // rows 8 to 15, 32 to 39 and so on differ. It stores into the planes directly, so it has to
    // report each byte through NotePlanesWritten itself, or RenderRgb could take those rows for
    // two-coloured.
    for (int p = 1; p < 4; ++p) std::memcpy(TheVgaState().planes[p], TheVgaState().planes[0], kPlaneBytes);
    // Every third band of eight rows with planes of their own.
    for (size_t at = 0; at < kPlaneBytes; ++at)
      if (at / c.bytesPerLine / 8 % 3 == 1)
        for (int p = 1; p < 4; ++p) TheVgaState().planes[p][at] = next(), NotePlanesWritten(at, 1);
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 3 + 1, 0xA5);
    RenderRgb(frame.data());
    // PixelRgb is the reference for each pixel. Mismatches are counted so that a broken conversion
    // gives one failure, not up to 307200 of them in mode 18.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint8_t rgb[3];
        PixelRgb(x, y, rgb);
        wrong += std::memcmp(rgb, &frame[(static_cast<size_t>(y) * c.width + x) * 3], 3) != 0;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(frame.back(), 0xA5);  // nothing after the frame
  }
}

// Rows outside the bytes where the planes may differ are converted from one
// plane: every way of writing the planes must keep that record true, so the
// frame shows each pixel after each of these sequences of writes.
TEST_F(VgaMemoryTest, TheFrameShowsRowsWhosePlanesDifferAfterEveryKindOfWrite) {
  uint32_t r = 11;
  // The generator is captured by reference and runs on between calls, so writing the same rows
  // again stores other bytes. The sequencer index and the mask stay set afterwards, which the fill
  // case below relies on when it writes port 0x3C5 alone.
  auto rows = [&r](uint8_t mask, int from, int to) {
    PortOut(0x3C4, 2);
    PortOut(0x3C5, mask);
    std::vector<uint8_t> row(80);
    for (int y = from; y < to; ++y) {
      for (auto& b : row) b = static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24);
      VideoWrite(static_cast<size_t>(y) * 80, row.data(), row.size());
    }
  };
  // Every plane its own bits over rows [from, to).
  auto fourPlanes = [&rows](int from, int to) {
    for (uint8_t p = 0; p < 4; ++p) rows(static_cast<uint8_t>(1 << p), from, to);
  };
  // Byte 3999 is the last of row 49 (49 * 80 + 79), so a fill of two bytes touches rows 49 and 50.
  // Colour 5 sets planes 0 and 2 only, which makes a row differ that was two-coloured before.
  // Colours 0 and 15 put the same bit in all four planes, but the rest of the row still differs
  // and must stay on record, as must the lower half after a mode set that leaves the memory.
  const struct {
    const char* what;
    std::function<void()> write;
  } cases[] = {
      {"four planes, then all four at once over every row", [&] { fourPlanes(0, 480), rows(0x0F, 0, 480); }},
      {"four planes, then all four over the top half, the memory left",
       [&] { fourPlanes(0, 480), GraphicsSetMode(18, VideoMemory::kLeft), rows(0x0F, 0, 240); }},
      {"all four inside the rows that differ, not at their ends", [&] { fourPlanes(200, 300), rows(0x0F, 240, 260); }},
      {"all four over the end of the rows that differ", [&] { fourPlanes(200, 300), rows(0x0F, 250, 320); }},
      {"all four over their start", [&] { fourPlanes(200, 300), rows(0x0F, 150, 210); }},
      {"two planes in the middle of a two-colour screen", [&] { rows(0x0F, 0, 480), rows(0x03, 100, 110); }},
      {"one plane filled over the end of a row and the start of the next",
       [&] { rows(0x0F, 0, 480), PortOut(0x3C5, 0x08), VideoFill(3999, 0xFF, 2); }},
      {"a pixel of colour 5 on a two-colour screen", [&] { rows(0x0F, 0, 480), PutPixel(333, 222, 5); }},
      {"pixels of colours 0 and 15 over rows that differ",
       [&] { fourPlanes(10, 20), PutPixel(5, 12, 15), PutPixel(6, 12, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case, so that the planes and the record of where they differ don't carry
    // over from the case before.
    ASSERT_TRUE(GraphicsSetMode(18));
    c.write();
    std::vector<uint8_t> frame(static_cast<size_t>(640) * 480 * 3);
    RenderRgb(frame.data());
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint8_t rgb[3];
        PixelRgb(x, y, rgb);
        wrong += std::memcmp(rgb, &frame[(static_cast<size_t>(y) * 640 + x) * 3], 3) != 0;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace qor
