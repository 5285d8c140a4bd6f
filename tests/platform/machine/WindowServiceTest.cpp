// The window stack over the 80 x 25 screen: what a window covers comes
// back when it goes, frames and titles, the cursor rules.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Opens windows on the harness's screen, writes into them and compares the screen's characters and
// attributes. Window corners and the Row helper count cells from 0 on the screen, whereas GotoXY
// counts from 1 inside the window. Opening a window makes it the one that text goes to, and
// closing, hiding or raising it redraws what is then visible.
class WindowServiceTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;

  static std::string Row(int row, int from, int count) {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(CharAt(c, row));
    return s;
  }
  static Window Open(int x1, int y1, int x2, int y2, bool framed, uint8_t fg = 7, uint8_t bg = 0) {
    WindowDefinition d;
    d.x1 = static_cast<int16_t>(x1);
    d.y1 = static_cast<int16_t>(y1);
    d.x2 = static_cast<int16_t>(x2);
    d.y2 = static_cast<int16_t>(y2);
    d.foreground = d.frameForeground = fg;
    d.background = d.frameBackground = bg;
    if (framed) SetFrame(d, kDoubleFrame.view());
    return OpenWindow(d);
  }
};

TEST_F(WindowServiceTest, AWindowGivesBackWhatItCovered) {
  Window base = Open(0, 0, 79, 24, false, 7, 1);
  GotoXY(1, 5);
  WriteString("Grundtext unter dem Fenster");
  const std::string before = Row(4, 0, 40);
  Window box = Open(5, 3, 20, 6, true, 14, 4);
  GotoXY(1, 1);
  WriteString("oben");
  EXPECT_NE(Row(4, 0, 40), before);
  // The background is in the high four bits and the foreground in the low: 4 and 14 give 0x4E, and
  // 1 and 7 give 0x17.
  EXPECT_EQ(AttributeAt(6, 4), 0x4E);
  EXPECT_EQ(CharAt(5, 3), static_cast<uint8_t>(kDoubleFrame.view()[0]));
  CloseWindow(box);
  EXPECT_EQ(box, kNoWindow);
  EXPECT_EQ(Row(4, 0, 40), before);
  EXPECT_EQ(AttributeAt(6, 4), 0x17);

  // Hiding keeps the contents; putting it on top shows them again.
  Window top = Open(10, 10, 30, 12, false, 15, 0);
  WriteString("versteckt");
  HideWindow(top);
  EXPECT_EQ(Row(10, 10, 9), "         ");
  PutOnTop(top);
  EXPECT_EQ(Row(10, 10, 9), "versteckt");
  (void)base;
}

TEST_F(WindowServiceTest, DirectWritesSurviveBeingCoveredAfterASnapshot) {
  Window page = Open(0, 3, 79, 22, false, 7, 0);
  DirectWrite(1, 1, "direkt", 6);
  // A screen row takes 160 bytes, character and attribute in turn, so this is the attribute at row
  // 3, column 0.
  ScreenMemory()[3 * 160 + 1] = 0x1F;  // an attribute byte written straight into screen memory
  // Has to come after both writes and before the box covers them, as it takes what the screen
  // shows into the window's contents.
  SnapshotWindow();
  Window box = Open(0, 2, 20, 5, true);
  CloseWindow(box);
  EXPECT_EQ(Row(3, 0, 6), "direkt");
  EXPECT_EQ(AttributeAt(0, 3), 0x1F);
  (void)page;
}

TEST_F(WindowServiceTest, GotoXYIsClampedAndReachesTheFrame) {
  struct Case {
    bool framed;
    int x, y;
    int expectX, expectY;
  };
  // Inner size 10 x 3 in both windows.
  const Case cases[] = {
      {false, 0, 0, 1, 1}, {false, 5, 2, 5, 2},  {false, 99, 99, 10, 3},
      {true, 0, 0, 0, 0},  {true, 11, 4, 11, 4}, {true, 50, -3, 11, 0},
  };
  // Without a frame the cursor stays within 1 to 10 and 1 to 3. With one it may go a cell further
  // on each side, 0 to 11 and 0 to 4, so (50, -3) becomes (11, 0).
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "framed " << c.framed << " at " << c.x << "," << c.y);
    Window w = c.framed ? Open(0, 0, 11, 4, true) : Open(0, 0, 9, 2, false);
    GotoXY(c.x, c.y);
    EXPECT_EQ(WhereX(), c.expectX);
    EXPECT_EQ(WhereY(), c.expectY);
    CloseWindow(w);
  }
}

TEST_F(WindowServiceTest, TitleCentredInTheTopFrame) {
  Window w = Open(22, 8, 58, 16, true);
  // (35 - 13) / 2 = 11 cells of frame come first; with the corner at column 22 the title starts at
  // 22 + 1 + 11 = 34.
  SetTitle(w, " Text suchen ", kTitleTopCentre);
  // 35 frame cells between the corners; 13 characters start 11 cells in.
  EXPECT_EQ(Row(8, 34, 13), " Text suchen ");
  EXPECT_EQ(CharAt(33, 8), static_cast<uint8_t>(kDoubleFrame.view()[1]));
}

TEST_F(WindowServiceTest, ADeadHandleEndsTheProgram) {
  Window w = Open(0, 0, 9, 9, false);
  Window copy = w;
  // Closing clears only the variable passed in; the copy still names the closed window. The
  // harness turns the end of the program into an exception that the test can expect.
  CloseWindow(w);
  EXPECT_THROW(UseWindow(copy), test::ProgramEnded);
}

}  // namespace
}  // namespace qor
