// The graphics library: which modes each adapter has, clipping, lines with
// both ends, and text in the code page 437 font at a cell.
#include <gtest/gtest.h>

#include "platform/machine/ConsoleFont.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"

namespace qor {
namespace {

// Draws through the graphics library and reads the result back from the emulated adapter's memory.
// The adapter has to be chosen before the mode, and the mode set before drawing, since it fixes
// the size and layout. Count goes over the whole screen for one colour, so an exact total also
// reveals stray pixels. The adapter state is global and is reset around each test.
class GraphicsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGraphicsLibrary(); }
  void TearDown() override { ResetGraphicsLibrary(); }
  static int Count(uint8_t value) {
    int n = 0;
    for (int y = 0; y < TheVgaState().height; ++y)
      for (int x = 0; x < TheVgaState().width; ++x) n += PixelValue(x, y) == value;
    return n;
  }
};

TEST_F(GraphicsLibraryTest, ModesPerAdapter) {
  const struct {
    AdapterType adapter;
    int mode;
    bool ok;
  } cases[] = {
      {AdapterType::kVga, 3, true},   {AdapterType::kVga, 14, true},   {AdapterType::kVga, 16, true},
      {AdapterType::kVga, 18, true},  {AdapterType::kVga, 19, true},   {AdapterType::kVga, 13, false},
      {AdapterType::kEga, 14, true},  {AdapterType::kEga, 16, true},   {AdapterType::kEga, 18, false},
      {AdapterType::kEga, 19, false}, {AdapterType::kNone, 14, false}, {AdapterType::kNone, 3, true},
  };
  for (const auto& c : cases) {
    SetGraphicsAdapter(c.adapter);
    EXPECT_EQ(GraphicsSetMode(c.mode), c.ok) << int(c.adapter) << " mode " << c.mode;
    if (c.ok) {
      EXPECT_EQ(GraphicsMode(), c.mode);
      // Mode 3 is the text mode: it can be set on every adapter here, even kNone, but does not
      // count as graphics.
      EXPECT_EQ(GraphicsModeActive(), c.mode != 3);
    }
  }
}

TEST_F(GraphicsLibraryTest, DrawingIsClippedToTheScreen) {
  SetGraphicsAdapter(AdapterType::kVga);
  for (int mode : {18, 19}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(GraphicsSetMode(mode));
    const int w = TheVgaState().width, h = TheVgaState().height;
    PutPixel(-1, 0, 9);
    PutPixel(w, 0, 9);
    PutPixel(0, h, 9);
    HorizontalLine(-50, h - 1, w + 50, 9);
    DrawLine(w - 3, h - 3, w + 20, h + 20, 9);  // the diagonal leaves at the corner
    DrawLine(5, -10, 5, 3, 9);
    // The last row gives w pixels. The diagonal adds two, at h - 3 and h - 2, because its third
    // falls on that row; the vertical line adds rows 0 to 3. In mode 18 that is 640 + 2 + 4 = 646.
    EXPECT_EQ(Count(9), w + 2 + 4);
    // Nothing below the last row of the screen.
    const size_t end = static_cast<size_t>(h) * TheVgaState().bytesPerLine;
    int outside = 0;
    // One sum serves both modes: mode 19 draws in the linear memory, mode 18 in the planes, and
    // colour 9 has bit 0 set, so it would show in plane 0.
    for (size_t at = end; at < kPlaneBytes; ++at) outside += TheVgaState().linear[at] + TheVgaState().planes[0][at];
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(GraphicsLibraryTest, LinesIncludeBothEnds) {
  SetGraphicsAdapter(AdapterType::kVga);
  ASSERT_TRUE(GraphicsSetMode(16));
  DrawLine(10, 20, 10, 20, 4);
  EXPECT_EQ(Count(4), 1);
  DrawLine(30, 5, 40, 5, 7);
  DrawLine(50, 15, 50, 5, 7);
  HorizontalLine(60, 9, 55, 7);
  // Columns 30 to 40, rows 5 to 15 drawn upwards, and columns 55 to 60 drawn from right to left;
  // none of them cross.
  EXPECT_EQ(Count(7), 11 + 11 + 6);
  EXPECT_EQ(PixelValue(40, 5), 7);
  EXPECT_EQ(PixelValue(50, 5), 7);
}

TEST_F(GraphicsLibraryTest, TextAtACellInTheTextColour) {
  SetGraphicsAdapter(AdapterType::kVga);
  ASSERT_TRUE(GraphicsSetMode(18));
  // The setters return the value they replace, here what the mode set left behind.
  EXPECT_EQ(SetTextColour(13), 15);
  const TextPosition before = SetTextPosition(3, 5);
  EXPECT_EQ(before.row, 1);
  EXPECT_EQ(before.column, 1);
  const char text[] = {'\xDB', 'A', 0, 'B'};  // a full block, then 'A'; the 0 ends it
  WriteText(text, 4);
  // Two characters were written from column 5, so the next column is 7 and the 'B' was not
  // reached.
  EXPECT_EQ(SetTextPosition(1, 1).column, 7);
  if (!FontForHeight(16)) GTEST_SKIP() << "no console font installed";
  // The full block fills its 8 x 16 cell at column 5, row 3.
  for (int y = 32; y < 48; ++y)
    for (int x = 32; x < 40; ++x) EXPECT_EQ(PixelValue(x, y), 13) << x << "," << y;
  EXPECT_EQ(PixelValue(31, 40), 0);
  int glyphBits = 0;
  for (int r = 0; r < 16; ++r) glyphBits += __builtin_popcount(FontForHeight(16)->rows['A'][r]);
  // The block gives 8 x 16 = 128 pixels. The bits of 'A' are counted from the font in use, so the
  // total holds for whichever font is installed.
  EXPECT_EQ(Count(13), 128 + glyphBits);
  EXPECT_EQ(PixelValue(40, 32), 0);  // 'A' has an empty top row
}

}  // namespace
}  // namespace qor
