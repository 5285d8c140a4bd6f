// The menu engine driven through MenuSelect with scripted input: the Alt
// key, the bar, the pull-downs, hotkeys, cursor keys and the mouse.
#include <vector>

#include "screen/MenuEngineFixture.h"
#include "settings/Settings.h"

namespace qor {
namespace {

using test::Attr;
using test::LiveRow;
using test::LiveText;

// The bit of the keyboard's shift state that is set while Alt is held.
constexpr uint8_t kAltBit = 0x08;

// A poll with Alt held and no key. Followed by an empty PollFrame, which has the bit clear, it
// makes a lone tap of Alt.
PollFrame AltDown() {
  PollFrame f;
  f.shiftState = kAltBit;
  return f;
}

class MenuEngineTest : public test::MenuBarTest {};

TEST_F(MenuEngineTest, WhenIdleEveryOtherEventComesBackUnchangedAfterOnePoll) {
  struct Case {
    const char* what;
    uint8_t character;
    uint8_t scanCode;
    bool press;
  };
  const std::vector<Case> cases = {
      {"a letter", 'x', 0, false},         {"ESC", kKeyEsc, 0, false},  {"Enter", kKeyEnter, 0, false},
      {"PgDn", 0, kScanPgDn, false},       {"F10", 0, kScanF10, false}, {"Space", ' ', 0, false},
      {"a press in the text", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.press)
      console.MousePress(20, 5);
    else if (c.character)
      console.Key(c.character);
    else
      console.Extended(c.scanCode);
    // {0, 0} means that no entry was chosen; the caller then handles the event itself.
    EXPECT_EQ(Select(), (MenuChoice{0, 0}));
    EXPECT_TRUE(console.ScriptDone()) << "exactly one poll";
    EXPECT_EQ(event.character, c.character);
    EXPECT_EQ(event.scanCode, c.scanCode);
    EXPECT_EQ(event.buttonDown[0], c.press);
    if (c.press) {
      // The button would otherwise still be down in the next case, so its release is queued and
      // read here.
      console.MouseRelease(20, 5);
      Select();
    }
  }
  EXPECT_EQ(console.bells, 0);
}

TEST_F(MenuEngineTest, AltShowsTheHotkeysAndItsReleaseHighlightsDatei) {
  console.Raw(AltDown());
  console.Check([&] {
    EXPECT_EQ(AttributeAt(2, 0), Attr(MenuHotkeyColour)) << "'D' of Datei";
    EXPECT_EQ(AttributeAt(9, 0), Attr(MenuHotkeyColour)) << "'S' of Setup";
    EXPECT_FALSE(TitleHighlighted(3));
  });
  // An empty poll is the release of Alt. With no key typed in between, it moves the bar from
  // showing its hotkeys to highlighting the first title.
  console.Raw(PollFrame{});
  console.Check([&] {
    // The highlight covers the title and one blank on each side: "Datei" is in columns 2 to 6, so
    // columns 1 to 7 change.
    EXPECT_TRUE(TitleHighlighted(1)) << "the leading blank is part of the highlight";
    EXPECT_TRUE(TitleHighlighted(3));
    EXPECT_TRUE(TitleHighlighted(7));
    EXPECT_EQ(AttributeAt(2, 0), Attr(MenuBarHotkeyColour));
    EXPECT_EQ(AttributeAt(9, 0), Attr(MenuHotkeyColour));
    EXPECT_FALSE(DateiOpen());
  });
  console.Key(kKeyEsc);
  EXPECT_EQ(Select(), (MenuChoice{0, 0}));
  EXPECT_EQ(event.character, 0) << "ESC is consumed";
  EXPECT_EQ(AttributeAt(2, 0), Attr(MenuColour)) << "the bar is plain again";
  EXPECT_EQ(AttributeAt(3, 0), Attr(MenuColour));
  EXPECT_EQ(LiveRow(0), "  Datei  Setup");
}

TEST_F(MenuEngineTest, DownOrEnterOnTheHighlightedTitleOpensItsPulldown) {
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "Down");
    console.AltTap();
    if (enter)
      console.Key(kKeyEnter);
    else
      console.Extended(kScanDown);
    console.Check([&] {
      EXPECT_TRUE(DateiOpen());
      EXPECT_EQ(AttributeAt(3, 2), Attr(MenuBarColour)) << "entry 1 highlighted";
      // Entry texts start in column 3 and the hotkey of "Programminfo" is at position 8, so it is
      // drawn in column 11.
      EXPECT_EQ(AttributeAt(11, 2), Attr(MenuBarHotkeyColour)) << "its hotkey 'i'";
      // Row 4 is entry 3, Laden. Its text ends in column 7, so column 11 is the blank rest of an
      // entry that is not highlighted.
      EXPECT_EQ(AttributeAt(11, 4), Attr(MenuColour)) << "a plain entry";
      EXPECT_EQ(AttributeAt(3, 4), Attr(MenuHotkeyColour)) << "'L' of Laden";
      EXPECT_EQ(LiveRow(24), " Information über das Programm ausgeben");
    });
    console.Key(kKeyEsc);
    EXPECT_EQ(Select(), (MenuChoice{0, 0}));
    EXPECT_FALSE(DateiOpen());
    EXPECT_EQ(LiveRow(24), " F1 : Hilfe   F10 : Ende") << "the status text is back";
  }
}

