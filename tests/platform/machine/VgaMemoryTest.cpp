// The emulated adapter's registers and memory as the picture code uses them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"

namespace qor {
namespace {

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
  for (uint8_t mask : std::initializer_list<uint8_t>{0x01, 0x06, 0x08, 0x0F, 0x00}) {
    ResetVga();
    VgaSelectLayout(VgaLayout::kPlanar, 640, 480, 80);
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
    PortOutWord(0x3CE, static_cast<uint16_t>(p << 8 | 4));
    uint8_t b = 0;
    VideoRead(7, &b, 1);
    EXPECT_EQ(b, 0x10 + p);
  }
}

TEST_F(VgaMemoryTest, NothingGoesBeyondTheSixtyFourKilobytes) {
  uint8_t bytes[300];
  std::memset(bytes, 0xEE, sizeof bytes);
  VideoWrite(kPlaneBytes - 100, bytes, sizeof bytes);
  VideoWrite(kPlaneBytes + 5, bytes, sizeof bytes);
  EXPECT_EQ(TheVgaState().planes[3][kPlaneBytes - 1], 0xEE);
  uint8_t back[300];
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
  for (int i = 0; i < 9; ++i) PortOut(0x3C9, static_cast<uint8_t>(i + 0x40));  // six bits kept
  EXPECT_EQ(TheVgaState().dac[254][0], 0);
  EXPECT_EQ(TheVgaState().dac[255][2], 5);
  EXPECT_EQ(TheVgaState().dac[0][0], 6);  // wrapped to entry 0
}

TEST_F(VgaMemoryTest, ModeSetsLoadTheStandardPalette) {
  uint8_t rgb[3];
  TheVgaState().planes[0][0] = TheVgaState().planes[1][0] = TheVgaState().planes[2][0] = TheVgaState().planes[3][0] = 0x80;
  PixelRgb(0, 0, rgb);  // value 15: white
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[2], 255);
  TheVgaState().planes[3][0] = 0;
  TheVgaState().planes[0][0] = 0;
  PixelRgb(0, 0, rgb);  // value 6: brown
  EXPECT_EQ(rgb[0], 170);
  EXPECT_EQ(rgb[1], 85);
  EXPECT_EQ(rgb[2], 0);
}

}  // namespace
}  // namespace qor
