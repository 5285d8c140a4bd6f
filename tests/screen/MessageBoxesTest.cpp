// Message boxes and the question box on the in-memory screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Cp437.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "screen/Input.h"
#include "screen/MessageBoxes.h"
#include "screen/PictureInterlude.h"
#include "settings/ColourScheme.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

// Glyph and the tests below work on a scripted console: input events and screen checks are queued
// first, then a box function is called, and it works through the queue until something ends it. A
// check placed between two events therefore sees the box while it is open, which matters because
// closing a box gives back the screen beneath. The geometry tests read a snapshot of the cells at
// that moment, while CharAt and AttributeAt read the live screen. The final tests count the calls
// a message makes to leave and resume a picture, and catch the end of the program.
template <size_t N>
uint8_t Glyph(const Cp437Text<N>& text) {
  return static_cast<uint8_t>(text.bytes[0]);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  ProgramHarness machine;
  void SetUp() override {
    InitInput(nullptr);
    // The tests compare cells with Colour(ErrorColour) and with fixed attribute numbers, so each
    // one has to start from the default set.
    SetDefaultColours();
  }
  // Runs a check on the shown screen at the next poll.
  void WhenShown(std::function<void(const TextScreen&)> check) {
    // The check is copied into the queue, but the locals it captured by reference are not. The
    // test must therefore use up its script before those locals go out of scope.
    machine.console.Check([this, check] { check(machine.console.Shown()); });
  }
  // A cell takes two bytes, the character and then the attribute, so a row of 80 columns takes
  // 160. Column 28 in row 9 has its character at 9 * 160 + 56 = 1496 and its attribute at 1497.
  static uint8_t Char(const TextScreen& s, int column, int row) { return s.cells[row * 160 + column * 2]; }
  static uint8_t Attr(const TextScreen& s, int column, int row) { return s.cells[row * 160 + column * 2 + 1]; }
  static std::string Cells(const TextScreen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(Char(s, c, row));
    return out;
  }
};

TEST_F(MessageBoxTest, OneLineBoxGeometry) {
  // A queued check that never ran would fail nothing, so the flag is tested after the call.
  bool checked = false;
  WhenShown([&](const TextScreen& s) {
    checked = true;
    // The text has 20 characters, and a blank and a frame column on each side make 24. Centred in
    // 80 columns that gives 28..51, with the text in 30..49.
    EXPECT_EQ(Char(s, 28, 9), Glyph(Cp437("┌")));
    EXPECT_EQ(Char(s, 51, 9), Glyph(Cp437("┐")));
    EXPECT_EQ(Char(s, 28, 13), Glyph(Cp437("╘")));
    EXPECT_EQ(Char(s, 40, 13), Glyph(Cp437("═")));
    EXPECT_EQ(Char(s, 51, 13), Glyph(Cp437("╛")));
    EXPECT_EQ(Cells(s, 11, 30, 49), "Datei nicht gefunden");
    EXPECT_EQ(Char(s, 29, 11), ' ');
    EXPECT_EQ(Char(s, 50, 11), ' ');
    EXPECT_NE(Attr(s, 27, 11), Colour(ErrorColour).Attribute()) << "nothing left of the box";
    EXPECT_EQ(Attr(s, 30, 11), Colour(ErrorColour).Attribute());
    EXPECT_EQ(Attr(s, 28, 9), Colour(ErrorColour).Attribute());
  });
  // The key stands behind the check in the queue. In front of it, it would close the box before
  // anything was looked at.
  machine.console.Key('x');
  MessageBox(Cp437("Datei nicht gefunden"));
  EXPECT_TRUE(checked);
  EXPECT_EQ(CharAt(28, 9), ' ') << "the screen beneath is given back";
  EXPECT_NE(AttributeAt(28, 9), Colour(ErrorColour).Attribute());
}

