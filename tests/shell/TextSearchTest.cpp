// The text search: where it looks, what a hit does to the page and the
// selection, and the dialog " Text suchen " with its focus rules.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "platform/terminal/TerminalConsole.h"
#include "platform/terminal/TerminalInputParser.h"
#include "screen/HelpScreens.h"
#include "screen/Input.h"
#include "shell/PageViewerFixture.h"
#include "shell/TextSearch.h"

namespace qor {
namespace {

// Runs the text search and its dialog against a scripted console and reads the outcome from the
// page, the link cursor and the screen cells. The stored search request ties the parts together:
// tests of the search set it and call SearchAgain, tests of the dialog edit it and read it back,
// and SearchCommand does both in one go. Since dialogs and messages wait for input inside the
// call, keys, clicks and checks must be queued before it. Text in the document and the request is
// code page 437; screen text is turned into UTF-8 for comparing.
constexpr auto kUeberCapital = Cp437("Über");
constexpr auto kUeberSmall = Cp437("über");

// A screen row as UTF-8.
std::string Row(int row) { return Cp437ToUtf8(test::ScreenRow(row)); }
// length counts screen cells, not bytes: one frame character becomes several bytes in the result,
// so compare it with a UTF-8 literal.
std::string Cells(int column, int row, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s += static_cast<char>(CharAt(c, row));
  return Cp437ToUtf8(s);
}
uint8_t Attr(ColourEntry e) { return Colour(e).Attribute(); }
// Looks through all screen rows, so the tests do not depend on where the message box stands.
bool NothingFoundShown() {
  for (int r = 0; r < kScreenRows; ++r)
    if (Row(r).find("Sorry, nichts gefunden !") != std::string::npos) return true;
  return false;
}

// Forty numbered lines without links; each test puts its own text and links on the lines it needs.
class TextSearchTest : public test::ReadingTest {
 protected:
  MemoryConsole& console = machine.console;

