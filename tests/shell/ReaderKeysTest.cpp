// The keys for readers of less and info, run in the real program on the
// in-memory console: what each shows on the page and the bottom row, that
// the next key takes it away again, and that the keys the viewer had keep
// doing what they did.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "document/Document.h"
#include "screen/Input.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "shell/GoToLine.h"
#include "shell/Navigation.h"
#include "shell/SearchPrompt.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Most tests here first queue key presses, idle steps and check lambdas on the console, and only
// then call Run, which plays the queue against the program. A check therefore sees the screen,
// clipboard and navigation state as the keys queued before it left them, and its place in the
// queue is part of the test. The fixture supplies one book of 60 lines whose line numbers the
// expectations are computed from. Tests that compare many key sequences build a new harness for
// each run, so that no state carries over. The last two tests call the go-to parser and the case
// rule directly, without a console.
constexpr int kFirstTextRow = 3;
constexpr int kInfoRow = 1;
constexpr int kBottomRow = 24;
// Control characters are the letter's place in the alphabet, and G is the seventh.
constexpr uint8_t kCtrlG = 7;
// Compared with Row(), which cuts trailing blanks but keeps leading ones, so the blank at the
// front belongs to the expected text.
const std::string kHints = " F1 : Hilfe   F10 : Ende   ESC : Verweis zurück   RETURN : Verweis aktivieren";

// 60 lines; a reference on line 2 to the anchor on line 30; line 45 ends
// the first section.
std::string LineText(int n) {
  switch (n) {
    case 1: return "Titel des Buches";
    case 2: return "Siehe Kapitel dreissig";
    case 10: return "Ein Apfel liegt hier, noch ein apfel";
    case 25: return "Der Apfel ist rot";
    case 30: return "Kapitel dreissig";
    case 50: return "Apfel im zweiten Abschnitt";
    default: return "Zeile " + std::to_string(n);
  }
}

// Holds one harness with the book loaded, and helpers that queue their expectations instead of
// testing at once. A test calls Run() last, because what is queued has no effect before that.
class ReaderKeysTest : public ::testing::Test {
 protected:
  test::ProgramHarness program;