TEST_F(MenuEngineTest, AltLetterOpensItsMenuDirectly) {
  for (const char letter : {'D', 'd', 'S', 's'}) {
    SCOPED_TRACE(letter);
    const bool datei = letter == 'D' || letter == 'd';
    console.AltKey(letter);
    console.Check([&] {
      EXPECT_EQ(DateiOpen(), datei);
      EXPECT_EQ(SetupOpen(), !datei);
      // Columns 3 and 10 are the second letters of the titles. The first letters are the hotkeys,
      // which have a colour of their own even in a highlighted title.
      EXPECT_TRUE(TitleHighlighted(datei ? 3 : 10));
    });
    console.Key(kKeyEsc);
    EXPECT_EQ(Select(), (MenuChoice{0, 0}));
  }
}

TEST_F(MenuEngineTest, EntryHotkeysChooseWithTheKeyLeftInTheEvent) {
  struct Case {
    char menu;
    uint8_t key;
    MenuChoice choice;
  };
  const std::vector<Case> cases = {
      {'D', 'i', {1, 1}}, {'D', 'I', {1, 1}}, {'D', 'l', {1, 3}}, {'D', 'e', {1, 5}},
      {'S', 'f', {2, 1}}, {'S', 's', {2, 2}}, {'S', 'a', {2, 4}}, {'S', 'A', {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.menu) + " " + std::string(1, static_cast<char>(c.key)));
    console.AltKey(c.menu);
    console.Key(c.key);
    EXPECT_EQ(Select(), c.choice);
    // A choice by hotkey leaves the typed key in the event, in the case it was typed, while a
    // choice by Enter clears it.
    EXPECT_EQ(event.character, c.key);
    EXPECT_FALSE(DateiOpen());
    EXPECT_FALSE(SetupOpen());
    EXPECT_EQ(AttributeAt(3, 0), Attr(MenuColour));
  }
}

TEST_F(MenuEngineTest, CursorKeysMoveThroughEntriesAndMenus) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;  // scan codes, or ' ' for Space
    MenuChoice choice;
  };
  // Datei has its entries at 1, 3 and 5 with separators between them, so three times Down goes 1,
  // 3, 5 and back to 1. Setup has its separator at 3, so Down goes 1, 2, 4. Moving to the other
  // menu starts at its first entry.
  const std::vector<Case> cases = {
      {"Enter at once", {}, {1, 1}},
      {"Down skips the separator", {kScanDown}, {1, 3}},
      {"twice", {kScanDown, kScanDown}, {1, 5}},
      {"Down on the last entry goes to the first", {kScanDown, kScanDown, kScanDown}, {1, 1}},
      {"Up from the first goes to the last", {kScanUp}, {1, 5}},
      {"Up skips the separator", {kScanUp, kScanUp}, {1, 3}},
      {"End", {kScanEnd}, {1, 5}},
      {"Home", {kScanEnd, kScanHome}, {1, 1}},
      {"Space moves like Down", {' '}, {1, 3}},
      {"Right opens Setup", {kScanRight}, {2, 1}},
      {"Left from the first menu wraps to the last", {kScanLeft}, {2, 1}},
      {"Right from the last menu wraps to the first", {kScanRight, kScanRight}, {1, 1}},
      {"Setup: Down", {kScanRight, kScanDown}, {2, 2}},
      {"Setup: Down skips the separator", {kScanRight, kScanDown, kScanDown}, {2, 4}},
      {"Setup: Up wraps to the last", {kScanRight, kScanUp}, {2, 4}},
      {"other keys are ignored", {kScanPgDn, kScanF10, kScanDown}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opens Datei with entry 1 highlighted, the starting point of each case; the Enter after the
    // keys reports where the highlight has ended up.
    console.AltKey('D');
    for (uint8_t k : c.keys) {
      if (k == ' ')
        console.Key(' ');
      else
        console.Extended(k);
    }
    console.Key(kKeyEnter);
    EXPECT_EQ(Select(), c.choice);
    EXPECT_EQ(event.character, 0) << "a choice by Enter clears the event";
    EXPECT_FALSE(event.happened);
  }
}