  void SetUp() override {
    test::ReadingTest::SetUp();
    InitInput(nullptr);
    // The dialog test that presses F1 needs the help texts in place.
    InstallHelpScreens();
    NumberedLines(40);
  }
  // Only stores the request; the search itself starts with SearchAgain. The text may fill
  // searchText completely, and then no terminator follows it.
  static void Search(const std::string& cp437, bool ignoreCase) {
    SearchRequest r;
    std::memcpy(r.searchText, cp437.data(), std::min(cp437.size(), sizeof r.searchText));
    r.ignoreCase = ignoreCase;
    SetSearchRequest(r);
  }
  static void Put(int lineNumber, const std::string& cp437) { SetText(LineNumber(lineNumber), cp437); }
  // Ends at the end of the list too, so a top line that is not in the document gives 41 here, a
  // number no test expects.
  static int TopNumber() {
    int n = 1;
    for (Line* l = TheDocument().firstLine; l && l != TheDocument().topLine; l = l->next) ++n;
    return n;
  }
  // Writes the link cursor directly and does not check that the link is on that row; the caller
  // must pass the page row that shows it.
  static void Select(Link* link, int row) {
    LinkCursor selection = TheLinkCursor();
    selection.link = link;
    selection.row = row;
    selection.selected = true;
    SetLinkCursor(selection);
  }
  // SearchAgain expecting "Sorry, nichts gefunden !", closed by a key.
  void SearchExpectingNothing() {
    // The message waits for a key inside SearchAgain, so the check and the key are queued first.
    // If no message came up, the flag would stay false and the script would not be used up.
    bool shown = false;
    console.Check([&] { shown = NothingFoundShown(); });
    console.Key(' ');
    SearchAgain();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(console.ScriptDone());
  }
};

TEST_F(TextSearchTest, AHitBecomesThePagesFirstLine) {
  Put(7, "Hier steht das Ziel.");
  Search("Ziel", false);
  SearchAgain();
  EXPECT_EQ(TopNumber(), 7);
  EXPECT_EQ(test::PageRow(1), "Hier steht das Ziel.") << "the page is redrawn";
}

// The search begins on the line below the top one. This is also what lets a repeated search move
// on, as the last hit is then the top line.
TEST_F(TextSearchTest, TheLineOnRowOneIsNeverSearched) {
  Put(1, "Ziel");
  Search("Ziel", false);
  SearchExpectingNothing();
  EXPECT_EQ(TopNumber(), 1);
}

TEST_F(TextSearchTest, RepeatingMovesOnToTheNextLineWithTheText) {
  Put(3, "Ziel und Ziel");
  Put(9, "noch ein Ziel");
  Search("Ziel", false);
  SearchAgain();
  EXPECT_EQ(TopNumber(), 3);
  SearchAgain();
  EXPECT_EQ(TopNumber(), 9) << "the second occurrence on line 3 is not found separately";
  SearchExpectingNothing();
  EXPECT_EQ(TopNumber(), 9) << "no wrap-around";
}

TEST_F(TextSearchTest, TheSelectionMovesWithThePage) {
  Link* onRow5 = AddReference(LineNumber(5), 0, 1);
  Link* onRow2 = AddReference(LineNumber(2), 0, 1);
  Put(4, "Ziel");
  RedrawPage();
  Search("Ziel", false);

  Select(onRow5, 5);
  SearchAgain();
  EXPECT_EQ(TopNumber(), 4);
  EXPECT_EQ(Selected(), onRow5);
  EXPECT_EQ(TheLinkCursor().row, 2) << "row 5 is row 2 after three lines";

  SetTopLine(TheDocument().firstLine);
  RedrawPage();
  Select(onRow2, 2);
  SearchAgain();
  EXPECT_EQ(Selected(), nullptr) << "a link that scrolled off is dropped";
}

TEST_F(TextSearchTest, NothingFoundLeavesPageAndSelectionAlone) {
  Link* link = AddReference(LineNumber(5), 0, 1);
  // The row is checked as well as the link, because a failed search must not shift the selection
  // either.
  Select(link, 5);
  Search("fehlt", false);
  SearchExpectingNothing();
  EXPECT_EQ(TopNumber(), 1);
  EXPECT_EQ(Selected(), link);
  EXPECT_EQ(TheLinkCursor().row, 5);
}

TEST_F(TextSearchTest, TheSearchStopsAtTheEndOfTheSection) {
  LineNumber(10)->sectionBreak = true;
  Put(10, "Ziel");  // the break line itself is not part of either section
  Put(12, "Ziel");
  Search("Ziel", false);
  SearchExpectingNothing();
  EXPECT_EQ(TopNumber(), 1);
}

TEST_F(TextSearchTest, CaseAndTheFoldedLetters) {
  struct Case {
    const char* what;
    std::string line, pattern;
    bool ignoreCase, found;
  };
  // The last case gives its length explicitly; without it the string would already end at the NUL
  // and the text behind it would never reach the line.
  const std::vector<Case> cases = {
      {"exact", std::string(kUeberCapital.view()) + "sicht", std::string(kUeberCapital.view()), false, true},
      {"case matters", std::string(kUeberCapital.view()) + "sicht", std::string(kUeberSmall.view()), false, false},
      {"über finds Über", std::string(kUeberCapital.view()) + "sicht", std::string(kUeberSmall.view()), true, true},
      {"ASCII letters fold", "GROSS", "gross", true, true},
      {"other letters do not fold", "\xE1", "\x9A", true, false},  // ß is not ü
      {"the line ends at its first NUL", std::string("abc\0Ziel", 8), "Ziel", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTopLine(TheDocument().firstLine);
    Put(6, c.line);
    Search(c.pattern, c.ignoreCase);
    if (c.found) {
      SearchAgain();
      EXPECT_EQ(TopNumber(), 6);
    } else {
      SearchExpectingNothing();
      EXPECT_EQ(TopNumber(), 1);
    }
  }
}

TEST_F(TextSearchTest, AFullTwentyOneCharacterTextIsSearchedWhole) {
  const std::string text = "einundzwanzig Zeichen";  // 21 characters, no terminator in the request
  ASSERT_EQ(text.size(), 21u);
  Put(8, "x " + text + " y");
  Put(5, "einundzwanzig Zeiche!");
  Search(text, false);
  SearchAgain();
  EXPECT_EQ(TopNumber(), 8);
}

TEST_F(TextSearchTest, AnEmptyTextSearchesNothing) {
  Search("", false);
  SearchAgain();  // a message would need a key the script does not have
  EXPECT_EQ(TopNumber(), 1);
}

// The dialog: window (22,8)-(58,16); the text field at screen (27,10), the
// check box at (24..26,12), "F10 : Ende" at (24,15), "ESC : Abbruch" at (44,15).
constexpr int kFieldColumn = 27, kFieldRow = 10;

// Adds helpers that run the dialog on the stored request. The result is true when the dialog was
// cancelled, not when it was confirmed.
class SearchDialogTest : public TextSearchTest {
 protected:
  // The dialog on the stored request, which it changes only when confirmed.
  static bool EditStoredRequest() {
    SearchRequest r = TheSearchRequest();
    const bool cancelled = SearchDialog(" Text suchen ", r);
    // Stored back after a cancel as well. The ESC cases thereby prove that the dialog itself
    // leaves the request untouched.
    SetSearchRequest(r);
    return cancelled;
  }
  // The length is bounded by the field size, since a full field has no terminator.
  std::string DialogText() const {
    return std::string(TheSearchRequest().searchText, strnlen(TheSearchRequest().searchText, kSearchTextSize));
  }
};

TEST_F(SearchDialogTest, TheDialogsLayout) {
  Search("alt", true);
  // Taken before the dialog opens and compared after it closes: the window must put back each
  // character and attribute it covered.
  const std::vector<uint8_t> before(ScreenMemory(), ScreenMemory() + kScreenBytes);
  console.Check([&] {
    EXPECT_EQ(Cells(22, 8, 1), "┌");
    EXPECT_EQ(Cells(58, 16, 1), "╛");
    EXPECT_EQ(Cells(23, 16, 1), "═");
    // The title is centred: the window is 37 columns wide and the title 13, so it starts at 22 +
    // (37 - 13) / 2 = 34.
    EXPECT_EQ(Cells(34, 8, 13), " Text suchen ");
    EXPECT_EQ(Cells(24, 12, 27), "[X] Schreibweise ignorieren");
    // 22 cells are read: the 21 of the field, "alt" and 18 blanks, and the one after it.
    EXPECT_EQ(Cells(kFieldColumn, kFieldRow, 22), "alt" + std::string(18, ' ') + " ");
    EXPECT_EQ(AttributeAt(kFieldColumn, kFieldRow), Attr(SearchInverseColour));
    // Column 27 + 20 = 47 is the last cell of the field, so its colour must reach over the unused
    // part too.
    EXPECT_EQ(AttributeAt(kFieldColumn + 20, kFieldRow), Attr(SearchInverseColour));
    EXPECT_EQ(AttributeAt(24, 12), Attr(SearchColour));
    EXPECT_EQ(Cells(24, 15, 10), "F10 : Ende");
    EXPECT_EQ(Cells(44, 15, 13), "ESC : Abbruch");
    EXPECT_TRUE(ActiveTextScreen().cursorVisible);
    EXPECT_EQ(ActiveTextScreen().cursorX, kFieldColumn);
    EXPECT_EQ(ActiveTextScreen().cursorY, kFieldRow);
  });
  console.Key(kKeyEsc);
  EXPECT_TRUE(EditStoredRequest());
  EXPECT_EQ(std::vector<uint8_t>(ScreenMemory(), ScreenMemory() + kScreenBytes), before);
  EXPECT_FALSE(ActiveTextScreen().cursorVisible) << "the page shows no text cursor";
}

TEST_F(SearchDialogTest, KeysAndClicks) {
  // One input of the script: value is used for the two kinds of key, x and y for a click.
  struct Step {
    enum Kind { kKey, kExtended, kClick } kind;
    uint8_t value;
    int x = 0, y = 0;
  };
  auto K = [](uint8_t c) { return Step{Step::kKey, c}; };
  auto X = [](uint8_t s) { return Step{Step::kExtended, s}; };
  auto C = [](int x, int y) { return Step{Step::kClick, 0, x, y}; };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool cancelled;
    std::string text;
    bool ignoreCase;
  };
  // Where the old text is still untouched, the first typed letter replaces it; moving the cursor
  // or clicking into the field ends that state. Thus End and "e" make "alte", two steps down go to
  // the box and back to the field, and "x" then replaces everything. A click on the second cell
  // makes "x" an insertion: "alt" becomes "axlt". The text "F10 : Ende" covers columns 24 to 33,
  // so 33 confirms and 34 does nothing.
  const std::vector<Case> cases = {
      {"typing replaces the old text; F10 confirms", {K('n'), K('e'), K('u'), X(kScanF10)}, false, "neu", false},
      {"ESC after typing keeps the old text", {K('n'), K('e'), K('u'), K(kKeyEsc)}, true, "alt", false},
      {"Enter moves to the box, Enter there toggles", {K(kKeyEnter), K(kKeyEnter), X(kScanF10)}, false, "alt", true},
      {"toggling twice", {K(kKeyTab), K(kKeyEnter), K(kKeyEnter), X(kScanF10)}, false, "alt", false},
      {"only F10 confirms", {K(kKeyEnter), K(kKeyEnter), K(kKeyEnter), K(kKeyEsc)}, true, "alt", false},
      {"keys on the box are not typed", {X(kScanUp), K('x'), X(kScanF10)}, false, "alt", false},
      {"the focus wraps and arms the replace state",
       {X(kScanEnd), K('e'), X(kScanDown), X(kScanDown), K('x'), X(kScanF10)},
       false,
       "x",
       false},
      {"a click on the box focuses and toggles it", {C(25, 12), X(kScanF10)}, false, "alt", true},
      {"a click on 'F10 : Ende' confirms", {K('a'), C(33, 15)}, false, "a", false},
      {"a click on 'ESC : Abbruch' cancels", {K('a'), C(44, 15)}, true, "alt", false},
      {"a click just after a button does nothing", {C(34, 15), K(kKeyEsc)}, true, "alt", false},
      {"a click into the field puts the cursor there",
       {C(kFieldColumn + 1, kFieldRow), K('x'), X(kScanF10)},
       false,
       "axlt",
       false},
      {"a click into the field takes the focus back",
       {C(25, 12), C(kFieldColumn + 3, kFieldRow), K('!'), X(kScanF10)},
       false,
       "alt!",
       true},
      {"F1 shows the help and the dialog goes on",
       {X(kScanF1), K(' '), K(' '), K('z'), X(kScanF10)},
       false,
       "z",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored anew for each case, because a confirmed case has changed the request.
    Search("alt", false);
    for (const Step& s : c.steps) {
      if (s.kind == Step::kKey) console.Key(s.value);
      if (s.kind == Step::kExtended) console.Extended(s.value);
      if (s.kind == Step::kClick) console.Click(s.x, s.y);
    }
    EXPECT_EQ(EditStoredRequest(), c.cancelled);
    // Steps left over would mean that the dialog closed earlier than the case expects.
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(DialogText(), c.text);
    EXPECT_EQ(TheSearchRequest().ignoreCase, c.ignoreCase);
  }
}

// Pasted text goes into the field while it has the focus (the text cursor
// is in it), and is dropped while the check box has it.
TEST_F(SearchDialogTest, PastedTextGoesOnlyIntoTheFieldWithTheFocus) {
  struct PasteCase {
    const char* what;
    bool toBox;  // Tab to the check box before the paste
    std::string text;
  };
  // In the field the paste replaces "alt" just as typing would; on the box the old text has to
  // survive.
  const PasteCase cases[] = {{"in the field", false, "neu x"}, {"on the check box", true, "alt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Search("alt", false);
    if (c.toBox) console.Key(kKeyTab);
    console.Paste("neu x");
    // Confirming makes any change visible in the stored request; after ESC an effect on the box
    // would go unnoticed.
    console.Extended(kScanF10);
    EXPECT_FALSE(EditStoredRequest());
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(DialogText(), c.text);
    EXPECT_FALSE(TheSearchRequest().ignoreCase) << "a pasted blank does not toggle the box";
  }
}

TEST_F(SearchDialogTest, TheCheckMarkIsDrawnWhenToggled) {
  // The first Enter only moves from the field to the box, the second sets the mark. The box takes
  // columns 24 to 26, so mark and cursor are in column 25.
  console.Key(kKeyEnter);
  console.Key(kKeyEnter);
  console.Check([&] {
    EXPECT_EQ(Cells(25, 12, 1), "X");
    EXPECT_EQ(ActiveTextScreen().cursorX, 25) << "the cursor stands in the box";
    EXPECT_EQ(ActiveTextScreen().cursorY, 12);
  });
  // One more Enter takes the mark away again, and the cell must be redrawn as a blank.
  console.Key(kKeyEnter);
  console.Check([&] { EXPECT_EQ(Cells(25, 12, 1), " "); });
  console.Key(kKeyEsc);
  EditStoredRequest();
}

TEST_F(SearchDialogTest, AfterTheHelpTheTextCursorIsBackInTheField) {
  console.Key('a');
  console.Extended(kScanF1);
  console.Check([&] { EXPECT_FALSE(ActiveTextScreen().cursorVisible) << "no cursor over the help"; });
  // Two keys are needed to get through the help. They must not reach the field, or the text at the
  // end would contain blanks.
  console.Keys("  ");
  console.Idle();
  console.Check([&] {
    EXPECT_TRUE(ActiveTextScreen().cursorVisible);
    // One letter has been typed, so the cursor belongs in column 27 + 1 = 28. That "b" then gives
    // "ab" shows that the help does not bring back the state in which typing replaces the text.
    EXPECT_EQ(ActiveTextScreen().cursorX, kFieldColumn + 1);
    EXPECT_EQ(ActiveTextScreen().cursorY, kFieldRow);
  });
  console.Key('b');
  console.Extended(kScanF10);
  EXPECT_FALSE(EditStoredRequest());
  EXPECT_EQ(DialogText(), "ab");
}

TEST_F(SearchDialogTest, SearchCommandSearchesOnlyWhenConfirmed) {
  Put(12, "Ziel");
  console.Keys("Ziel");
  console.Key(kKeyEsc);
  SearchCommand();
  EXPECT_EQ(TopNumber(), 1);
  EXPECT_EQ(DialogText(), "");

  // The same text confirmed with F10 is stored and searched at once.
  console.Keys("Ziel");
  console.Extended(kScanF10);
  SearchCommand();
  EXPECT_EQ(TopNumber(), 12);
  EXPECT_EQ(DialogText(), "Ziel");
}

TEST_F(SearchDialogTest, UmlautsTypedOnTheTerminalAreSearchedInCodePage437) {
  // The line begins with a capital letter and the typed text with a small one, so the hit also
  // depends on the box being toggled.
  Put(15, std::string(kUeberCapital.view()) + "schrift");
  TerminalInputState parser;
  FrameProducerState producer;
  std::vector<TerminalEvent> events;
  // Starts from the UTF-8 bytes and escape sequence a terminal sends, so decoding, conversion and
  // dialog are tested in one chain.
  ParseTerminalInput(parser, "über\t\r\x1b[21~", events);  // then Tab, Enter on the box, F10
  std::deque<PollFrame> frames;
  // The same producer state serves all events and the frames are appended in order, so the console
  // receives them as one continuous input.
  for (const TerminalEvent& e : events) FramesForEvent(producer, e, frames);
  for (const PollFrame& f : frames) console.Raw(f);
  SearchCommand();
  EXPECT_EQ(DialogText(), std::string(kUeberSmall.view()));
  EXPECT_TRUE(TheSearchRequest().ignoreCase);
  EXPECT_EQ(TopNumber(), 15);
}

TEST_F(SearchDialogTest, AConfirmedEmptyTextSearchesAndShowsNothing) {
  // F10 is the only input queued. A message about nothing found would wait for another key, so the
  // empty text must end the command silently.
  console.Extended(kScanF10);
  SearchCommand();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(TopNumber(), 1);
}

}  // namespace
}  // namespace qor