TEST_F(MessageBoxTest, TwoLineBoxGeometry) {
  bool checked = false;
  WhenShown([&](const TextScreen& s) {
    checked = true;
    // The longer line has 29 characters, so the box is 33 columns wide, 24..56. The second line
    // adds one row, which makes the box rows 8..13 instead of 9..13.
    EXPECT_EQ(Char(s, 24, 8), Glyph(Cp437("┌")));
    EXPECT_EQ(Char(s, 56, 13), Glyph(Cp437("╛")));
    EXPECT_EQ(Cells(s, 10, 26, 54), "GIF Bild ist nicht in Ordnung");
    // Both lines start at column 26: the shorter one is aligned left, not centred.
    EXPECT_EQ(Cells(s, 11, 26, 49), "oder fehlende VGA Karte.");
  });
  machine.console.Key(13);
  MessageBox(Cp437("GIF Bild ist nicht in Ordnung"), Cp437("oder fehlende VGA Karte."));
  EXPECT_TRUE(checked);
}

TEST_F(MessageBoxTest, EmptySecondTextHidesTheThird) {
  bool checked = false;
  WhenShown([&](const TextScreen& s) {
    checked = true;
    // One line (rows 9..13), but as wide as the longest text, the hidden one included.
    EXPECT_EQ(Char(s, 35, 13), Glyph(Cp437("╘")));
    // The hidden "Dritte" has 6 characters, and 6 + 4 gives the ten columns 35..44. "Hallo" alone
    // would need only nine.
    EXPECT_EQ(Char(s, 44, 13), Glyph(Cp437("╛")));
    EXPECT_EQ(Cells(s, 11, 37, 41), "Hallo");
    // Six columns are read, the length of "Dritte", so any part of the hidden text in this row
    // would show.
    EXPECT_EQ(Cells(s, 12, 37, 42), "      ");
  });
  machine.console.Key(13);
  MessageBox("Hallo", "", "Dritte");
  EXPECT_TRUE(checked);
}

TEST_F(MessageBoxTest, WaitEndsOnKeysAndActionReleaseOnly) {
  // The back button's release does not end it; F10 does.
  machine.console.Click(5, 5, kRightButton);
  machine.console.Idle(2);
  bool stillOpen = false;
  // Queued after the right click, this looks at the box once that release has been handled.
  machine.console.Check([&] { stillOpen = CharAt(28, 9) == Glyph(Cp437("┌")); });
  machine.console.Extended(kScanF10);
  MessageBox(Cp437("Datei nicht gefunden"));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(machine.console.ScriptDone());

  // No key follows this click, so only the release of the left button can end the box.
  machine.console.Click(5, 5, kLeftButton);
  MessageBox(Cp437("Datei nicht gefunden"));
  EXPECT_TRUE(machine.console.ScriptDone());
}

TEST_F(MessageBoxTest, OversizedTextsAndPositionsStayOnTheScreen) {
  machine.console.Key(13);
  // Both texts are longer than a row of 80 columns. The call has to return and take its key all
  // the same; the layout is not checked.
  MessageBox(std::string(120, 'x'), std::string(90, 'y'), "z");
  EXPECT_TRUE(machine.console.ScriptDone());
  bool inside = false;
  // The box is 56 columns by 10 rows. From (70, 20) it would run off the screen, so it is moved
  // until its last cell is (79, 24), which puts its first at (24, 15).
  machine.console.Check([&] { inside = CharAt(79, 24) == Glyph(Cp437("┘")) && CharAt(24, 15) == Glyph(Cp437("┌")); });
  machine.console.Key(27);
  EXPECT_EQ(QuestionBox(70, 20, "a", "b", "c"), 3);
  EXPECT_TRUE(inside) << "the box keeps its size and moves inside the screen";
}

// One way of answering the question box. The script must end the box by itself, and the answer is
// 1 for Ja, 2 for Nein and 3 for Abbruch.
struct QuestionCase {
  const char* name;
  std::function<void(MemoryConsole&)> script;
  int answer;
};