TEST_F(MenuEngineTest, SpaceOrALetterThatIsNoMenuClosesTheBarWithABeep) {
  // These keys meet a highlighted title with no pull-down open. In an open pull-down Space moves
  // the highlight down instead, and a letter without an entry is ignored.
  for (const uint8_t key : {static_cast<uint8_t>(' '), static_cast<uint8_t>('x'), kKeyTab}) {
    SCOPED_TRACE(static_cast<int>(key));
    // The console is shared by the cases and its count goes on rising, so each case compares with
    // the count at its start.
    const int bells = console.bells;
    console.AltTap();
    console.Extended(kScanPgDn);
    console.Extended(kScanF10);
    console.Check([&] {
      EXPECT_TRUE(TitleHighlighted(3)) << "other extended keys leave the bar as it is";
      EXPECT_EQ(console.bells, bells);
    });
    console.Key(key);
    EXPECT_EQ(Select(), (MenuChoice{0, 0}));
    EXPECT_EQ(console.bells, bells + 1);
    EXPECT_EQ(event.character, 0) << "the key is consumed";
    EXPECT_FALSE(TitleHighlighted(3));
  }
}

TEST_F(MenuEngineTest, ACharacterTypedWhileAltIsHeldClosesWithoutBeep) {
  console.Raw(AltDown());
  // Alt is still down, but the poll carries a plain character and not the code of an Alt letter.
  // The bar then goes back to plain and the key stays in the event, unlike after a tap of Alt,
  // where it is consumed.
  PollFrame typed = AltDown();
  typed.keyCount = 1;
  typed.keyBytes[0] = 'x';
  console.Raw(typed);
  EXPECT_EQ(Select(), (MenuChoice{0, 0}));
  EXPECT_EQ(console.bells, 0);
  EXPECT_EQ(event.character, 'x') << "the key goes on to the main loop";
  EXPECT_EQ(AttributeAt(2, 0), Attr(MenuColour));
}

TEST_F(MenuEngineTest, AnUnmatchedLetterInAPulldownIsIgnored) {
  console.AltKey('D');
  // With a pull-down open, a letter that fits no entry neither closes the menu nor beeps; only on
  // the bar does it do both.
  console.Key('z');
  console.Check([&] {
    EXPECT_TRUE(DateiOpen());
    EXPECT_EQ(console.bells, 0);
  });
  console.Key(kKeyEsc);
  EXPECT_EQ(Select(), (MenuChoice{0, 0}));
}

TEST_F(MenuEngineTest, ClickOnATitleOpensItAndClickOnAnEntryChoosesIt) {
  // Press and release on the title: the menu stays open after the release, so a second click can
  // choose.
  console.Click(10, 0);
  console.Check([&] {
    EXPECT_TRUE(SetupOpen());
    EXPECT_TRUE(TitleHighlighted(10));
  });
  // Row 3 is entry 2 of Setup, "Farbwerte speichern"; column 12 lies inside that pull-down, which
  // spans columns 7 to 31.
  console.Click(12, 3);
  EXPECT_EQ(Select(), (MenuChoice{2, 2}));
  EXPECT_TRUE(event.buttonReleased[kLeftButton]) << "the release stays in the event";
  EXPECT_FALSE(SetupOpen());
}

TEST_F(MenuEngineTest, DraggingFromTheTitleMovesTheHighlightAndTheReleaseChooses) {
  // The button stays down from here to the MouseRelease, so the whole drag is one gesture: the
  // press opens the menu, the moves carry the highlight and its hint, the release chooses.
  console.MousePress(3, 0);
  console.MouseMove(5, 4);
  console.Check([&] {
    EXPECT_EQ(AttributeAt(5, 4), Attr(MenuBarColour)) << "Laden highlighted";
    EXPECT_EQ(AttributeAt(5, 2), Attr(MenuColour));
    EXPECT_EQ(LiveRow(24), " Text Laden");
  });
  console.MouseMove(5, 3);  // the separator keeps the highlight where it was
  console.Check([&] { EXPECT_EQ(AttributeAt(5, 4), Attr(MenuBarColour)); });
  console.MouseRelease(5, 4);
  EXPECT_EQ(Select(), (MenuChoice{1, 3}));
}

TEST_F(MenuEngineTest, DraggingAlongTheBarSwitchesThePulldown) {
  console.MousePress(3, 0);
  console.Check([&] { EXPECT_TRUE(DateiOpen()); });
  // With the button held, reaching another title closes the open pull-down and opens that title's
  // own, without a new click.
  console.MouseMove(10, 0);
  console.Check([&] { EXPECT_TRUE(SetupOpen()); });
  console.MouseRelease(10, 0);
  console.Check([&] { EXPECT_TRUE(SetupOpen()) << "a release on the open title keeps it open"; });
  console.Key(kKeyEsc);
  EXPECT_EQ(Select(), (MenuChoice{0, 0}));
}

