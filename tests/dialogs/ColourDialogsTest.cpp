// "Farben ändern": the list of the 15 colour settings, the foreground and
// background chooser, by keys and by mouse, and the screen rebuilt in the
// chosen colours.
#include "dialogs/ColourDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "screen/Input.h"
#include "settings/ColourScheme.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Where the dialogs lie on the screen.
constexpr int kLabelColumn = 20, kLeftMarker = 16, kRightMarker = 62;
// The text of this button starts one cell left of the constant, so reads use kListEndX - 1 = 34.
// Its ten characters fill columns 34 to 43, and a click at kListEndX + 2 = 37 lands inside them.
// kConfirmX and kCancelX are used the same way.
constexpr int kListEndX = 35, kListEndY = 20;  // "F10 : Ende"
// Colour number k stands on row kFirstNameY + k in both lists: the 16 foregrounds on rows 4 to 19,
// the 8 backgrounds on rows 4 to 11.
constexpr int kForegroundX = 13, kBackgroundX = 31, kFirstNameY = 4;
constexpr int kSampleX = 37, kSampleY = 15;
constexpr int kConfirmX = 14, kCancelX = 55, kFieldY = 22;

// Entries count from 1, so entry 1 lies on row 4 and entry 15 on row 18.
int EntryRow(int entry) { return 3 + entry; }

// The index is the colour number as it stands in an attribute, background * 16 + foreground:
// Hellgrün (10) on Blau (1) gives 0x1A. The order must therefore stay as it is. The background
// list uses the first eight only.
const std::string kNames[16] = {"Schwarz", "Blau",        "Grün",       "Cyan",     "Rot",      "Magenta",
                                "Braun",   "Hellgrau",    "Dunkelgrau", "Hellblau", "Hellgrün", "Hellcyan",
                                "Hellrot", "Hellmagenta", "Gelb",       "Weiss"};

// Line 1 holds two references to the anchor on line 3.
std::string TwoLinkIndex() {
  // The last number of each link is one less than the length of its word: 5 for "Weiter", 6 for
  // "Zurueck", 3 for "Ziel". They must agree with the text that SetUp stores, or the links would
  // cover other cells than those the tests read.
  test::IndexBuilder index;
  index.Group(0).Link(0x0003, "Ziel", "", 0, 5).Link(0x0003, "Ziel", "", 7, 6).End();
  index.Group(0).End();
  index.Group(0).Link(0x0000, "Ziel", "", 0, 3).End();
  return index.bytes;
}

// A test first queues keys, mouse events and checks on the console, then calls Run, which plays
// them in that order while the program is running. Nothing queued has happened before Run, so a
// value that changes during the run has to be read inside a Check. Tests that loop over a table
// build a harness of their own for each case and leave the fixture's one unused.
class ColourDialogsTest : public ::testing::Test {
 protected:
  test::ProgramHarness program;

  // No index file is added here, so the page has no links from one. Tests that look at links add
  // FARBE.QDA themselves before Run.
  void SetUp() override { program.files.AddFile("/FARBE.ZXT", "Weiter Zurueck\r\nzwei\r\nZiel\r\n"); }

  MemoryConsole& Console() { return program.console; }

  // Code page 437 cells of the shown screen, as UTF-8.
  std::string Cells(int x, int y, int count) const { return program.console.Cells(x, y, count); }
  uint8_t Attr(int x, int y) const { return program.console.Attribute(x, y); }

  // The entry whose row carries the markers, 0 when none or several do.
  int MarkedEntry() const {
    // Both markers must stand on the same row. A row with only one of them, or a second marked
    // row, gives -1; 0 means that no row is marked. A marker not erased after a move thus fails
    // the comparison.
    int found = 0;
    for (int e = 1; e <= 15; ++e) {
      const bool left = Cells(kLeftMarker, EntryRow(e), 3) == "-->";
      const bool right = Cells(kRightMarker, EntryRow(e), 3) == "<--";
      if (left != right) return -1;
      if (left) {
        if (found) return -1;
        found = e;
      }
    }
    return found;
  }
  bool ChooserShown() const { return program.ScreenContains(" Farbe definieren "); }
  bool ListShown() const { return Cells(kListEndX - 1, kListEndY, 10) == "F10 : Ende"; }

