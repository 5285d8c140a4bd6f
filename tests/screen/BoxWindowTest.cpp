// The box helper: the cells a box covers, its frame and its title in the
// box's own colours, and the inner cells where writing starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "screen/BoxWindow.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Builds boxes with the helpers, opens them on the harness's text screen and reads single cells
// back through CharAt and AttributeAt. One test takes a table of boxes through opening, titling,
// writing and closing; the other checks which frame glyph lands where. Box corners and cell reads
// use absolute screen positions from 0, while GotoXY counts from 1 within the open window.
class BoxWindowTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
};

TEST_F(BoxWindowTest, CornersColoursAndFrame) {
  struct Case {
    const char* what;
    WindowDefinition box;
    int x1, y1, x2, y2;
    uint8_t attribute;
    bool framed;
  };
  // The expected attribute holds the background in the high four bits and the foreground in the
  // low four: ColourPair{0, 3} gives 0x30.
  const std::vector<Case> cases = {
      {"plain", PlainBox(10, 5, 20, 8, kWhiteOnBlack), 10, 5, 20, 8, 0x0F, false},
      {"framed", FramedBox(30, 2, 50, 9, kAlertColours, kDoubleFrame), 30, 2, 50, 9, 0x4E, true},
      {"a row", RowBox(24, ColourPair{0, 3}), 0, 24, 79, 24, 0x30, false},
      {"the screen", ScreenBox(kGreyOnBlack), 0, 0, 79, 24, 0x07, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window window = OpenWindow(c.box);
    SetTitle(window, "T", kTitleTopCentre);
    for (const auto& [x, y] : {std::pair{c.x1, c.y1}, std::pair{c.x2, c.y2}, std::pair{c.x1, c.y2}})
      EXPECT_EQ(AttributeAt(x, y), c.attribute) << x << "," << y;
    // A box at column 0 has no cell to its left to compare.
    if (c.x1 > 0) {
      EXPECT_EQ(AttributeAt(c.x1 - 1, c.y1), 0x07) << "the cell beside is not the box's";
    }
    if (c.framed) {
      // Stays -1 when no T is found in the top row, so the assertion below fails.
      int title = -1;
      for (int x = c.x1; x <= c.x2; ++x)
        if (CharAt(x, c.y1) == 'T') title = x;
      ASSERT_GT(title, c.x1);
      EXPECT_EQ(AttributeAt(title, c.y1), c.attribute) << "the title in the frame's colours";
    }
    EXPECT_EQ(CharAt(c.x1, c.y1), c.framed ? static_cast<uint8_t>(kDoubleFrame.view()[0]) : ' ');
    EXPECT_EQ(CharAt(c.x2, c.y2), c.framed ? static_cast<uint8_t>(kDoubleFrame.view()[7]) : ' ');
    // Writing starts inside the frame.
    GotoXY(1, 1);
    WriteString("x");
    // A frame takes one cell on each side: (1, 1) is screen cell (31, 3) in the box at (30, 2),
    // but (10, 5) in the plain one.
    const int inner = c.framed ? 1 : 0;
    EXPECT_EQ(CharAt(c.x1 + inner, c.y1 + inner), 'x');
    EXPECT_EQ(AttributeAt(c.x1 + inner, c.y1 + inner), c.attribute);
    CloseWindow(window);
  }
}

TEST_F(BoxWindowTest, AFramedBoxTakesTheFrameItIsGiven) {
  OpenWindow(FramedBox(0, 0, 9, 3, kWhiteOnBlack, kMenuFrame));
  const std::string_view frame = kMenuFrame.view();
  EXPECT_EQ(CharAt(0, 0), static_cast<uint8_t>(frame[0]));
  EXPECT_EQ(CharAt(5, 0), static_cast<uint8_t>(frame[1]));
  EXPECT_EQ(CharAt(9, 0), static_cast<uint8_t>(frame[2]));
  // The glyphs follow reading order, so after the three of the top row comes the left side.
  EXPECT_EQ(CharAt(0, 2), static_cast<uint8_t>(frame[3]));
  EXPECT_EQ(CharAt(5, 3), static_cast<uint8_t>(frame[6]));
  EXPECT_EQ(CharAt(9, 3), static_cast<uint8_t>(frame[7]));
}

}  // namespace
}  // namespace qor
