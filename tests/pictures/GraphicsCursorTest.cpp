// The crosshair: where its save area lies at the edges, what it draws, and
// that hiding or moving it gives the picture back untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PictureFixture.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/GraphicsModes.h"
#include "platform/machine/VgaMemory.h"

namespace qor::test {
namespace {

// Gives each case a known background and a way to prove it came back: EnterMode must run first,
// since it fills the video memory and takes the snapshots that Untouched compares with.
class GraphicsCursorTest : public PictureTest {
 protected:
  void EnterMode(uint16_t mode) {
    // The mode is set before the fill, so whatever the switch does to video memory cannot end up
    // between the snapshot and the comparison.
    SetVideoMode(mode);
    // A busy picture under the cursor.
    uint32_t r = 5;
    for (size_t i = 0; i < kPlaneBytes; ++i) {
      // The generator advances once per plane, so the four planes hold different bytes at the same
      // offset and a restore that mixed them up would show. The fixed seed gives the same
      // background on every call.
      for (auto& plane : TheVgaState().planes) plane[i] = static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24);
      TheVgaState().linear[i] = static_cast<uint8_t>(r >> 16);
    }
    std::memcpy(original, TheVgaState().planes, sizeof original);
    std::memcpy(originalLinear, TheVgaState().linear, sizeof originalLinear);
  }
  // Compares the planes and the linear memory whatever the mode is, so a stray write to the memory
  // the mode does not use counts as a trace too.
  bool Untouched() const {
    return std::memcmp(original, TheVgaState().planes, sizeof original) == 0 &&
           std::memcmp(originalLinear, TheVgaState().linear, sizeof originalLinear) == 0;
  }
  void DrawAt(int x, int y) {
    SetCrosshairPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    DrawGraphicsCursor();
  }
  uint8_t original[4][kPlaneBytes];
  uint8_t originalLinear[kPlaneBytes];
};

// The expected left is in bytes for the planar modes and in pixels for mode 19. The area starts 8
// before the position, held inside the screen: in mode 18, x 100 gives (100 - 8) / 8 = 11 and y
// 100 gives 92. At 639, 479 the unclamped 78 and 471 become 77 and 463, leaving 3 bytes and 17
// rows to the edge.
TEST_F(GraphicsCursorTest, SaveAreasAtTheEdges) {
  const struct {
    uint16_t mode;
    int x, y;
    uint16_t left, top;
  } cases[] = {
      {18, 0, 0, 0, 0},        {18, 639, 479, 77, 463},  {18, 100, 100, 11, 92},   {18, 7, 300, 0, 292},
      {18, 631, 8, 77, 0},     {18, 632, 9, 77, 1},      {18, 8, 471, 0, 463},     {18, 9, 472, 0, 463},
      {14, 320, 199, 39, 183}, {16, 320, 349, 39, 333},  {19, 319, 199, 303, 183}, {19, 0, 0, 0, 0},
      {19, 160, 100, 152, 92}, {19, 311, 191, 303, 183},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
    EnterMode(c.mode);
    DrawAt(c.x, c.y);
    EXPECT_EQ(TheCrosshairState().crosshairLeft, c.left);
    EXPECT_EQ(TheCrosshairState().crosshairTop, c.top);
    EXPECT_TRUE(TheCrosshairState().crosshairSaved);
    // The cross: a white centre in a black ring, white arms, black tips.
    EXPECT_EQ(PixelValue(c.x, c.y), 15);
    // Parts of the cross beyond the right edge have no pixel to read, so each offset is checked
    // against the current mode's width.
    if (c.x + 1 < TheModeGeometry().screenWidth) {
      EXPECT_EQ(PixelValue(c.x + 1, c.y), 0);
    }
    if (c.x + 2 < TheModeGeometry().screenWidth) {
      EXPECT_EQ(PixelValue(c.x + 2, c.y), 15);
    }
    if (c.x + 8 < TheModeGeometry().screenWidth) {
      EXPECT_EQ(PixelValue(c.x + 8, c.y), 0);
    }
    if (c.y >= 2) {
      EXPECT_EQ(PixelValue(c.x, c.y - 2), 15);
    }
    if (c.y >= 1) {
      EXPECT_EQ(PixelValue(c.x + 1, c.y - 1), 0);
    }
    // Hiding must both restore the background and drop the saved flag.
    HideGraphicsCursor();
    EXPECT_TRUE(Untouched());
    EXPECT_FALSE(TheCrosshairState().crosshairSaved);
  }
}

// The steps of 7 and 5 pixels are smaller than the 17 rows saved, so neighbouring positions
// overlap. A background saved before the old cross was removed would carry parts of that cross
// into the final picture. Steps of 7 also pass through all bit positions within a plane byte.
TEST_F(GraphicsCursorTest, MovingLeavesNoTrace) {
  EnterMode(18);
  SetPixelCoordinates(true);
  SetCrosshairShown(true);
  DrawAt(300, 200);
  // Step 0 moves to the position already drawn, which covers a move without a change. The last
  // step is 39, ending at 573, 395, well inside the screen.
  for (int step = 0; step < 40; ++step) {
    SetCrosshairPosition(static_cast<uint16_t>(300 + step * 7), static_cast<uint16_t>(200 + step * 5));
    MoveGraphicsCursor();
  }
  EXPECT_EQ(TheCrosshairState().lastCrosshairX, 300 + 39 * 7);
  EXPECT_EQ(PixelValue(300 + 39 * 7, 200 + 39 * 5), 15);
  HideGraphicsCursor();
  EXPECT_TRUE(Untouched());
}

// With no mouse present, showing the cursor must neither save a background nor touch a pixel.
TEST_F(GraphicsCursorTest, NoMouseDrawsNothing) {
  EnterMode(18);
  SetMousePresent(false);
  ShowGraphicsCursor();
  EXPECT_FALSE(TheCrosshairState().crosshairSaved);
  EXPECT_TRUE(Untouched());
}

// Follows two separate states: shown is the wish to have a cursor and survives the text mode,
// while saved means a background is held for a cross now on the screen. EnterMode is not needed,
// as no picture is compared.
TEST_F(GraphicsCursorTest, ModeSwitchesTakeTheCursorAlong) {
  SetVideoMode(18);
  EXPECT_TRUE(TheMouseState().pixelCoordinates);
  EXPECT_FALSE(TheCrosshairState().crosshairShown);  // not drawn at the switch itself
  ShowGraphicsCursor();
  EXPECT_TRUE(TheCrosshairState().crosshairShown);
  EXPECT_TRUE(TheCrosshairState().crosshairSaved);
  SetVideoMode(3);
  EXPECT_FALSE(TheMouseState().pixelCoordinates);
  EXPECT_FALSE(TheCrosshairState().crosshairSaved);
  EXPECT_TRUE(TheCrosshairState().crosshairShown);
  EXPECT_EQ(TheModeGeometry().screenWidth, 640);
  EXPECT_EQ(TheModeGeometry().screenHeight, 200);
  // Back into graphics from graphics: drawn at once.
  SetVideoMode(16);
  // The first switch leaves text mode, the second starts from mode 16 with the shown flag still
  // set.
  SetVideoMode(19);
  EXPECT_TRUE(TheCrosshairState().crosshairSaved);
  EXPECT_EQ(TheModeGeometry().cellWidth, 8);
  EXPECT_EQ(TheModeGeometry().textColumns, 40);
}

// The figures hang together: columns are width / 8 and rows are height / cellHeight, as in 350 /
// 14 = 25. A planar line takes 640 / 8 = 80 bytes, a mode 19 line one byte per pixel.
TEST_F(GraphicsCursorTest, GeometryOfEveryMode) {
  const struct {
    uint16_t mode, width, height, bytesPerLine, rows, columns, cellHeight;
    bool planar;
  } cases[] = {{14, 640, 200, 80, 25, 80, 8, true},
               {16, 640, 350, 80, 25, 80, 14, true},
               {18, 640, 480, 80, 30, 80, 16, true},
               {19, 320, 200, 320, 25, 40, 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetModeGeometry(c.mode);
    const ModeGeometry& g = TheModeGeometry();
    EXPECT_EQ(g.screenWidth, c.width);
    EXPECT_EQ(g.screenHeight, c.height);
    EXPECT_EQ(g.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(g.textRows, c.rows);
    EXPECT_EQ(g.textColumns, c.columns);
    EXPECT_EQ(g.cellWidth, 8);
    EXPECT_EQ(g.cellHeight, c.cellHeight);
    EXPECT_EQ(g.planarMode, c.planar);
    EXPECT_EQ(g.linearMode, !c.planar);
  }
  // Relies on the loop ending with mode 19, whose 320 bytes per line must still be there; another
  // last case would change that number.
  SetModeGeometry(3);
  EXPECT_FALSE(TheModeGeometry().planarMode || TheModeGeometry().linearMode);
  EXPECT_EQ(TheModeGeometry().bytesPerLine, 320);  // unchanged by text mode
}

// The two flags exclude each other, and the order of the cases shows each one being cleared again
// after it was set.
TEST_F(GraphicsCursorTest, AdapterDetection) {
  const struct {
    AdapterType type;
    bool ega, vga;
  } cases[] = {{AdapterType::kVga, false, true}, {AdapterType::kEga, true, false}, {AdapterType::kNone, false, false}};
  for (const auto& c : cases) {
    UseAdapter(c.type);
    EXPECT_EQ(TheModeGeometry().egaPresent, c.ega);
    EXPECT_EQ(TheModeGeometry().vgaPresent, c.vga);
  }
}

}  // namespace
}  // namespace qor::test