  // The name marked in a list of the chooser, -1 when none or several are.
  int MarkedName(int x, int count) const {
    // The mark is recognised by the attribute 0x70 in the first cell of a name; the text is not
    // looked at. With x = 13, a marked cell on row 14 gives 14 - 4 = 10, Hellgrün. The count has
    // to fit the list, 16 for foregrounds and 8 for backgrounds.
    int found = -1;
    for (int k = 0; k < count; ++k) {
      if (Attr(x, kFirstNameY + k) != 0x70) continue;
      if (found >= 0) return -1;
      found = k;
    }
    return found;
  }

  // Called last, after the whole script is queued. The ScriptDone check matters because a program
  // that ended early would leave later checks unplayed, and their expectations would then pass
  // unnoticed.
  void Run() {
    EXPECT_FALSE(program.Run({"FARBE.ZXT"}));
    EXPECT_TRUE(program.console.ScriptDone()) << program.ScreenDump();
  }
};

TEST_F(ColourDialogsTest, TheListShowsEachEntryInItsOwnColours) {
  struct Case {
    const char* what;
    bool monochrome;
    uint8_t text, link, highlight;  // attributes of entries 1, 2 and 15
  };
  for (const Case& c :
       {Case{"colour display", false, 0x0F, 0x1A, 0x30}, Case{"monochrome display", true, 0x07, 0x0F, 0x09}}) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    // Has to be set before run.Run, since the program meets the display kind only once it is
    // running.
    run.console.monochrome = c.monochrome;
    run.console.Idle();
    run.console.Key('F');
    run.console.Idle();
    run.console.Check([&] {
      // The fixture's Cells reads the fixture's own console, while this case runs on a different
      // harness. A row takes 160 bytes, two for each cell with the character first, so column 20
      // of row 4 starts at byte 4 * 160 + 20 * 2 = 680.
      const auto cells = [&](int x, int y, int n) {
        std::string cp;
        for (int i = 0; i < n; ++i) cp += static_cast<char>(run.console.Shown().cells[y * 160 + (x + i) * 2]);
        return Cp437ToUtf8(cp);
      };
      EXPECT_EQ(cells(14, 3, 1), "┌") << run.ScreenDump();
      EXPECT_EQ(cells(66, 22, 1), "┘");
      for (int e = 1; e <= 15; ++e) {
        const std::string label = Cp437ToUtf8(ColourLabel(static_cast<ColourEntry>(e)));
        // The length comes from the code page 437 label, where one byte is one cell. The UTF-8
        // form can be longer: "Balkenfarbe ↑ ↓" takes 15 cells but 19 bytes.
        EXPECT_EQ(cells(kLabelColumn, EntryRow(e), static_cast<int>(strlen(ColourLabel(static_cast<ColourEntry>(e))))),
                  label);
      }
      // The loop above takes its expected text from ColourLabel itself. This literal fixes the
      // wording of one label independently, including the two arrows.
      EXPECT_EQ(cells(kLabelColumn, EntryRow(4), 15), "Balkenfarbe ↑ ↓");
      EXPECT_EQ(run.console.Attribute(kLabelColumn, EntryRow(1)), c.text);
      EXPECT_EQ(run.console.Attribute(kLabelColumn, EntryRow(2)), c.link);
      EXPECT_EQ(run.console.Attribute(kLabelColumn, EntryRow(15)), c.highlight);
      EXPECT_EQ(cells(kLeftMarker, EntryRow(1), 3), "-->");
      EXPECT_EQ(cells(kRightMarker, EntryRow(1), 3), "<--");
      EXPECT_EQ(run.console.Attribute(kLeftMarker, EntryRow(1)), 0x0F);
      EXPECT_EQ(cells(kLeftMarker, EntryRow(2), 3), "   ");
      EXPECT_EQ(cells(kListEndX - 1, kListEndY, 10), "F10 : Ende");
      EXPECT_EQ(run.console.Attribute(kListEndX - 1, kListEndY), 0x70);
    });
    run.console.Key(kKeyEsc);
    EXPECT_FALSE(run.Run({}));
  }
}

