// What keys, clicks, mouse-bar presses and the wheel do on a text page:
// first the dispatcher on single events, then whole runs of the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/Machine.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "shell/DocumentLoading.h"
#include "shell/MainLoop.h"
#include "shell/PageViewerFixture.h"
#include "shell/TextSearch.h"
#include "support/IndexBuilder.h"

namespace qor::test {
namespace {

// Builds single input events by hand and feeds them to the text page's dispatcher, then checks the
// top line, the selected link, the level depth and the exit flag. The fixture supplies a 60-line
// document with known links; page row r lies on screen row r + 2, with mouse bars on screen rows 2
// and 23. Page, selection, settings and exit flag are shared global state, so table tests set them
// up again before each case. The later tests start the whole program on a 30-line document
// instead: the input script and its checks are queued first, and Run then plays them.
InputEvent KeyEvent(uint8_t character) {
  InputEvent e;
  e.happened = true;
  e.character = character;
  return e;
}
InputEvent ExtendedEvent(uint8_t scan, bool wheel = false) {
  InputEvent e;
  e.happened = true;
  e.scanCode = scan;
  e.fromWheel = wheel;
  return e;
}
InputEvent MouseEvent(int x, int y, int button, bool down) {
  InputEvent e;
  e.happened = true;
  e.x = static_cast<uint16_t>(x);
  e.y = static_cast<uint16_t>(y);
  (down ? e.buttonDown : e.buttonReleased)[button] = true;
  return e;
}

class TextEventTest : public ReadingTest {
 protected:
  // In document order, which is also the order Tab visits them; the expected indices in the key
  // table rely on it.
  Link* links[4] = {};
  // 60 lines; references on lines 2 (two of them), 5 and 30.
  void SetUp() override {
    ReadingTest::SetUp();
    InitInput(nullptr);
    NumberedLines(60);
    links[0] = AddReference(LineNumber(2), 0, 1);
    links[1] = AddReference(LineNumber(2), 10, 1);
    links[2] = AddReference(LineNumber(5), 0, 1, "Dreissig");
    links[3] = AddReference(LineNumber(30), 0, 1);
    AddLink(LineNumber(30), 0, "Dreissig", "", 5, 0);
    // The links were added after the lines were made, so the page is drawn once more before a test
    // acts on it.
    RedrawPage();
  }
  // Works on a copy, so an entry of a const event table keeps its values whatever the dispatcher
  // does with its event.
  void Handle(const InputEvent& e) {
    InputEvent event = e;
    HandleTextEvent(event);
  }
  // Counts lines from the start of the document to the one on page row 1, giving 1 when nothing is
  // scrolled. topLine must be in the list, as the walk has no test for its end.
  static int TopNumber() {
    int n = 1;
    for (Line* l = TheDocument().firstLine; l != TheDocument().topLine; l = l->next) ++n;
    return n;
  }
  // Gives -1 both for no selection and for a selected link that is not one of the four.
  int SelectedIndex() const {
    for (int i = 0; i < 4; ++i)
      if (Selected() == links[i]) return i;
    return -1;
  }
};

// One key press with the state before and after it. Every case names its full start state, so
// cases can be added or reordered freely.
struct KeyCase {
  const char* name;
  InputEvent event;
  bool cursorKeysSelectLinks;
  int startTop;       // line number on row 1 before the key
  int startSelected;  // index into links, -1 for none
  int top;            // after the key
  int selected;
};

TEST_F(TextEventTest, KeysOfThePage) {
  // With 60 lines and 20 rows the last full page starts at 60 - 20 + 1 = 41, which is where End
  // stops. PgDn moves by the full 20 rows, 1 to 21, and PgUp likewise, 25 to 5. Shift-Tab on link
  // 0 wraps to link 2 and not to link 3, because the selection moves only among links on the
  // visible page.
  const KeyCase cases[] = {
      {"Tab from nothing", KeyEvent(kKeyTab), false, 1, -1, 1, 0},
      {"Tab", KeyEvent(kKeyTab), false, 1, 0, 1, 1},
      {"Right", ExtendedEvent(kScanRight), false, 1, 1, 1, 2},
      {"Left", ExtendedEvent(kScanLeft), false, 1, 1, 1, 0},
      {"Shift-Tab wraps", ExtendedEvent(kScanShiftTab), false, 1, 0, 1, 2},
      {"Down scrolls", ExtendedEvent(kScanDown), false, 1, -1, 2, -1},
      {"Up scrolls", ExtendedEvent(kScanUp), false, 3, -1, 2, -1},
      {"Down selects when set", ExtendedEvent(kScanDown), true, 1, 0, 1, 1},
      {"Up selects when set", ExtendedEvent(kScanUp), true, 1, 1, 1, 0},
      {"wheel down scrolls even when set", ExtendedEvent(kScanDown, true), true, 1, -1, 2, -1},
      {"wheel up scrolls even when set", ExtendedEvent(kScanUp, true), true, 3, -1, 2, -1},
      {"PgDn", ExtendedEvent(kScanPgDn), false, 1, -1, 21, -1},
      {"PgUp", ExtendedEvent(kScanPgUp), false, 25, -1, 5, -1},
      {"End", ExtendedEvent(kScanEnd), false, 1, -1, 41, -1},
      {"Ctrl+PgDn", ExtendedEvent(kScanCtrlPgDn), false, 1, -1, 41, -1},
      {"Home", ExtendedEvent(kScanHome), false, 30, -1, 1, -1},
      {"Ctrl+PgUp", ExtendedEvent(kScanCtrlPgUp), false, 30, -1, 1, -1},
      {"unknown key", KeyEvent('x'), false, 1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    // Set for both values in each case, since the previous case may have left it on.
    SetCursorKeysSelectLinks(c.cursorKeysSelectLinks);
    SetTopLine(LineNumber(c.startTop));
    // Drops the selection left by the case before; a startSelected of -1 depends on this.
    ResetLinkCursor();
    RedrawPage();
    if (c.startSelected >= 0) {
      // SelectLinkAt wants a column and a page row, so the rows are searched for the one that
      // shows the wanted link. For links[2] this ends in column 0, row 5.
      for (int r = 1; r <= 20; ++r)
        if (ThePageState().pageLines[r] && ThePageState().pageLines[r]->links) {
          for (Link* l = ThePageState().pageLines[r]->links; l; l = l->next)
            if (l == links[c.startSelected]) SelectLinkAt(l->column, r);
        }
      // Checks the start state first, so that a selection that failed to take hold is not mistaken
      // for an effect of the key.
      ASSERT_EQ(SelectedIndex(), c.startSelected) << c.name;
    }
    Handle(c.event);
    EXPECT_EQ(TopNumber(), c.top) << c.name;
    EXPECT_EQ(SelectedIndex(), c.selected) << c.name;
    EXPECT_FALSE(TheMainState().exitRequested) << c.name;
  }
}

TEST_F(TextEventTest, ExitKeysAndEscape) {
  for (uint8_t key : {uint8_t{'e'}, uint8_t{'E'}, kKeyEsc}) {
    // The flag stays set once a key has raised it; without the reset the second and third key
    // would pass without doing anything.
    CancelExitRequest();
    Handle(KeyEvent(key));
    EXPECT_TRUE(TheMainState().exitRequested) << "key " << static_cast<int>(key);
  }
  CancelExitRequest();
  // One level deeper, ESC goes back instead.
  SelectLinkAt(0, 5);
  Handle(KeyEvent(kKeyEnter));
  ASSERT_EQ(TheNavigationState().levelDepth, 1);
  EXPECT_EQ(TopNumber(), 30);
  Handle(KeyEvent(kKeyEsc));
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TopNumber(), 1);
  EXPECT_EQ(SelectedIndex(), 2);
  EXPECT_FALSE(TheMainState().exitRequested);
}

TEST_F(TextEventTest, EnterWithoutSelectionDoesNothing) {
  Handle(KeyEvent(kKeyEnter));
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
}

TEST_F(TextEventTest, ClickSelectsThenActivates) {
  // The event is a release, which is what counts as the click. Screen row 7 less 2 is page row 5,
  // where links[2] starts in column 0.
  Handle(MouseEvent(0, 7, kLeftButton, false));  // page row 5
  EXPECT_EQ(SelectedIndex(), 2);
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  // The link is already selected now, so this click follows it. Column 1 still belongs to the
  // link.
  Handle(MouseEvent(1, 7, kLeftButton, false));
  EXPECT_EQ(TheNavigationState().levelDepth, 1);
  EXPECT_EQ(TopNumber(), 30);
}

TEST_F(TextEventTest, ClickBesideALinkClearsTheKey) {
  InputEvent e = MouseEvent(40, 7, kLeftButton, false);
  e.character = kKeyEsc;  // a key in the same poll is dropped
  Handle(e);
  EXPECT_FALSE(TheMainState().exitRequested);
  EXPECT_EQ(SelectedIndex(), -1);
  // Screen row 24 lies below the lower mouse bar on row 23.
  Handle(MouseEvent(0, 24, kLeftButton, false));  // below the text rows: nothing
  EXPECT_EQ(SelectedIndex(), -1);
}

TEST_F(TextEventTest, BackButtonIsEscape) {
  // No level is open here, so acting as ESC means asking for the exit, as ExitKeysAndEscape shows
  // for the key.
  Handle(MouseEvent(40, 10, kRightButton, false));
  EXPECT_TRUE(TheMainState().exitRequested);
}

TEST_F(TextEventTest, LeftHandedMouseSwapsTheRoles) {
  // With the roles swapped, the right button selects the link on page row 5 and the left one acts
  // as ESC. The setting is put back at the end so that it does not outlive this test.
  SetLeftHandedMouse(true);
  Handle(MouseEvent(0, 7, kRightButton, false));
  EXPECT_EQ(SelectedIndex(), 2);
  Handle(MouseEvent(40, 10, kLeftButton, false));
  EXPECT_TRUE(TheMainState().exitRequested);
  SetLeftHandedMouse(false);
}

// waitMs is how far the console's clock must move during the one call: 80 for a page step, 0 for
// everything else.
struct BarCase {
  const char* name;
  int x, y;
  int startTop, top;
  uint64_t waitMs;
};

TEST_F(TextEventTest, HoldingTheButtonOnTheMouseBars) {
  SetCursorKeysSelectLinks(true);  // bar steps still scroll
  // The cases probe the edges of the two halves: columns 3 and 36 still step by a line, 43 and 76
  // by a page, while 2, 40 and 77 do nothing. A page step is 20 lines, so 30 becomes 10 on the
  // upper bar and 10 becomes 30 on the lower.
  const BarCase cases[] = {
      {"upper, line part", 3, 2, 10, 9, 0},      {"upper, line part end", 36, 2, 10, 9, 0},
      {"lower, line part", 20, 23, 10, 11, 0},   {"upper, page part", 43, 2, 30, 10, 80},
      {"lower, page part", 76, 23, 10, 30, 80},  {"left of the arrows", 2, 2, 10, 10, 0},
      {"between the halves", 40, 23, 10, 10, 0}, {"right of the arrows", 77, 23, 10, 10, 0},
      {"text row", 20, 10, 10, 10, 0},
  };
  for (const auto& c : cases) {
    SetTopLine(LineNumber(c.startTop));
    RedrawPage();
    // The exact comparison below needs a clock that moves only when the console is told to wait,
    // not with real time.
    const uint64_t before = TheConsole().NowMs();
    InputEvent e = MouseEvent(c.x, c.y, kLeftButton, true);
    e.character = 'e';  // dropped: the held button decides
    Handle(e);
    EXPECT_EQ(TopNumber(), c.top) << c.name;
    EXPECT_EQ(TheConsole().NowMs() - before, c.waitMs) << c.name;
    EXPECT_FALSE(TheMainState().exitRequested) << c.name;
    EXPECT_EQ(TheNavigationState().levelDepth, 0) << c.name;
    Handle(MouseEvent(c.x, c.y, kLeftButton, false));  // the click ends
  }
}

// On the line half a click is one step; held, the step repeats as a key
// held down does: after 400 ms, then every 50 ms. The page half steps on
// every turn after its 80 ms wait.
TEST_F(TextEventTest, HeldOnTheLineHalfTheBarRepeatsLikeAKey) {
  struct HoldCase {
    const char* name;
    int x, y;
    int heldMs;  // polls every 10 ms for this long, then the release
    int steps;   // lines (or pages) scrolled
  };
  // For one second the count is 1 step at the press, 1 at 400 ms and 600 / 50 = 12 in the
  // remaining 600 ms, 14 together. The cases of 390 and 400 ms sit on either side of the first
  // repeat.
  const HoldCase cases[] = {
      {"a click of 100 ms", 10, 23, 100, 1},
      {"held just short of the repeat", 10, 23, 390, 1},
      {"held for the first repeat", 10, 23, 400, 2},
      {"held for one second", 10, 23, 1000, 1 + 1 + 600 / 50},
      {"upper bar, one second", 10, 2, 1000, 1 + 1 + 600 / 50},
  };
  for (const auto& c : cases) {
    SetTopLine(LineNumber(c.y == 2 ? 30 : 1));
    RedrawPage();
    const int start = TopNumber();
    const uint64_t down = TheConsole().NowMs();
    for (;;) {
      Handle(MouseEvent(c.x, c.y, kLeftButton, true));
      // Tested after the event is handled, so there is a poll at exactly heldMs; the 400 ms case
      // gets its second step from that one.
      if (TheConsole().NowMs() - down >= static_cast<uint64_t>(c.heldMs)) break;
      TheConsole().Delay(10);
    }
    Handle(MouseEvent(c.x, c.y, kLeftButton, false));
    // The upper bar lowers the line number, hence the swapped subtraction; both directions then
    // give a positive step count.
    EXPECT_EQ(c.y == 2 ? start - TopNumber() : TopNumber() - start, c.steps) << c.name;
  }
  // Going from one bar to the other while held is a new press there.
  SetTopLine(LineNumber(10));
  RedrawPage();
  Handle(MouseEvent(10, 23, kLeftButton, true));
  Handle(MouseEvent(10, 2, kLeftButton, true));
  Handle(MouseEvent(10, 2, kLeftButton, false));
  EXPECT_EQ(TopNumber(), 10);
}

TEST_F(TextEventTest, NRepeatsTheSearchOrAsksForAText) {
  // A stored text makes the key search at once, without a dialog.
  SearchRequest request;
  std::strcpy(request.searchText, "L30");
  SetSearchRequest(request);
  Handle(KeyEvent('n'));
  EXPECT_EQ(TopNumber(), 30);

  // With an empty stored text the key opens the dialog. Its input has to be queued before Handle,
  // because the dialog reads the script inside that call; the check runs while the dialog is up
  // and ESC then closes it.
  SetSearchRequest(SearchRequest{});
  bool dialogShown = false;
  machine.console.Check([&] { dialogShown = machine.ScreenContains("Text suchen"); });
  machine.console.Key(kKeyEsc);
  Handle(KeyEvent('N'));
  EXPECT_TRUE(dialogShown) << machine.ScreenDump();
  EXPECT_TRUE(machine.console.ScriptDone());
  EXPECT_EQ(TopNumber(), 30);
}

TEST_F(TextEventTest, GSavesTheColours) {
  Handle(KeyEvent('g'));
  std::string bytes;
  // The content is only filled in when the file exists, so the size is tested after this
  // assertion. Nothing but the name and the size is checked.
  ASSERT_TRUE(machine.files.Contents("/QOR.COL", bytes));
  EXPECT_EQ(bytes.size(), 33u);
}

// Odd documents (links beyond the line, sections everywhere, anchors missing)
// under a long run of keys and clicks: the page state stays consistent.
TEST_F(TextEventTest, RandomEventsKeepThePageConsistent) {
  // A fixed seed lets a failing step be met again on the next run.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // Unsigned arithmetic wraps by definition. The upper half is used because the low bits of such
    // a generator repeat after few steps. n must not be 0.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Anchors draw from the first three labels only, references from all four, so some references
  // point to "fehlt", which has no anchor. The same label may also be given to several anchors.
  const char* labels[] = {"a", "b", "c", "fehlt"};
  // Discards the fixture's document; the pointers in links[] belong to it, so this test reads the
  // link cursor instead of calling SelectedIndex.
  ResetDocument();
  NewEmptyDocument();
  Line* line = TheDocument().firstLine;
  for (int i = 0; i < 80; ++i) {
    if (i > 0) line = AppendLineAfter(line);
    SetText(line, "Zeile " + std::to_string(i));
    line->sectionBreak = next(8) == 0;
    line->highlighted = next(5) == 0;
    // Up to three links per line. One time in three each of the last two values is drawn from the
    // whole byte range, far beyond a text such as "Zeile 12".
    for (uint32_t k = next(4); k > 0; --k) {
      const bool reference = next(3) != 0;
      AddLink(line, reference ? (kLinkReference | kLinkSameDocument) : 0, labels[next(reference ? 4 : 3)], "",
              static_cast<uint8_t>(next(3) == 0 ? next(256) : next(80)),
              static_cast<uint8_t>(next(3) == 0 ? next(256) : next(6)));
    }
  }
  SetTopLine(TheDocument().firstLine);
  RedrawPage();
  const InputEvent events[] = {
      KeyEvent(kKeyTab),        ExtendedEvent(kScanShiftTab), ExtendedEvent(kScanLeft), ExtendedEvent(kScanRight),
      ExtendedEvent(kScanUp),   ExtendedEvent(kScanDown),     ExtendedEvent(kScanPgUp), ExtendedEvent(kScanPgDn),
      ExtendedEvent(kScanHome), ExtendedEvent(kScanEnd),      KeyEvent(kKeyEnter),      KeyEvent(kKeyEsc),
  };
  for (int step = 0; step < 3000; ++step) {
    SetCursorKeysSelectLinks(next(2) == 0);
    // A quarter of the steps are mouse events anywhere on the 80 by 25 screen, held or released,
    // so they also hit the bars and the rows outside the text.
    if (next(4) == 0)
      Handle(MouseEvent(static_cast<int>(next(80)), static_cast<int>(next(25)), kLeftButton, next(3) == 0));
    else
      Handle(events[next(std::size(events))]);
    // ESC with no level open raises the exit flag; it is cleared so that it does not carry over
    // into the next step.
    CancelExitRequest();

    bool topInDocument = false;
    for (Line* l = TheDocument().firstLine; l; l = l->next) topInDocument = topInDocument || l == TheDocument().topLine;
    ASSERT_TRUE(topInDocument) << "step " << step;
    // The depth counter is kept apart from the list of levels, so the two must agree after every
    // step forward or back.
    int depth = 0;
    for (Level* l = TheNavigationState().levelList; l; l = l->next) ++depth;
    ASSERT_EQ(depth, TheNavigationState().levelDepth) << "step " << step;
    const LinkCursor& c = TheLinkCursor();
    // The remaining checks concern a selection. Their order matters: the row is checked before it
    // is used as an index, and the line before its links are read.
    if (!c.selected) continue;
    ASSERT_GE(c.row, 1) << "step " << step;
    ASSERT_LE(c.row, 20) << "step " << step;
    ASSERT_NE(ThePageState().pageLines[c.row], nullptr) << "step " << step;
    bool onRow = false;
    // The selected link must hang on the very line its row shows, which a scroll that moved one
    // but not the other would break.
    for (Link* l = ThePageState().pageLines[c.row]->links; l; l = l->next) onRow = onRow || l == c.link;
    ASSERT_TRUE(onRow) << "step " << step;
    ASSERT_TRUE(c.link->IsReference()) << "step " << step;
  }
}

// Whole runs of the program on a small document.
std::string LinkIndex() {
  // Line 1: reference "Ziel" over cells 0..4, line 2: plain, line 25: anchor "Ziel".
  test::IndexBuilder index;
  // One group per text line, 30 in all, to match TextLines.
  for (int i = 1; i <= 30; ++i) {
    index.Group(0);
    if (i == 1) index.Link(0x0003, "Ziel", "", 0, 4);
    if (i == 25) index.Link(0x0000, "Ziel", "", 0, 3);
    index.End();
  }
  return index.bytes;
}

std::string TextLines() {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += (i == 1 ? "Weiter" : "Zeile " + std::to_string(i)) + "\r\n";
  return text;
}

TEST(TextEventRun, ClickTwiceFollowsTheLinkAndEscapeComesBack) {
  ProgramHarness run;
  run.files.AddFile("/HAND.ZXT", TextLines());
  run.files.AddFile("/HAND.QDA", LinkIndex());
  run.console.Idle();
  // Queued here but run inside Run, once the script before it has been played and the page drawn.
  run.console.Check([&] {
    EXPECT_TRUE(run.ScreenContains("Haupttext")) << run.ScreenDump();
    EXPECT_EQ(run.console.Attribute(0, 3), TheColourScheme().selectedLinkAttribute) << "first link selected";
  });
  run.console.Click(2, 3);
  run.console.Click(2, 3);
  run.console.Idle();
  run.console.Check([&] {
    EXPECT_EQ(run.console.RowText(3).substr(0, 8), "Zeile 25") << run.ScreenDump();
    EXPECT_TRUE(run.ScreenContains("1. Ebene")) << run.ScreenDump();
  });
  run.console.Key(kKeyEsc);
  run.console.Idle();
  run.console.Check([&] {
    EXPECT_EQ(run.console.RowText(3).substr(0, 6), "Weiter") << run.ScreenDump();
    EXPECT_TRUE(run.ScreenContains("Haupttext"));
    EXPECT_EQ(run.console.Attribute(0, 3), TheColourScheme().selectedLinkAttribute);
  });
  // Run gives false when the script is used up while the program still runs, and true when the
  // program has ended by itself.
  EXPECT_FALSE(run.Run({"HAND.ZXT"}));
  EXPECT_TRUE(run.console.ScriptDone());
}

TEST(TextEventRun, EscapeOnTheMainTextAsksAndNoKeepsThePage) {
  ProgramHarness run;
  run.files.AddFile("/HAND.ZXT", TextLines());
  run.files.AddFile("/HAND.QDA", LinkIndex());
  run.console.Extended(kScanPgDn);
  run.console.Key(kKeyEsc);
  run.console.Idle();
  run.console.Check([&] { EXPECT_TRUE(run.ScreenContains("Wollen Sie das Programm beenden ?")) << run.ScreenDump(); });
  run.console.Key('n');
  run.console.Idle();
  // Answering "n" removes the question and leaves the page where PgDn put it: 1 + 20 = 21, though
  // only ten lines remain.
  run.console.Check([&] {
    EXPECT_FALSE(run.ScreenContains("Wollen Sie"));
    EXPECT_EQ(run.console.RowText(3).substr(0, 8), "Zeile 21") << run.ScreenDump();
  });
  // The letter asks the same question as ESC did; "j" confirms it and ends the program with status
  // 0.
  run.console.Key('e');
  run.console.Idle();
  run.console.Key('j');
  EXPECT_TRUE(run.Run({"HAND.ZXT"}));
  EXPECT_EQ(run.exitStatus, 0);
}

// Pasted text is no command: "gpe" pasted on the page saves no colours,
// prints nothing and does not end the program; typed, "e" ends it.
TEST(TextEventRun, PastedTextOnThePageIsDropped) {
  ProgramHarness run;
  run.files.AddFile("/HAND.ZXT", TextLines());
  run.files.AddFile("/HAND.QDA", LinkIndex());
  run.console.Idle();
  run.console.Paste("gpe");
  run.console.Idle(3);
  // Each letter of the pasted text would leave a trace as a command: "g" a colour file, "p"
  // printer output, "e" the way to the exit.
  run.console.Check([&] {
    std::string bytes;
    EXPECT_FALSE(run.files.Contents("/QOR.COL", bytes)) << "no colour file saved";
    EXPECT_TRUE(run.printer.bytes.empty()) << "nothing printed";
    EXPECT_EQ(run.console.RowText(3).substr(0, 6), "Weiter") << run.ScreenDump();
  });
  EXPECT_FALSE(run.Run({"HAND.ZXT"})) << "the program still runs";
}

TEST(TextEventRun, WheelScrollsALinePerNotch) {
  ProgramHarness run;
  run.files.AddFile("/HAND.ZXT", TextLines());
  run.files.AddFile("/HAND.QDA", LinkIndex());
  // Three notches down and one up make 1 + 3 - 1 = 3.
  run.console.Wheel(3);
  run.console.Wheel(-1);
  run.console.Idle();
  run.console.Check([&] { EXPECT_EQ(run.console.RowText(3).substr(0, 7), "Zeile 3") << run.ScreenDump(); });
  EXPECT_FALSE(run.Run({"HAND.ZXT"}));
}

}  // namespace
}  // namespace qor::test