TEST_F(MessageBoxTest, QuestionBoxAnswers) {
  const QuestionCase cases[] = {
      {"n", [](MemoryConsole& c) { c.Key('n'); }, 2},
      {"N", [](MemoryConsole& c) { c.Key('N'); }, 2},
      {"j", [](MemoryConsole& c) { c.Key('j'); }, 1},
      {"A", [](MemoryConsole& c) { c.Key('A'); }, 3},
      {"Enter at once", [](MemoryConsole& c) { c.Key(13); }, 1},
      {"ESC", [](MemoryConsole& c) { c.Key(27); }, 3},
      {"Left from Ja",
       [](MemoryConsole& c) {
         // Ja is highlighted when the box opens, so Left goes round to Abbruch.
         c.Extended(kScanLeft);
         c.Key(13);
       },
       3},
      {"Right",
       [](MemoryConsole& c) {
         c.Extended(kScanRight);
         c.Key(13);
       },
       2},
      {"Right three times wraps",
       [](MemoryConsole& c) {
         // The highlight goes from 1 to 2, to 3 and back to 1.
         for (int i = 0; i < 3; ++i) c.Extended(kScanRight);
         c.Key(13);
       },
       1},
      {"Tab Tab",
       [](MemoryConsole& c) {
         c.Key(9);
         c.Key(9);
         c.Key(13);
       },
       3},
      {"Shift-Tab",
       [](MemoryConsole& c) {
         c.Extended(kScanShiftTab);
         c.Key(13);
       },
       3},
      {"other letters ignored",
       [](MemoryConsole& c) {
         c.Key('x');
         // The digit is not taken as the number of an answer.
         c.Key('1');
         c.Key(13);
       },
       1},
      {"click on Nein", [](MemoryConsole& c) { c.Click(25, 15); }, 2},
      {"click beside the buttons",
       [](MemoryConsole& c) {
         // The first click is to the right of Abbruch, which ends at column 43, and the second is
         // above the buttons. Enter still gives Ja, so neither moved the highlight.
         c.Click(50, 15);
         c.Click(25, 12);
         c.Key(13);
       },
       1},
      {"press Nein, drag to Abbruch, release",
       [](MemoryConsole& c) {
         c.MousePress(25, 15);
         // Row 14 is the upper frame of the buttons and counts as part of them. The release
         // decides, not the press.
         c.MouseMove(36, 14);
         c.MouseRelease(36, 14);
       },
       3},
      {"back button release ignored",
       [](MemoryConsole& c) {
         c.Click(25, 15, kRightButton);
         c.Key(13);
       },
       1},
  };
  for (const auto& c : cases) {
    c.script(machine.console);
    const int answer = AskQuestion(12, 8, Cp437("Wollen Sie das Programm beenden ?"));
    EXPECT_EQ(answer, c.answer) << c.name;
    // All cases share one console, so an event left over here would go into the next case.
    EXPECT_TRUE(machine.console.ScriptDone()) << c.name;
  }
}

TEST_F(MessageBoxTest, QuestionBoxLayoutAndHighlightFollowingTheMouse) {
  // An attribute is background * 16 + foreground: 14 on 4 gives 78 for the box, 15 on 1 gives 31
  // for the highlight.
  const uint8_t box = 4 * 16 + 14;
  const uint8_t highlight = 1 * 16 + 15;
  WhenShown([&](const TextScreen& s) {
    EXPECT_EQ(Char(s, 12, 8), Glyph(Cp437("┌")));
    EXPECT_EQ(Char(s, 67, 17), Glyph(Cp437("┘")));
    EXPECT_EQ(Cells(s, 11, 15, 47), "Wollen Sie das Programm beenden ?");
    EXPECT_EQ(Cells(s, 15, 16, 19), " Ja ");
    EXPECT_EQ(Cells(s, 15, 24, 29), " Nein ");
    EXPECT_EQ(Cells(s, 15, 34, 42), " Abbruch ");
    EXPECT_EQ(Char(s, 15, 14), Glyph(Cp437("╔"))) << "Ja is highlighted";
    EXPECT_EQ(Attr(s, 16, 15), highlight);
    EXPECT_EQ(Char(s, 23, 14), Glyph(Cp437("┌")));
    EXPECT_EQ(Attr(s, 24, 15), box);
    EXPECT_EQ(Attr(s, 12, 8), box);
  });
  // Only a press is queued, because a release on a button would answer the question before the
  // next check.
  machine.console.MousePress(25, 15);
  WhenShown([&](const TextScreen& s) {
    EXPECT_EQ(Char(s, 15, 14), Glyph(Cp437("┌")));
    EXPECT_EQ(Attr(s, 16, 15), box);
    EXPECT_EQ(Char(s, 23, 14), Glyph(Cp437("╔"))) << "Nein follows the held button";
    EXPECT_EQ(Attr(s, 24, 15), highlight);
  });
  machine.console.MouseMove(40, 16);
  WhenShown([&](const TextScreen& s) { EXPECT_EQ(Char(s, 33, 14), Glyph(Cp437("╔"))); });
  machine.console.MouseRelease(40, 16);
  EXPECT_EQ(AskQuestion(12, 8, Cp437("Wollen Sie das Programm beenden ?")), 3);
}