TEST_F(ColourDialogsTest, KeysMoveTheSelectionWithinTheList) {
  struct Case {
    const char* what;
    std::vector<uint8_t> scans;
    int marked;
  };
  // The list stops at its ends. Twenty Downs from entry 1 would end on entry 6 if the 15 entries
  // wrapped round; the expected 15 tells the two apart. In the same way, Up at the top must give 1
  // and not 15.
  const std::vector<Case> cases = {
      {"at first entry 1", {}, 1},
      {"Down", {kScanDown}, 2},
      {"Up stays at 1", {kScanUp}, 1},
      {"Down stays at 15", std::vector<uint8_t>(20, kScanDown), 15},
      {"End", {kScanEnd}, 15},
      {"PgDn", {kScanPgDn}, 15},
      {"End then Up", {kScanEnd, kScanUp}, 14},
      {"Home", {kScanEnd, kScanHome}, 1},
      {"PgUp", {kScanDown, kScanDown, kScanPgUp}, 1},
  };
  // Each case gets a fresh harness, so its keys start from a newly opened list with entry 1
  // marked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.console.Idle();
    run.console.Key('f');
    for (uint8_t scan : c.scans) run.console.Extended(scan);
    run.console.Idle();
    run.console.Check([&] {
      // Walks all 15 rows instead of looking at the expected one only, so a move that draws the
      // new markers without blanking the old ones fails too. If no row is marked, found stays 0,
      // which matches no case.
      int found = 0;
      for (int e = 1; e <= 15; ++e) {
        std::string left, right;
        for (int i = 0; i < 3; ++i) {
          left += static_cast<char>(run.console.Shown().cells[EntryRow(e) * 160 + (kLeftMarker + i) * 2]);
          right += static_cast<char>(run.console.Shown().cells[EntryRow(e) * 160 + (kRightMarker + i) * 2]);
        }
        if (left == "-->") {
          EXPECT_EQ(right, "<--");
          EXPECT_EQ(found, 0) << "markers on one row only";
          found = e;
        } else {
          EXPECT_EQ(left, "   ");
          EXPECT_EQ(right, "   ");
        }
      }
      EXPECT_EQ(found, c.marked) << run.ScreenDump();
    });
    run.console.Key(kKeyEsc);
    EXPECT_FALSE(run.Run({}));
  }
}

TEST_F(ColourDialogsTest, TheChooserShowsAndStepsTheWorkingColours) {
  Console().Idle();
  Console().Key('F');
  Console().Extended(kScanDown);  // "Verweisfarbe": Hellgrün on Blau
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] {
    // An ASSERT inside a Check leaves only this lambda. The rest of the script still plays, so the
    // later checks report on their own.
    ASSERT_TRUE(ChooserShown()) << program.ScreenDump();
    EXPECT_EQ(Cells(kForegroundX, 2, 11), "Vordergrund");
    EXPECT_EQ(Attr(kForegroundX, 2), 0x70) << "the foreground list is active";
    EXPECT_EQ(Cells(kBackgroundX, 2, 11), "Hintergrund");
    EXPECT_EQ(Attr(kBackgroundX, 2), 0x0F);
    for (int k = 0; k < 16; ++k) {
      const int length = static_cast<int>(strlen(ColourName(k)));
      EXPECT_EQ(Cells(kForegroundX, kFirstNameY + k, length), kNames[k]);
      if (k < 8) {
        EXPECT_EQ(Cells(kBackgroundX, kFirstNameY + k, length), kNames[k]);
      }
    }
    EXPECT_EQ(Cells(kBackgroundX, kFirstNameY + 8, 10), std::string(10, ' ')) << "the backgrounds end at Hellgrau";
    // These two numbers are the halves of the entry's attribute 0x1A: foreground 10 and background
    // 1.
    EXPECT_EQ(MarkedName(kForegroundX, 16), 10);
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 1);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Cells(kSampleX, kSampleY + r, 17), " Aktuelle Farben ");
      EXPECT_EQ(Attr(kSampleX, kSampleY + r), 0x1A);
    }
    EXPECT_EQ(Cells(kConfirmX - 1, kFieldY, 19), "F10 : Farben setzen");
    EXPECT_EQ(Cells(kCancelX - 1, kFieldY, 13), "ESC : Abbruch");
    EXPECT_EQ(Attr(kCancelX - 1, kFieldY), 0x70);
  });
  Console().Extended(kScanDown);
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(MarkedName(kForegroundX, 16), 11) << "Hellcyan";
    EXPECT_EQ(Attr(kForegroundX, kFirstNameY + 10), 0x0F) << "Hellgrün unmarked";
    // Only the foreground half moves: 1 * 16 + 11 = 0x1B.
    EXPECT_EQ(Attr(kSampleX, kSampleY), 0x1B) << "the sample follows at once";
  });
  // Tab hands the arrow keys to the background list, so the next Down takes the background from 1
  // to 2 and the sample to 2 * 16 + 11 = 0x2B.
  Console().Key(kKeyTab);
  Console().Extended(kScanDown);
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Attr(kForegroundX, 2), 0x0F);
    EXPECT_EQ(Attr(kBackgroundX, 2), 0x70) << "the background list is active";
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 2);
    EXPECT_EQ(MarkedName(kForegroundX, 16), 11) << "the foreground stays";
    EXPECT_EQ(Attr(kSampleX, kSampleY), 0x2B);
  });
  Console().Key(kKeyEsc);
  Console().Idle();
  Console().Check([&] {
    EXPECT_FALSE(ChooserShown());
    EXPECT_TRUE(ListShown()) << program.ScreenDump();
    // The chooser steps a working pair and the scheme receives it only on confirmation. After ESC
    // the label and the stored colours are still 10 on 1, although the sample had reached 11 on 2.
    EXPECT_EQ(Attr(kLabelColumn, EntryRow(2)), 0x1A) << "ESC: the label keeps its colours";
    EXPECT_EQ(Colour(LinkColour).foreground, 10);
    EXPECT_EQ(Colour(LinkColour).background, 1);
  });
  Console().Key(kKeyEsc);
  Run();
}