TEST_F(MenuEngineTest, AReleaseOffAnEntryClosesEverything) {
  struct Case {
    const char* what;
    int x, y;
  };
  // The Datei pull-down has its frame in columns 0 and 17 and its margins in 1 and 16, so only
  // columns 2 to 15 of an entry's row choose it. Its bottom frame is on row 7.
  const std::vector<Case> cases = {
      {"separator", 5, 3},           {"left margin", 1, 2},   {"right margin", 16, 2},           {"frame", 17, 2},
      {"below the pull-down", 5, 9}, {"in the text", 40, 10}, {"bar outside the titles", 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opens the menu anew in each case, because the release below closes it again.
    console.Click(3, 0);
    console.Check([&] { EXPECT_TRUE(DateiOpen()); });
    console.Click(c.x, c.y);
    EXPECT_EQ(Select(), (MenuChoice{0, 0}));
    EXPECT_FALSE(event.buttonReleased[kLeftButton]) << "the event is cleared";
    EXPECT_FALSE(DateiOpen());
    EXPECT_FALSE(TitleHighlighted(3));
  }
}

TEST_F(MenuEngineTest, KeysAreIgnoredWhileTheButtonIsHeld) {
  console.MousePress(3, 0);
  // Either key would choose at once if it were read: 'e' is the hotkey of Ende, and Enter takes
  // the highlighted entry. The release on the open title then leaves the menu open for ESC.
  console.Key('e');
  console.Key(kKeyEnter);
  console.MouseRelease(3, 0);
  console.Check([&] { EXPECT_TRUE(DateiOpen()); });
  console.Key(kKeyEsc);
  EXPECT_EQ(Select(), (MenuChoice{0, 0})) << "'e' did not choose Ende, Enter chose nothing";
}

TEST_F(MenuEngineTest, LeftHandedTheRightButtonDrivesTheMenus) {
  SetLeftHandedMouse(true);
  console.Click(3, 0, kRightButton);
  // The click is on entry 1, so it would return {1, 1} if the left button still counted. The
  // choice comes from the right click on row 6, which is entry 5.
  console.Click(5, 2, kLeftButton);  // the back button does nothing here
  console.Click(5, 6, kRightButton);
  EXPECT_EQ(Select(), (MenuChoice{1, 5}));
}

TEST_F(MenuEngineTest, WithTheBarHiddenSelectOnlyReads) {
  CloseMenuBar();
  // The tap takes more than one poll. Select reads the first and returns instead of following the
  // Alt key, so the rest stays in the script.
  console.AltTap();
  EXPECT_EQ(Select(), (MenuChoice{0, 0}));
  EXPECT_FALSE(console.ScriptDone()) << "one poll only";
  EXPECT_EQ(LiveRow(0), "");
}

TEST_F(MenuEngineTest, HitTests) {
  struct Column {
    int x;
    int menu;
  };
  // A title's area includes one blank on each side: columns 1 to 7 for Datei, 8 to 14 for Setup.
  // The areas touch, and 0 means that the column belongs to no menu.
  for (const Column& c : std::vector<Column>{{0, 0}, {1, 1}, {7, 1}, {8, 2}, {14, 2}, {15, 0}, {60, 0}})
    EXPECT_EQ(MenuAtColumn(c.x), c.menu) << "x " << c.x;

  int entry = -1;
  EXPECT_EQ(EntryAt(5, 2, entry), kEntryOutside) << "no pull-down open";
  // The hit test works on the open pull-down, so the menu is made current and opened before the
  // cells are tried.
  SetCurrentMenu(1);
  OpenPulldown(1);
  struct Cell {
    int x, y;
    EntryHit hit;
    int entry;
  };
  // The entry number is the screen row minus 1, so the separator on row 3 reports entry 2 although
  // it cannot be chosen. Margins, frame and everything outside report 0. Columns 2 and 15 bound
  // the part that hits.
  const std::vector<Cell> cells = {
      {5, 2, kEntryHit, 1},      {15, 6, kEntryHit, 5},    {5, 3, kEntrySeparator, 3 - 1},
      {1, 2, kEntryMargin, 0},   {16, 2, kEntryMargin, 0}, {0, 2, kEntryOutside, 0},
      {17, 2, kEntryOutside, 0}, {5, 1, kEntryOutside, 0}, {5, 7, kEntryOutside, 0},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(EntryAt(c.x, c.y, entry), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(entry, c.entry) << c.x << "," << c.y;
  }
}

TEST_F(MenuEngineTest, OpeningTheBarWithoutMenusEndsTheProgram) {
  CloseMenuBar();
  // Drops the menus that SetUp defined, so the bar has nothing to show. The harness turns the end
  // of the program into the exception expected below.
  ResetMenuEngine();
  EXPECT_THROW(OpenMenuBar(), test::ProgramEnded);
}

}  // namespace
}  // namespace qor