  void SetUp() override {
    std::string text;
    test::IndexBuilder index;
    // Each pass writes one text line and ends exactly one index group, so group n describes line
    // n. A pass without End() would shift the links and the section break against the text.
    for (int n = 1; n <= 60; ++n) {
      text += LineText(n) + "\r\n";
      if (n == 2)
        index.Group(0).Link(kLinkReference | kLinkSameDocument, "kap", "", 6, 6).End();
      else if (n == 30)
        index.Group(0).Link(0, "kap", "", 0, 0).End();
      else
        index.Group(n == 45 ? 0x0002 : 0).End();
    }
    program.files.AddFile("/BUCH.ZXT", text);
    program.files.AddFile("/BUCH.QDA", index.bytes);
  }
  std::string Row(int row) const {
    std::string s = program.console.RowText(row);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so erase(0) gives an
    // empty string and no special case is needed.
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  std::string TopText() const { return Row(kFirstTextRow); }
  void ExpectTop(int line, const char* where) {
    // The arguments are captured by value because the lambda runs long after this helper has
    // returned. Only the pointer of `where` is copied, so pass string literals.
    program.console.Check([this, line, where] { EXPECT_EQ(TopText(), LineText(line)) << where; });
  }
  void ExpectBottom(const std::string& text, const char* where) {
    program.console.Check([this, text, where] {
      EXPECT_EQ(Row(kBottomRow), text) << where << "\n" << program.ScreenDump();
    });
  }
  void ExpectLevel(const std::string& text, const char* where) {
    program.console.Check([this, text, where] {
      // Looks for a part of the row, since the info row is not compared as a whole. A text that
      // also occurs elsewhere on that row would pass wrongly.
      EXPECT_NE(Row(kInfoRow).find(text), std::string::npos) << where << "\n" << Row(kInfoRow);
    });
  }
  void Run() { EXPECT_FALSE(program.Run({"BUCH.ZXT"})) << program.ScreenDump(); }
  // The column comes first and the row second, both counted from 0.
  uint8_t Attr(int column, int row) const { return program.console.Attribute(column, row); }
};

TEST_F(ReaderKeysTest, PositionIsShownUntilTheNextKey) {
  program.console.Idle(2);
  ExpectBottom(kHints, "before");
  program.console.Key('=');
  ExpectBottom(" BUCH.ZXT  Zeile 1 von 60  1 %  Haupttext", "'='");
  program.console.Key('x');
  ExpectBottom(kHints, "the next key takes it away");
  program.console.Extended(kScanPgDn);
  program.console.Key(kCtrlG);
  ExpectBottom(" BUCH.ZXT  Zeile 21 von 60  35 %  Haupttext", "Ctrl-G after PgDn");
  // Unlike 'x' above, PgUp has a job of its own. The two checks after it prove that clearing the
  // report does not swallow the key.
  program.console.Extended(kScanPgUp);
  ExpectBottom(kHints, "a key that acts takes it away and acts");
  ExpectTop(1, "PgUp still scrolled");
  Run();
}

TEST_F(ReaderKeysTest, SlashSearchesTheWholeTextAndShowsEveryHitOnThePage) {
  program.console.Idle(2);
  program.console.Keys("/apf");
  ExpectTop(10, "the page follows the first hit while typing");
  program.console.Check([this] { EXPECT_EQ(Row(kBottomRow).substr(0, 5), " /apf") << program.ScreenDump(); });
  program.console.Keys("el\r");
  ExpectBottom(kHints, "the prompt goes away with Enter");
  ExpectTop(10, "after Enter");
  program.console.Check([this] {
    // The colours are looked up inside the check, while the program runs, so the test follows the
    // scheme in use and holds no fixed attribute values.
    const uint8_t hit = Colour(SearchInverseColour).Attribute();
    const uint8_t text = Colour(TextColour).Attribute();
    // "Ein Apfel liegt hier, noch ein apfel": both cases, smart case.
    EXPECT_EQ(Attr(4, kFirstTextRow), hit);
    EXPECT_EQ(Attr(8, kFirstTextRow), hit);
    EXPECT_EQ(Attr(9, kFirstTextRow), text);
    EXPECT_EQ(Attr(31, kFirstTextRow), hit);
    EXPECT_EQ(Attr(4, kFirstTextRow + 15), hit) << "line 25 on row 16";
    EXPECT_EQ(Attr(0, kFirstTextRow), text);
  });
  program.console.Key('/');
  program.console.Check(
      [this] { EXPECT_EQ(Attr(4, kFirstTextRow), Colour(SearchInverseColour).Attribute()) << "'/' is a search key"; });
  program.console.Key(kKeyEnter);
  ExpectTop(25, "an empty text repeats the last search");
  program.console.Keys("/\r");
  ExpectTop(50, "the search goes on past the section's end");
  program.console.Keys("?\r");
  ExpectTop(25, "'?' repeats it backward");
  program.console.Check([this] { EXPECT_EQ(Attr(4, kFirstTextRow), Colour(SearchInverseColour).Attribute()); });
  program.console.Key('x');
  program.console.Check(
      [this] { EXPECT_EQ(Attr(4, kFirstTextRow), Colour(TextColour).Attribute()) << "a key that is no search key"; });
  ExpectTop(25, "and the page stays");
  Run();
}

TEST_F(ReaderKeysTest, SearchCaseNotFoundAndEscape) {
  program.console.Idle(2);
  program.console.Keys("/Apfel\r");
  ExpectTop(10, "a capital matches as written");
  program.console.Key('x');
  program.console.Extended(kScanHome);
  program.console.Keys("/APFEL");
  program.console.Check([this] {
    // The prompt takes 7 cells and 36 blanks follow, so the message starts at column 43. The exact
    // comparison fixes its place as well as its wording.
    EXPECT_EQ(Row(kBottomRow), " /APFEL" + std::string(36, ' ') + "nicht gefunden") << "said while typing";
  });
  program.console.Key(kKeyEnter);
  ExpectTop(1, "not found: the page stays");
  ExpectBottom(" Nicht gefunden: APFEL", "the prompt row says so");
  program.console.Key('x');
  ExpectBottom(kHints, "until the next key");
  program.console.Keys("/dreissig");
  ExpectTop(2, "typing moves the page");
  program.console.Key(kKeyEsc);
  ExpectTop(1, "ESC gives the search up and the page back");
  ExpectBottom(kHints, "and the hints");
  // ESC at the main text normally leads to the exit question; here it must only close the prompt.
  program.console.Check([this] { EXPECT_FALSE(program.ended); });
  program.console.Keys("?Zeile 5\r");
  ExpectTop(1, "nothing above the first line");
  ExpectBottom(" Nicht gefunden: Zeile 5", "backward from the top");
  Run();
}

TEST_F(ReaderKeysTest, GoToALineOrAPercentageIsALevel) {
  program.console.Idle(2);
  program.console.Keys(":25");
  program.console.Check([this] {
    EXPECT_EQ(Row(kBottomRow), " Gehe zu Zeile (1204) oder Prozent des Abschnitts (50%): 25") << program.ScreenDump();
  });
  program.console.Key(kKeyEnter);
  ExpectTop(25, "':25'");
  ExpectLevel("1. Ebene", "the move is a level");
  ExpectBottom(kHints, "the prompt is gone");
  program.console.Key(kKeyEsc);
  ExpectTop(1, "ESC comes back");
  ExpectLevel("Haupttext", "to the main text");
  program.console.Keys(":50%\r");
  ExpectTop(22, "half of the first section, lines 1 to 44");
  program.console.Keys(":999\r");
  ExpectTop(60, "a line past the end is the last");
  program.console.Keys(":abc\r");
  ExpectBottom(" Keine Zeile und kein Prozentwert: abc", "not a number");
  ExpectTop(60, "the page stays");
  // One key does two things here: it takes the report away and goes back a level.
  program.console.Key(kKeyEsc);
  ExpectTop(22, "the ESC after the report goes back one level");
  Run();
}

TEST_F(ReaderKeysTest, MarksReturnToThePageAndTheLink) {
  program.console.Idle(2);
  program.console.Key(kKeyTab);  // the reference on line 2
  program.console.Keys("ma");
  ExpectBottom(" Marke a gesetzt", "m + a");
  // PgDn leaves the page and drops the selection, so both the top line and the link colour checked
  // below must come from the mark.
  program.console.Extended(kScanPgDn);
  program.console.Keys("'a");
  ExpectTop(1, "' + a");
  ExpectLevel("1. Ebene", "as a level");
  program.console.Check([this] {
    EXPECT_EQ(Attr(6, kFirstTextRow + 1), Colour(SelectedLinkColour).Attribute()) << "the link is selected again";
  });
  program.console.Key(kKeyEsc);
  ExpectTop(21, "ESC comes back");
  program.console.Keys("'b");
  ExpectBottom(" Marke b ist in diesem Text nicht gesetzt", "an unset mark");
  // A digit ends the question without setting a mark and without a report, so the hints are back
  // at once.
  program.console.Keys("m1");
  ExpectBottom(kHints, "no letter, no mark");
  // Capitals are marks of their own, and the question says so.
  program.console.Key('m');
  ExpectBottom(" Marke setzen: Buchstabe a bis z oder A bis Z", "the question");
  program.console.Key('Q');
  ExpectBottom(" Marke Q gesetzt", "m + Q");
  program.console.Extended(kScanHome);
  program.console.Key('\'');
  ExpectBottom(" Zur Marke: Buchstabe a bis z oder A bis Z", "the question");
  program.console.Key('q');
  ExpectBottom(" Marke q ist in diesem Text nicht gesetzt", "q is not Q");
  program.console.Keys("'Q");
  ExpectTop(21, "' + Q");
  Run();
}

TEST_F(ReaderKeysTest, HistoryListsTheLevelsAndGoesBackToTheChosenOne) {
  program.console.Idle(2);
  program.console.Key('h');
  ExpectBottom(" Keine Ebenen: dies ist der Haupttext", "no levels yet");
  program.console.Key(kKeyTab);
  program.console.Key(kKeyEnter);  // to line 30
  program.console.Keys(":40\r");
  ExpectLevel("2. Ebene", "two levels down");
  program.console.Key('h');
  program.console.Check([this] {
    EXPECT_TRUE(program.ScreenContains("Ebenen")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("1 BUCH.ZXT" + std::string(10, ' ') + "30")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("2 BUCH.ZXT" + std::string(11, ' ') + "1")) << program.ScreenDump();
  });
  program.console.Key('2');
  ExpectTop(1, "straight back to the main text");
  ExpectLevel("Haupttext", "with no level left");
  program.console.Check([this] {
    EXPECT_EQ(Attr(6, kFirstTextRow + 1), Colour(SelectedLinkColour).Attribute()) << "the activated link again";
    EXPECT_EQ(TheNavigationState().levelDepth, 0);
  });
  program.console.Key(kKeyEnter);
  program.console.Key('h');
  program.console.Key(kKeyEsc);
  ExpectTop(30, "ESC in the list changes nothing");
  program.console.Key(kKeyEsc);
  ExpectTop(1, "and ESC still goes back one");
  Run();
}

// More levels than the list has rooms: its last entry leads to the older
// ones, down to the main text.
TEST_F(ReaderKeysTest, HistoryReachesEveryLevelBeyondTwelve) {
  program.console.Idle(2);
  for (int line = 2; line <= 14; ++line) program.console.Keys(":" + std::to_string(line) + "\r");
  ExpectLevel("13. Ebene", "thirteen levels down");
  program.console.Key('h');
  program.console.Check([this] {
    EXPECT_TRUE(program.ScreenContains("1 BUCH.ZXT" + std::string(10, ' ') + "13")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("B BUCH.ZXT" + std::string(11, ' ') + "3")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("C ältere Ebenen")) << program.ScreenDump();
  });
  program.console.Key('C');
  program.console.Check([this] {
    EXPECT_TRUE(program.ScreenContains("1 BUCH.ZXT" + std::string(11, ' ') + "2")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("2 BUCH.ZXT" + std::string(11, ' ') + "1")) << program.ScreenDump();
    // The first letter is left out of the search text, so the entry would be found whether it is
    // written small or capital.
    EXPECT_FALSE(program.ScreenContains("ltere Ebenen")) << "nothing older";
  });
  program.console.Key('2');
  ExpectTop(1, "the main text, the oldest level");
  ExpectLevel("Haupttext", "with no level left");
  program.console.Check([this] { EXPECT_EQ(TheNavigationState().levelDepth, 0); });
  // Builds two new levels after the history was emptied, to check that ESC in the list leaves a
  // fresh history alone.
  program.console.Keys(":5\r:6\r");
  program.console.Key('h');
  program.console.Key(kKeyEsc);
  ExpectTop(6, "ESC in the list changes nothing");
  Run();
}

TEST_F(ReaderKeysTest, CopyGivesThePageOrTheTargetToTheClipboard) {
  program.console.Idle(2);
  program.console.Key('y');
  program.console.Check([this] {
    // ASSERT leaves only this lambda, not the test, but that is enough to keep the index below
    // from reading an empty list.
    ASSERT_EQ(program.console.copied.size(), 1u);
    std::string page;
    // The copy joins the lines with a plain "\n", although the file itself uses CR LF.
    for (int n = 1; n <= 20; ++n) page += LineText(n) + "\n";
    EXPECT_EQ(program.console.copied[0], page);
  });
  ExpectBottom(" Kopiert: die Seite, 20 Zeilen", "'y'");
  program.console.Key('Y');  // the link on line 2 is selected at the start
  program.console.Check([this] {
    ASSERT_EQ(program.console.copied.size(), 2u);
    EXPECT_EQ(program.console.copied[1], "kap") << "a link into the same text: its label";
  });
  ExpectBottom(" Kopiert: kap", "'Y'");
  // Scrolling drops the selection, so 'Y' has no target; the count of copies must remain 2.
  program.console.Extended(kScanPgDn);
  program.console.Key('Y');
  ExpectBottom(" Kein Verweis angewählt: nichts kopiert", "'Y' without a selection");
  program.console.Check([this] { EXPECT_EQ(program.console.copied.size(), 2u); });
  Run();
}

// The keys the viewer had, each checked by what it shows or does.
TEST_F(ReaderKeysTest, TheKeysTheViewerHadKeepTheirMeaning) {
  using Harness = test::ProgramHarness;
  // One row of the table: the name for failure messages, a function that queues the keys, and a
  // test that looks at the harness afterwards.
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> keys;
    std::function<bool(Harness&)> done;
  };
  const auto key = [](uint8_t c) { return [c](MemoryConsole& console) { console.Key(c); }; };
  const auto extended = [](uint8_t s) { return [s](MemoryConsole& console) { console.Extended(s); }; };
  // The text is captured by copy, since the string built from the literal is gone before the test
  // runs.
  const auto shows = [](const std::string& text) { return [text](Harness& h) { return h.ScreenContains(text); }; };
  const auto top = [](int line) {
    return [line](Harness& h) {
      std::string row = h.console.RowText(kFirstTextRow);
      return row.erase(row.find_last_not_of(' ') + 1) == LineText(line);
    };
  };
  // The file's existence is the whole test; its contents are read but not compared.
  const auto saved = [](Harness& h) {
    std::string colours;
    return h.files.Contents("/QOR.COL", colours);
  };
  const auto printed = [](Harness& h) { return h.printer.bytes.find("Titel des Buches") != std::string::npos; };
  const auto exitQuestion = shows("Wollen Sie das Programm beenden ?");
  const std::vector<Case> cases = {
      {"e", key('e'), exitQuestion},
      {"E", key('E'), exitQuestion},
      {"F10", extended(kScanF10), exitQuestion},
      {"ESC in the main text", key(kKeyEsc), exitQuestion},
      {"s", key('s'), shows(" Text suchen ")},
      {"S", key('S'), shows(" Text suchen ")},
      {"n without a text", key('n'), shows(" Text suchen ")},
      {"N without a text", key('N'), shows(" Text suchen ")},
      {"a", key('a'), shows(" Allgemeine Konfiguration ")},
      {"A", key('A'), shows(" Allgemeine Konfiguration ")},
      {"i", key('i'), shows("QOR - Quorvane V 1.41")},
      {"I", key('I'), shows("QOR - Quorvane V 1.41")},
      {"f", key('f'), shows("Textfarbe")},
      {"F", key('F'), shows("Textfarbe")},
      {"l", key('l'), shows(" Laden ")},
      {"L", key('L'), shows(" Laden ")},
      {"g", key('g'), saved},
      {"G", key('G'), saved},
      {"p", key('p'), printed},
      {"P", key('P'), printed},
      {"F1", extended(kScanF1), shows(" Hilfe 1 ")},
      {"Alt+D", [](MemoryConsole& console) { console.AltKey('D'); }, shows("Information über das Programm ausgeben")},
      {"PgDn", extended(kScanPgDn), top(21)},
      {"End", extended(kScanEnd), top(25)},
      {"Down", extended(kScanDown), top(2)},
      {"Enter on the selected link", key(kKeyEnter), top(30)},
      {"Tab, then Enter", [](MemoryConsole& console) { console.Keys("\t\r"); }, top(30)},
      {"Right, then Enter",
       [](MemoryConsole& console) {
         console.Extended(kScanRight);
         console.Key(kKeyEnter);
       },
       top(30)},
      {"Enter, then ESC",
       [](MemoryConsole& console) {
         console.Key(kKeyEnter);
         console.Key(kKeyEsc);
       },
       top(1)},
      {"PgDn, then Up",
       [](MemoryConsole& console) {
         console.Extended(kScanPgDn);
         console.Extended(kScanUp);
       },
       top(20)},
      {"PgDn, then PgUp",
       [](MemoryConsole& console) {
         console.Extended(kScanPgDn);
         console.Extended(kScanPgUp);
       },
       top(1)},
      {"End, then Home",
       [](MemoryConsole& console) {
         console.Extended(kScanEnd);
         console.Extended(kScanHome);
       },
       top(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's own program is never run in this test and only supplies the two files. A new
    // harness per case keeps open dialogs, saved colours and printed text from satisfying a later
    // case.
    Harness run;
    std::string bytes;
    ASSERT_TRUE(program.files.Contents("/BUCH.ZXT", bytes));
    run.files.AddFile("/BUCH.ZXT", bytes);
    ASSERT_TRUE(program.files.Contents("/BUCH.QDA", bytes));
    run.files.AddFile("/BUCH.QDA", bytes);
    run.console.Idle(2);
    c.keys(run.console);
    run.console.Idle(3);
    // Capturing by reference is fine here, because Run is called within the same pass, while `run`
    // and `c` still exist.
    run.console.Check([&] { EXPECT_TRUE(c.done(run)) << run.ScreenDump(); });
    EXPECT_FALSE(run.Run({"BUCH.ZXT"}));
  }
}

// Here the keys follow one another in a single run, so each step also depends on the one before
// having left the page and the selection in order.
TEST_F(ReaderKeysTest, TheOtherKeysThatActStillAct) {
  program.console.Idle(2);
  program.console.Key(kKeyTab);
  program.console.Check([this] { EXPECT_EQ(Attr(6, kFirstTextRow + 1), Colour(SelectedLinkColour).Attribute()); });
  program.console.Key(kKeyEnter);
  ExpectTop(30, "Enter follows the link");
  program.console.Key(kKeyEsc);
  ExpectTop(1, "ESC goes back");
  program.console.Extended(kScanDown);
  ExpectTop(2, "Down scrolls");
  program.console.Extended(kScanUp);
  ExpectTop(1, "Up scrolls");
  program.console.Keys("g");
  program.console.Check([this] {
    std::string colours;
    EXPECT_TRUE(program.files.Contents("/QOR.COL", colours)) << "g saved the colours";
  });
  program.console.Keys("p");
  program.console.Idle(3);
  ExpectTop(1, "g saved quietly, p printed this page");
  program.console.Check([this] { EXPECT_NE(program.printer.bytes.find("Titel des Buches"), std::string::npos); });
  Run();
}

// A report on the bottom row goes away before the help, the menus or the
// exit question come: with it or without, they leave the same screen.
TEST_F(ReaderKeysTest, AReportGoesBeforeTheHelpTheMenusAndTheExitQuestion) {
  struct Step {
    const char* what;
    std::function<void(MemoryConsole&)> keys;
  };
  const std::vector<Step> reports = {
      {"=", [](MemoryConsole& console) { console.Key('='); }},
      {"y", [](MemoryConsole& console) { console.Key('y'); }},
      {"not found", [](MemoryConsole& console) { console.Keys("/zzz\r"); }},
  };
  const std::vector<Step> follows = {
      {"F1", [](MemoryConsole& console) { console.Extended(kScanF1); }},
      {"F1, ESC",
       [](MemoryConsole& console) {
         console.Extended(kScanF1);
         console.Key(kKeyEsc);
       }},
      {"F9", [](MemoryConsole& console) { console.Extended(kScanF9); }},
      {"F9, ESC",
       [](MemoryConsole& console) {
         console.Extended(kScanF9);
         console.Key(kKeyEsc);
       }},
      {"Alt+D", [](MemoryConsole& console) { console.AltKey('D'); }},
      {"F10", [](MemoryConsole& console) { console.Extended(kScanF10); }},
      {"F10, ESC",
       [](MemoryConsole& console) {
         console.Extended(kScanF10);
         console.Key(kKeyEsc);
       }},
  };
  std::string bytes[2];
  ASSERT_TRUE(program.files.Contents("/BUCH.ZXT", bytes[0]));
  ASSERT_TRUE(program.files.Contents("/BUCH.QDA", bytes[1]));
  // Runs the keys in a harness of their own and returns the screen as dumped during the run. With
  // a null report it gives the screen to compare against.
  const auto screenAfter = [&bytes](const Step* report, const Step& follow) {
    test::ProgramHarness run;
    run.files.AddFile("/BUCH.ZXT", bytes[0]);
    run.files.AddFile("/BUCH.QDA", bytes[1]);
    std::string screen;
    run.console.Idle(2);
    if (report) report->keys(run.console);
    follow.keys(run.console);
    run.console.Idle(3);
    run.console.Check([&] { screen = run.ScreenDump(); });
    EXPECT_FALSE(run.Run({"BUCH.ZXT"}));
    return screen;
  };
  for (const Step& follow : follows) {
    // The baseline is taken once per follow-up and compared with the three reports, so a trace of
    // a report anywhere on the screen is noticed, not only on the bottom row.
    const std::string alone = screenAfter(nullptr, follow);
    for (const Step& report : reports) {
      SCOPED_TRACE(std::string(report.what) + ", then " + follow.what);
      EXPECT_EQ(screenAfter(&report, follow), alone);
    }
  }
}

// With the title line in place of the menu bar, the bottom row is a plain
// row: the report covers it and gives it back.
TEST_F(ReaderKeysTest, WithoutTheMenuBarAReportComesAndGoesAsWell) {
  // The literal is split because a hex escape takes in all hex digits that follow: written in one
  // piece, "\x02F" would be read as a single character.
  std::string settings =
      "Q\x02"
      "FTFF";  // no menu bar
  // Fills the 6 bytes up to 57 with zeros.
  settings.resize(57, '\0');
  program.files.AddFile("/QOR.SET", settings);
  program.console.Idle(2);
  // Makes sure the settings were taken over; otherwise the rest would test the screen with the
  // menu bar again.
  program.console.Check([this] { EXPECT_FALSE(TheSettings().menuBarShown); });
  ExpectBottom(kHints, "before");
  program.console.Key('=');
  ExpectBottom(" BUCH.ZXT  Zeile 1 von 60  1 %  Haupttext", "'='");
  program.console.Key('x');
  ExpectBottom(kHints, "the next key takes it away");
  program.console.Keys("/zzz");
  program.console.Check([this] { EXPECT_EQ(Row(kBottomRow).substr(0, 5), " /zzz") << program.ScreenDump(); });
  program.console.Key(kKeyEnter);
  ExpectBottom(" Nicht gefunden: zzz", "the prompt's row");
  program.console.Key(kKeyEsc);
  ExpectBottom(kHints, "ESC takes it away");
  Run();
}

TEST(BookOrderKeysTest, BracketsFollowTheSideFileAndEachMoveIsALevel) {
  test::ProgramHarness program;
  // After the header line come four places, and two of them lie in the same text: its beginning
  // and the anchor teil-a. The names differ in case from some files on purpose of the test's
  // set-up, and are found all the same.
  program.files.AddFile("/buch/BUCH.ORD",
                        "QOR Reihenfolge 1\r\nSUMMARY.ZXT\r\nEINS.ZXT\r\nEINS.ZXT teil-a\r\nZWEI.ZXT\r\n");
  program.files.AddFile("/buch/SUMMARY.ZXT", "Das Buch\r\n");
  program.files.AddFile("/buch/eins.zxt", "Eins\r\nx\r\nTeil A\r\ny\r\n");
  test::IndexBuilder index;
  // One group per line of eins.zxt: the second is the section break and the third carries the
  // anchor, so "Teil A" opens the second section.
  index.Group(0).End().Group(0x0002).End().Group(0).Link(0, "teil-a", "", 0, 0).End().Group(0).End();
  program.files.AddFile("/buch/eins.qda", index.bytes);
  program.files.AddFile("/buch/ZWEI.ZXT", "Zwei\r\n");
  const auto top = [&](const std::string& text, const char* where) {
    program.console.Check([&program, text, where] {
      std::string row = program.console.RowText(kFirstTextRow);
      EXPECT_EQ(row.erase(row.find_last_not_of(' ') + 1), text) << where << "\n" << program.ScreenDump();
    });
  };
  program.console.Idle(2);
  // Refused at the first place and no level added, as the next move must read "1. Ebene".
  program.console.Key('[');
  program.console.Check([&] { EXPECT_TRUE(program.ScreenContains(" Das ist der Anfang des Buches")); });
  program.console.Key(']');
  top("Eins", "the next text");
  program.console.Check([&] { EXPECT_TRUE(program.ScreenContains("1. Ebene")) << program.ScreenDump(); });
  program.console.Key(']');
  top("Teil A", "its part");
  program.console.Key(']');
  top("Zwei", "the text after it");
  program.console.Key(']');
  program.console.Check([&] { EXPECT_TRUE(program.ScreenContains(" Das ist das Ende des Buches")); });
  // Going back a place is a new move and not an undo. Three steps forward and this one make four
  // levels; the refused ']' at the end does not count.
  program.console.Key('[');
  top("Teil A", "back one place");
  program.console.Check([&] { EXPECT_TRUE(program.ScreenContains("4. Ebene")) << program.ScreenDump(); });
  // The history unwinds in the order the places were visited, so "Teil A" appears again between
  // "Zwei" and "Eins".
  for (const char* text : {"Zwei", "Teil A", "Eins", "Das Buch"}) {
    program.console.Key(kKeyEsc);
    top(text, "ESC goes back place by place");
  }
  EXPECT_FALSE(program.Run({"buch/summary.zxt"}));

  // A second program without an order file beside its text: the key gives only a report, which
  // goes with the next key.
  test::ProgramHarness alone;
  alone.files.AddFile("/ALLEIN.ZXT", "Allein\r\n");
  alone.console.Idle(2);
  alone.console.Key(']');
  alone.console.Check([&] {
    EXPECT_TRUE(alone.ScreenContains(" Kein Buch: neben dem Text liegt keine Reihenfolge (BUCH.ORD)"))
        << alone.ScreenDump();
  });
  alone.console.Key('x');
  alone.console.Check([&] { EXPECT_FALSE(alone.ScreenContains("Kein Buch")); });
  EXPECT_FALSE(alone.Run({"ALLEIN.ZXT"}));
}

// Back through the history past a step that read another text: the text of
// the chosen level is read again.
TEST(BookOrderKeysTest, HistoryBackPastAnotherTextReadsTheTextAgain) {
  test::ProgramHarness program;
  program.files.AddFile("/BUCH.ORD", "QOR Reihenfolge 1\r\nEINS.ZXT\r\nEINS.ZXT teil-a\r\nZWEI.ZXT\r\n");
  program.files.AddFile("/EINS.ZXT", "Eins\r\nx\r\nTeil A\r\n");
  test::IndexBuilder index;
  index.Group(0).End().Group(0x0002).End().Group(0).Link(0, "teil-a", "", 0, 0).End();
  program.files.AddFile("/EINS.QDA", index.bytes);
  program.files.AddFile("/ZWEI.ZXT", "Zwei\r\n");
  program.console.Idle(2);
  // Entry 1 of the list would return to "Teil A" and entry 2 to the start. ZWEI.ZXT is the loaded
  // text at that moment, so EINS.ZXT has to be loaded again for the top line to be right.
  program.console.Keys("]]h2");  // to the part (same text), to ZWEI (another), back to the start
  program.console.Check([&] {
    std::string row = program.console.RowText(kFirstTextRow);
    EXPECT_EQ(row.erase(row.find_last_not_of(' ') + 1), "Eins") << program.ScreenDump();
    EXPECT_EQ(TheNavigationState().levelDepth, 0);
  });
  EXPECT_FALSE(program.Run({"EINS.ZXT"}));
}

TEST(GoToParseTest, LinesAndPercentages) {
  struct Case {
    const char* text;
    GoToRequest::Kind kind;
    uint32_t value;
  };
  // Lines count from 1, so "0" is invalid while "0%" is allowed. Dots are accepted only as
  // separators of full groups of three: "1.204" is 1204, but "1.20" and "1.2045" fail. Percentages
  // take no dots and end at 100.
  const Case cases[] = {
      {"1204", GoToRequest::kLine, 1204},
      {" 7 ", GoToRequest::kLine, 7},
      {"50%", GoToRequest::kPercent, 50},
      {"0%", GoToRequest::kPercent, 0},
      {"100 %", GoToRequest::kPercent, 100},
      {"101%", GoToRequest::kInvalid, 0},
      {"0", GoToRequest::kInvalid, 0},
      {"", GoToRequest::kInvalid, 0},
      {"12a", GoToRequest::kInvalid, 0},
      {"%", GoToRequest::kInvalid, 0},
      {"123456789", GoToRequest::kInvalid, 0},
      // The line as '=' shows it, in groups of three.
      {"1.204", GoToRequest::kLine, 1204},
      {"20.000", GoToRequest::kLine, 20000},
      {"12.345.678", GoToRequest::kLine, 12345678},
      {"1.20", GoToRequest::kInvalid, 0},
      {"1..204", GoToRequest::kInvalid, 0},
      {".204", GoToRequest::kInvalid, 0},
      {"1204.", GoToRequest::kInvalid, 0},
      {"1.2045", GoToRequest::kInvalid, 0},
      {"5.0%", GoToRequest::kInvalid, 0},
  };
  for (const Case& c : cases) {
    const GoToRequest r = ParseGoTo(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    // For invalid input only the kind is checked; the 0 in those rows is a filler and promises
    // nothing about the value.
    if (c.kind != GoToRequest::kInvalid) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

TEST(SmartCaseTest, ACapitalMakesTheSearchExact) {
  EXPECT_TRUE(SearchIgnoresCase("apfel"));
  EXPECT_FALSE(SearchIgnoresCase("Apfel"));
  // In code page 437 "Ä" is byte 0x8E and "ü" is 0x81, both outside ASCII, so a test for A to Z
  // alone would get the first of these wrong. Digits and blanks do not count as capitals.
  EXPECT_FALSE(SearchIgnoresCase(Cp437("Ärger").view())) << "code page 437 capitals count";
  EXPECT_TRUE(SearchIgnoresCase(Cp437("über 3").view()));
}

}  // namespace
}  // namespace qor
