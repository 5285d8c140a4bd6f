// The page viewer: what a page shows, its colours by attribute bytes, the
// indicators on the info line and the six scroll commands.
#include <gtest/gtest.h>

#include "base/Cp437.h"
#include "platform/machine/WindowService.h"
#include "shell/PageViewerFixture.h"

namespace qor::test {
namespace {

using PageViewerTest = ReadingTest;

// Fills a document with numbered lines, sets flags or links on them, then reads characters and
// attributes back from the screen to check what was painted. Page row r lies on screen row r + 2,
// so a check of CharAt or AttributeAt at row 3 looks at page row 1. NumberedLines has already
// painted the page when it returns, so a line changed afterwards needs another RedrawPage before
// its cells are checked. The scroll commands are checked without such a redraw.
TEST_F(PageViewerTest, ShowsTwentyLinesFromTopLine) {
  NumberedLines(25);
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(PageRow(r), "L" + std::to_string(r)) << "row " << r;
  EXPECT_EQ(TheDocument().bottomLine, LineNumber(20));
  EXPECT_EQ(ThePageState().pageLines[1], LineNumber(1));
}

TEST_F(PageViewerTest, PageDownInTwentyFiveLinesLeavesRowsEmpty) {
  NumberedLines(25);
  PageDown();
  EXPECT_EQ(PageRow(1), "L21");
  EXPECT_EQ(PageRow(5), "L25");
  for (int r = 6; r <= 20; ++r) EXPECT_EQ(PageRow(r), "") << "row " << r;
  EXPECT_EQ(TheDocument().bottomLine, nullptr);
  PageDown();  // row 20 is empty: nothing happens
  EXPECT_EQ(TheDocument().topLine, LineNumber(21));
}

TEST_F(PageViewerTest, ScrollEndShowsTheLastTwentyLines) {
  NumberedLines(25);
  ScrollEnd();
  EXPECT_EQ(PageRow(1), "L6");
  EXPECT_EQ(PageRow(20), "L25");
  LineDown();
  EXPECT_EQ(TheDocument().topLine, LineNumber(6));
  ScrollHome();
  EXPECT_EQ(PageRow(1), "L1");
}

TEST_F(PageViewerTest, LineAndPageStepsInBothDirections) {
  NumberedLines(50);
  LineDown();
  EXPECT_EQ(PageRow(1), "L2");
  // A page step moves by the full 20 lines without overlap: from 2 to 22, and back to 2.
  PageDown();
  EXPECT_EQ(PageRow(1), "L22");
  PageUp();
  EXPECT_EQ(PageRow(1), "L2");
  PageUp();  // fewer than 20 lines above: stops at the first
  EXPECT_EQ(PageRow(1), "L1");
  LineUp();
  EXPECT_EQ(PageRow(1), "L1");
}

TEST_F(PageViewerTest, SectionBreakBoundsThePageAndTheScrolling) {
  NumberedLines(30);
  LineNumber(11)->sectionBreak = true;  // section L1..L10, then L12..L30
  RedrawPage();
  EXPECT_EQ(PageRow(10), "L10");
  EXPECT_EQ(PageRow(11), "");
  EXPECT_EQ(PageRow(12), "");
  EXPECT_EQ(ThePageState().pageLines[11], nullptr);
  LineDown();
  PageDown();
  ScrollEnd();
  EXPECT_EQ(TheDocument().topLine, LineNumber(1));

  SetTopLine(LineNumber(12));
  RedrawPage();
  EXPECT_FALSE(ThePageState().moreAbove);
  LineUp();
  PageUp();
  ScrollHome();
  EXPECT_EQ(TheDocument().topLine, LineNumber(12));
  EXPECT_EQ(PageRow(1), "L12");
  EXPECT_EQ(PageRow(19), "L30");
}

TEST_F(PageViewerTest, EveryLineASectionBreakShowsAnEmptyPage) {
  NumberedLines(5);
  for (Line* l = TheDocument().firstLine; l; l = l->next) l->sectionBreak = true;
  RedrawPage();
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(PageRow(r), "");
  LineDown();
  LineUp();
  PageDown();
  PageUp();
  ScrollEnd();
  ScrollHome();
  EXPECT_EQ(TheDocument().topLine, TheDocument().firstLine);
}

TEST_F(PageViewerTest, EmptyDocumentShowsAnEmptyPage) {
  RedrawPage();
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(PageRow(r), "");
  EXPECT_FALSE(ThePageState().moreAbove);
  EXPECT_FALSE(ThePageState().moreBelow);
}

TEST_F(PageViewerTest, ControlBytesShowAsCellsAndNulAsBlank) {
  NumberedLines(1);
  Line* l = TheDocument().firstLine;
  l->text[0] = 0x09;
  l->text[1] = 0x1B;
  // A NUL within the line does not end it: the x behind it must still reach cell 3.
  l->text[2] = 0;
  l->text[3] = 'x';
  RedrawPage();
  EXPECT_EQ(CharAt(0, 3), 0x09);
  EXPECT_EQ(CharAt(1, 3), 0x1B);
  EXPECT_EQ(CharAt(2, 3), 0);  // stored as it is; the screen shows it blank
  EXPECT_EQ(CharAt(3, 3), 'x');
}

struct HighlightCase {
  const char* name;
  // Built with an explicit length where it holds a NUL, because a string made from the bare
  // literal would stop there.
  std::string text;  // may hold NUL bytes
  int first, last;   // highlighted cells, first > last for none
};

// The first scan runs from the left and gives up at a NUL; the last scan runs from the right and
// passes over NULs. In "  ab", NUL, "  xy" the first finds cell 2 and the last cell 8, so the NUL
// in cell 4 is highlighted too.
TEST_F(PageViewerTest, HighlightedLineFromFirstToLastNonBlank) {
  const HighlightCase cases[] = {
      {"text in cells 4..11", "    abcdefgh", 4, 11},
      {"first cell NUL", std::string("\0abc", 4), 1, 0},
      {"blanks only", "      ", 1, 0},
      {"NUL ends the first scan, last scan passes it", std::string("  ab\0  xy", 9), 2, 8},
      {"blank then NUL before any text", std::string("  \0 xy", 6), 1, 0},
      {"full line", std::string(80, 'z'), 0, 79},
  };
  const uint8_t text = Colour(TextColour).Attribute();
  const uint8_t highlight = TheColourScheme().highlightAttribute;
  // With equal attributes the loop below could not tell a highlighted cell from a plain one.
  ASSERT_NE(text, highlight);
  for (const auto& c : cases) {
    NumberedLines(1);
    Line* l = TheDocument().firstLine;
    // Clears the "L1" of NumberedLines, so the cells behind a short text are NUL. The copy has no
    // bound of its own: a case's text must fit in kLineCells.
    std::memset(l->text, 0, kLineCells);
    std::memcpy(l->text, c.text.data(), c.text.size());
    l->highlighted = true;
    RedrawPage();
    for (int col = 0; col < 80; ++col) {
      const bool in = col >= c.first && col <= c.last;
      EXPECT_EQ(AttributeAt(col, 3), in ? highlight : text) << c.name << ", column " << col;
    }
  }
}

TEST_F(PageViewerTest, ReferencesArePaintedAnchorsAreNot) {
  NumberedLines(3);
  // extent counts the cells after the first, so 0 still paints one cell, column 5.
  AddReference(LineNumber(1), 5, 0);
  AddLink(LineNumber(2), 0, "A", "", 0, 10);  // anchor
  AddReference(LineNumber(3), 75, 10);        // runs past column 79
  AddReference(LineNumber(3), 200, 10);       // starts beyond the line
  AddReference(LineNumber(3), 78, 255);       // column + extent wraps in 8 bits
  RedrawPage();
  ResetLinkCursor();
  const uint8_t link = TheColourScheme().linkAttribute;
  const uint8_t text = Colour(TextColour).Attribute();
  for (int col = 0; col < 80; ++col) {
    EXPECT_EQ(AttributeAt(col, 3), col == 5 ? link : text) << "column " << col;
    EXPECT_EQ(AttributeAt(col, 4), text) << "anchor, column " << col;
    // Three references share this row and together paint columns 75 to 79. The sum 78 + 255 = 333
    // would become 77 in 8 bits, an end before its own start.
    EXPECT_EQ(AttributeAt(col, 5), col >= 75 ? link : text) << "clipped, column " << col;
  }
}

TEST_F(PageViewerTest, PaintedAttributesSurviveAWindowOnTop) {
  NumberedLines(2);
  AddReference(LineNumber(1), 0, 3);
  LineNumber(2)->highlighted = true;
  RedrawPage();
  WindowDefinition d;
  d.x1 = 0, d.y1 = 0, d.x2 = 79, d.y2 = 24;
  Window cover = OpenWindow(d);
  // No RedrawPage follows, so the attributes checked below are those the closing window puts back.
  CloseWindow(cover);
  EXPECT_EQ(AttributeAt(1, 3), TheColourScheme().linkAttribute);
  EXPECT_EQ(AttributeAt(1, 4), TheColourScheme().highlightAttribute);
}

TEST_F(PageViewerTest, ScrollIndicatorFollowsTheSection) {
  NumberedLines(10);
  EXPECT_EQ(ScreenRow(1).find(Cp437("Blättern").view()), std::string::npos);
  NumberedLines(30);
  // ScreenRow gives one code page 437 byte per cell, so offsets in it are columns; Cp437 makes the
  // umlaut one byte as well.
  EXPECT_EQ(ScreenRow(1).substr(2, 10), Cp437("Blättern :").view());
  EXPECT_EQ(CharAt(13, 1), ' ');
  EXPECT_EQ(CharAt(15, 1), 0x19);
  ScrollEnd();  // lines above, none below
  EXPECT_EQ(CharAt(13, 1), 0x18);
  EXPECT_EQ(CharAt(15, 1), ' ');
  LineUp();
  EXPECT_EQ(CharAt(13, 1), 0x18);
  EXPECT_EQ(CharAt(15, 1), 0x19);
  NumberedLines(3);  // no more scrolling: the indicator is blanked
  for (int col = 2; col < 16; ++col) EXPECT_EQ(CharAt(col, 1), ' ') << col;
  EXPECT_FALSE(TheScreenLayout().scrollIndicatorShown);
  EXPECT_EQ(AttributeAt(2, 1), Colour(StatusColour).Attribute());
}

TEST_F(PageViewerTest, LevelIndicator) {
  ShowLevelIndicator();
  EXPECT_EQ(ScreenRow(1).substr(36), Cp437("Haupttext").view());
  SetLevelDepth(2);
  ShowLevelIndicator();
  // The number is right-aligned in five places from column 34, so a single digit lands in column
  // 38 and 12345 fills them all.
  EXPECT_EQ(ScreenRow(1).substr(34), "    2. Ebene");
  EXPECT_EQ(CharAt(38, 1), '2');
  SetLevelDepth(12345);
  ShowLevelIndicator();
  EXPECT_EQ(ScreenRow(1).substr(34), "12345. Ebene");
  SetLevelDepth(0);
}

TEST_F(PageViewerTest, ScrollingKeepsTheSelectionInStep) {
  NumberedLines(40);
  Link* first = AddReference(LineNumber(1), 0, 1);
  Link* twentieth = AddReference(LineNumber(20), 0, 1);
  RedrawPage();
  SelectLinkAt(0, 20);
  ASSERT_EQ(Selected(), twentieth);
  LineDown();  // the link moves to row 19 and is painted there
  EXPECT_EQ(TheLinkCursor().row, 19);
  EXPECT_EQ(AttributeAt(0, 19 + 2), TheColourScheme().selectedLinkAttribute);
  EXPECT_EQ(AttributeAt(0, 20 + 2), Colour(TextColour).Attribute());
  LineDown();
  ScrollHome();  // two lines back: row 20 again
  EXPECT_EQ(TheLinkCursor().row, 20);
  EXPECT_EQ(Selected(), twentieth);

  SelectLinkAt(0, 1);
  ASSERT_EQ(Selected(), first);
  LineDown();  // the link on row 1 scrolls off and loses the selection
  EXPECT_FALSE(TheLinkCursor().selected);
  // Scrolling the link back into view does not select it again.
  LineUp();
  EXPECT_FALSE(TheLinkCursor().selected);

  SelectLinkAt(0, 20);
  ASSERT_EQ(Selected(), twentieth);
  PageDown();  // row 20 moves up and off the page
  EXPECT_FALSE(TheLinkCursor().selected);
}

}  // namespace
}  // namespace qor::test