TEST_F(ColourDialogsTest, ChooserKeysDecideTheNewPair) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> keys;  // on entry 1, white on black
    uint8_t foreground, background;
  };
  // Unlike the list of entries, both name lists wrap: 15 goes on to 0 in the foreground list, and
  // 0 goes back to 7 in the shorter background list. Every case starts from foreground 15 and
  // background 0. In the Left case, two Downs give background 2, then Up in the foreground list
  // gives 14.
  const std::vector<Case> cases = {
      {"Down on Weiss wraps to Schwarz, Enter",
       [](MemoryConsole& c) {
         c.Extended(kScanDown);
         c.Key(kKeyEnter);
       },
       0, 0},
      {"Up on Schwarz in the background list goes to Hellgrau, F10",
       [](MemoryConsole& c) {
         c.Key(kKeyTab);
         c.Extended(kScanUp);
         c.Extended(kScanF10);
       },
       15, 7},
      {"Down after Hellgrau wraps to Schwarz",
       [](MemoryConsole& c) {
         c.Extended(kScanRight);
         c.Extended(kScanUp);
         c.Extended(kScanDown);
         c.Key(kKeyEnter);
       },
       15, 0},
      {"Left goes back to the foreground",
       [](MemoryConsole& c) {
         c.Extended(kScanRight);
         c.Extended(kScanDown);
         c.Extended(kScanDown);
         c.Extended(kScanLeft);
         c.Extended(kScanUp);
         c.Key(kKeyEnter);
       },
       14, 2},
      {"ESC after several steps keeps the entry",
       [](MemoryConsole& c) {
         // The working pair reaches foreground 13 and background 1 before ESC, so a pair stored
         // too early would show here.
         c.Extended(kScanUp);
         c.Extended(kScanUp);
         c.Key(kKeyTab);
         c.Extended(kScanDown);
         c.Key(kKeyEsc);
       },
       15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.console.Idle();
    run.console.Key('F');
    run.console.Key(kKeyEnter);
    c.keys(run.console);
    run.console.Idle();
    run.console.Check([&] {
      EXPECT_FALSE(run.ScreenContains(" Farbe definieren ")) << run.ScreenDump();
      EXPECT_EQ(Colour(TextColour).foreground, c.foreground);
      EXPECT_EQ(Colour(TextColour).background, c.background);
      // Looks at the list behind the closed chooser as well as at the scheme. For 14 on 2 the
      // label must have the attribute 2 * 16 + 14 = 0x2E.
      EXPECT_EQ(run.console.Attribute(kLabelColumn, EntryRow(1)), c.background * 16 + c.foreground)
          << "the label is drawn again in its colours";
    });
    run.console.Key(kKeyEsc);
    EXPECT_FALSE(run.Run({}));
  }
}