TEST_F(MessageBoxTest, MonochromeQuestionBoxColours) {
  ResetMessageBoxes();
  // The display setting is not part of the fixture, so the test switches it back at the end.
  SetMonochromeDisplay(true);
  WhenShown([&](const TextScreen& s) {
    EXPECT_EQ(Attr(s, 12, 8), 0x0F);
    EXPECT_EQ(Attr(s, 16, 15), 0x70);
  });
  machine.console.Key(13);
  EXPECT_EQ(AskQuestion(12, 8, "?"), 1);
  SetMonochromeDisplay(false);
  ResetMessageBoxes();
  ResetPictureInterlude();
}

// The callbacks below capture nothing and reach these variables directly. The values outlast a
// test, so each test sets the ones it uses before it starts.
int leaves = 0, resumes = 0;
bool pictureShown = false;

TEST_F(MessageBoxTest, ShowMessageLeavesAndResumesAPicture) {
  leaves = resumes = 0;
  pictureShown = true;
  PictureInterlude interlude;
  interlude.pictureActive = [] { return pictureShown; };
  interlude.leaveGraphics = [] { ++leaves; };
  interlude.resumePicture = [] { ++resumes; };
  SetPictureInterlude(interlude);
  // While the box is open the picture has been left but not yet resumed; resuming belongs after
  // the key.
  machine.console.Check([] {
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(resumes, 0);
  });
  machine.console.Key(13);
  ShowMessage("Bild");
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(resumes, 1);
  // Without a picture neither callback may run, so both counts stay at 1.
  pictureShown = false;
  machine.console.Key(13);
  ShowMessage("Text");
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(resumes, 1);
}

TEST_F(MessageBoxTest, FatalMessageOnABlankScreenEndsTheProgram) {
  leaves = 0;
  PictureInterlude interlude;
  interlude.inGraphicsMode = [] { return true; };
  interlude.leaveGraphics = [] { ++leaves; };
  SetPictureInterlude(interlude);
  WindowDefinition full;
  full.background = 1;
  OpenWindow(full);
  // Only the character bytes of row 5 are filled, so the check can tell whether the old contents
  // were cleared.
  for (int c = 0; c < 80; ++c) ScreenMemory()[5 * 160 + c * 2] = 'Z';
  bool blank = false;
  machine.console.Check([&] {
    // A two-line box covers rows 8..13, so row 5 is outside it and must be blank, while row 10
    // holds the first text.
    blank = machine.console.RowText(5).find_first_not_of(' ') == std::string::npos &&
            machine.console.RowText(10).find("Bad code") != std::string::npos;
  });
  machine.console.Key(13);
  // Stays at -1 if no ProgramEnded arrives. The status must also differ from 0, so the end counts
  // as a failure.
  int status = -1;
  try {
    FatalMessage("Bad code", "GIF File is corrupt");
  } catch (const ProgramEnded& end) {
    status = end.status;
  }
  EXPECT_NE(status, -1);
  EXPECT_NE(status, 0);
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(blank) << machine.ScreenDump();
  EXPECT_TRUE(machine.console.shutDown);
}

}  // namespace
}  // namespace qor::test