TEST_F(ColourDialogsTest, TheMouseChoosesEntriesNamesAndButtons) {
  program.files.AddFile("/FARBE.QDA", TwoLinkIndex());
  Console().Idle();
  Console().Key('F');
  // The press stands alone on purpose: the selection follows the held button, and the chooser
  // opens at the release. Row 8 is entry 5, and the move to row 6 drags the selection to entry 3.
  Console().MousePress(30, EntryRow(5));
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(MarkedEntry(), 5) << "a held button moves the selection"; });
  Console().MouseMove(30, EntryRow(3));
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(MarkedEntry(), 3);
    EXPECT_FALSE(ChooserShown()) << "only the release opens";
  });
  Console().MouseMove(15, EntryRow(4));  // interior column 1: no row
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(MarkedEntry(), 3); });
  Console().MouseRelease(30, EntryRow(3));  // "Angewählter Verweis": Gelb on Rot
  Console().Idle();
  Console().Check([&] {
    ASSERT_TRUE(ChooserShown()) << program.ScreenDump();
    EXPECT_EQ(MarkedName(kForegroundX, 16), 14);
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 4);
  });
  Console().MousePress(kBackgroundX + 2, kFirstNameY + 6);  // "Braun"
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Attr(kBackgroundX, 2), 0x70) << "pointing at a background makes its list active";
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 6);
  });
  Console().MouseRelease(kBackgroundX + 2, kFirstNameY + 6);
  // Row 13 would be name 9, beyond the eight backgrounds. The checks after the next click still
  // expect background 6, so neither this press nor its release may change anything or close the
  // chooser.
  Console().MousePress(kBackgroundX + 2, kFirstNameY + 9);  // below "Hellgrau": nothing
  Console().MouseRelease(kBackgroundX + 2, kFirstNameY + 9);
  // Column 27 is still part of the foreground area. Pointing there has to do two things: make the
  // foreground list active again and choose name 1. With background 6 the sample becomes 0x61.
  Console().Click(kForegroundX + 14, kFirstNameY + 1);  // "Blau", right end of its area
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Attr(kForegroundX, 2), 0x70);
    EXPECT_EQ(MarkedName(kForegroundX, 16), 1);
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 6);
    EXPECT_EQ(Attr(kSampleX, kSampleY), 0x61);
    EXPECT_TRUE(ChooserShown()) << "a release on a name closes nothing";
  });
  Console().Click(kConfirmX + 3, kFieldY);
  Console().Idle();
  Console().Check([&] {
    EXPECT_FALSE(ChooserShown());
    EXPECT_EQ(Colour(SelectedLinkColour).foreground, 1);
    EXPECT_EQ(Colour(SelectedLinkColour).background, 6);
  });
  // The same entry again, cancelled by its button.
  Console().Click(30, EntryRow(3));
  // Takes the working foreground from 1 to 2, so that the cancel button has a change to drop.
  Console().Extended(kScanDown);
  Console().Click(kCancelX + 2, kFieldY);
  Console().Idle();
  Console().Check([&] {
    EXPECT_FALSE(ChooserShown());
    EXPECT_EQ(Colour(SelectedLinkColour).foreground, 1);
  });
  Console().Click(kListEndX + 2, kListEndY);
  Console().Idle();
  Console().Check([&] {
    EXPECT_FALSE(ListShown()) << program.ScreenDump();
    // The index file added at the start makes "Weiter" the selected link, at column 0 of row 3. It
    // shows the new pair only once the list is closed and the page is drawn again.
    EXPECT_EQ(Attr(0, 3), 0x61) << "the selected link in its new colours";
  });
  Run();
}

TEST_F(ColourDialogsTest, TheScreenIsRebuiltInTheNewColours) {
  program.files.AddFile("/FARBE.QDA", TwoLinkIndex());
  Console().Idle();
  Console().Check([&] {
    ASSERT_EQ(Attr(0, 3), 0x4E) << "first link selected\n" << program.ScreenDump();
    ASSERT_EQ(Attr(7, 3), 0x1A);
  });
  // Through the menu: Setup, "Farben ändern".
  Console().AltKey('S');
  Console().Key('f');
  Console().Key(kKeyEnter);  // Textfarbe: Weiss -> Gelb on Schwarz
  Console().Extended(kScanUp);
  Console().Key(kKeyEnter);
  // Closing the chooser leaves the list on the entry that was edited, so one Down leads from entry
  // 1 to entry 2.
  Console().Extended(kScanDown);  // Verweisfarbe: Hellgrün -> Hellcyan on Blau
  Console().Key(kKeyEnter);
  Console().Extended(kScanDown);
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] {
    EXPECT_TRUE(ListShown());
    // Column 7 lies left of the list's frame, which begins at column 14, so this part of the page
    // can be read while the list is open. The scheme already holds the new pair at this point.
    EXPECT_EQ(Attr(7, 3), 0x1A) << "the page waits until the list is closed";
  });
  Console().Extended(kScanF10);
  Console().Idle();
  Console().Check([&] {
    EXPECT_FALSE(ListShown()) << program.ScreenDump();
    EXPECT_EQ(Attr(7, 3), 0x1B) << "the other link in the new link colours";
    EXPECT_EQ(Attr(0, 3), 0x4E) << "the selected link keeps its colours";
    EXPECT_EQ(Attr(0, 4), 0x0E) << "text in the new text colours";
    // A cell that the list had covered. It must come back in the new text colours and not as it
    // was before the list opened.
    EXPECT_EQ(Attr(40, 20), 0x0E);
    EXPECT_TRUE(program.ScreenContains("Haupttext"));
    EXPECT_TRUE(program.ScreenContains("Datei")) << "the menu bar is back";
    EXPECT_TRUE(program.ScreenContains("Zeile"));
  });
  // Moves the selection to the second link. Both links have to be drawn again, each from the
  // scheme as it now is, so the first turns to 0x1B.
  Console().Key(kKeyTab);
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Attr(0, 3), 0x1B) << "a link left behind takes the new link colours";
    EXPECT_EQ(Attr(7, 3), 0x4E);
  });
  Run();
}

TEST_F(ColourDialogsTest, EscapeFromTheListLeavesSchemeAndScreenAlone) {
  Console().Idle();
  // Filled by the first Check during Run and compared by the last one. It is declared outside the
  // lambdas because both hold it by reference.
  TextScreen before;
  Console().Check([&] { before = program.console.Shown(); });
  Console().Key('F');
  Console().Extended(kScanDown);
  Console().Key(kKeyEsc);
  Console().Idle();
  Console().Check([&] {
    // Compares characters and attributes together, so a cell restored with the right letter in
    // other colours counts as a difference.
    EXPECT_EQ(std::memcmp(before.cells, program.console.Shown().cells, sizeof before.cells), 0) << program.ScreenDump();
    EXPECT_EQ(Colour(TextColour).Attribute(), 0x0F);
  });
  Run();
}

TEST_F(ColourDialogsTest, ValuesAboveFifteenAreMendedWhenTheChooserOpens) {
  Console().Idle();
  // The values are set from within the script, after the program has started. One entry gets the
  // number above 15 as its foreground, the other as its background, because the two are mended
  // differently: to 15 and to 0.
  Console().Check([&] {
    SetColour(TextColour, {20, Colour(TextColour).background});
    SetColour(LinkColour, {Colour(LinkColour).foreground, 20});
  });
  Console().Key('F');
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(MarkedName(kForegroundX, 16), 15) << "Weiss"; });
  Console().Key(kKeyEsc);
  Console().Extended(kScanDown);
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(MarkedName(kBackgroundX, 8), 0) << "Schwarz"; });
  Console().Key(kKeyEsc);
  Console().Idle();
  Console().Check([&] {
    // Mending is written to the scheme as the chooser opens, so ESC does not undo it, unlike steps
    // made with the keys. Only the half that was above 15 changes; the link's foreground stays 10.
    EXPECT_EQ(Colour(TextColour).foreground, 15) << "kept after ESC";
    EXPECT_EQ(Colour(LinkColour).background, 0);
    EXPECT_EQ(Colour(LinkColour).foreground, 10);
  });
  Console().Key(kKeyEsc);
  Run();
}

TEST_F(ColourDialogsTest, NumbersAboveFifteenFromTheColourFileAreDrawnModuloSixteenUntilTheChooserMendsThem) {
  // Textfarbe 20 on 17, Verweisfarbe 26 on 16, as a damaged file may hold them.
  program.files.AddFile("/QOR.COL", std::string("Q\x02"
                                                "C"
                                                "\x14\x11"
                                                "\x1A\x10",
                                                7));
  // The colour file above holds three leading bytes and then a foreground and a background for
  // each entry. Its length of 7 therefore covers entries 1 and 2 only. The index supplies the link
  // that shows entry 2 on the page.
  program.files.AddFile("/FARBE.QDA", TwoLinkIndex());
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Colour(TextColour).foreground, 20) << "kept as stored";
    EXPECT_EQ(Colour(LinkColour).foreground, 26);
    // Drawing reduces each half by itself: 20 mod 16 = 4 and 17 mod 16 = 1 give 0x14. The scheme
    // still holds 20 and 17.
    EXPECT_EQ(Attr(0, 4), 0x14) << "text: 20 mod 16 on 17 mod 16\n" << program.ScreenDump();
    EXPECT_EQ(Attr(7, 3), 0x0A) << "link: 26 mod 16 on 16 mod 16";
  });
  Console().Key('F');
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Attr(kLabelColumn, EntryRow(1)), 0x14) << "the list draws the label modulo 16 too";
    EXPECT_EQ(Colour(TextColour).foreground, 20) << "the list alone mends nothing";
  });
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] {
    // The mended pair is not the one that was drawn: 4 on 1 was on the screen, but 20 becomes 15
    // and 17 becomes 0, so the sample shows 0x0F.
    EXPECT_EQ(MarkedName(kForegroundX, 16), 15) << "Weiss\n" << program.ScreenDump();
    EXPECT_EQ(MarkedName(kBackgroundX, 8), 0) << "Schwarz";
    EXPECT_EQ(Attr(kSampleX, kSampleY), 0x0F);
  });
  Console().Key(kKeyEsc);
  Console().Idle();
  Console().Check([&] {
    EXPECT_EQ(Colour(TextColour).foreground, 15) << "mended when the chooser opened, also after ESC";
    EXPECT_EQ(Colour(TextColour).background, 0);
    EXPECT_EQ(Colour(LinkColour).foreground, 26) << "an entry not opened keeps its value";
  });
  Console().Key(kKeyEsc);
  Run();
}

TEST_F(ColourDialogsTest, ABrightBackgroundFromTheColourFileIsKeptUntilStepped) {
  // Textfarbe Weiss on 9: the background list has no name for 9.
  program.files.AddFile("/QOR.COL", std::string("Q\x02"
                                                "C"
                                                "\x0F\x09",
                                                5));
  Console().Idle();
  Console().Key('F');
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] {
    // 9 is not above 15, so nothing mends it, but the list ends at 7 and has no row to mark. The
    // sample still shows the real pair, 9 * 16 + 15 = 0x9F.
    EXPECT_EQ(MarkedName(kBackgroundX, 8), -1) << "no background marked\n" << program.ScreenDump();
    EXPECT_EQ(Attr(kSampleX, kSampleY), 0x9F);
  });
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(Colour(TextColour).background, 9) << "confirmed unchanged"; });
  Console().Key(kKeyEnter);
  Console().Key(kKeyTab);
  // From a background without a row, Up goes to the last name, 7, and not to 8, which has no row
  // either.
  Console().Extended(kScanUp);
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(MarkedName(kBackgroundX, 8), 7) << "Up goes to the last name, Hellgrau"; });
  Console().Key(kKeyEnter);
  Console().Idle();
  Console().Check([&] { EXPECT_EQ(Colour(TextColour).background, 7); });
  Console().Key(kKeyEsc);
  Run();
}

}  // namespace
}  // namespace qor
