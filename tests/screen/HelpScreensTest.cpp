// The help pages and the info box: their texts and colours, the way through
// both pages, F1 from any loop, and the screen given back afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "platform/TextScreen.h"
#include "screen/HelpScreens.h"
#include "screen/Input.h"
#include "screen/MenuEngineFixture.h"
#include "screen/MessageBoxes.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"

namespace qor {
namespace {

using test::LiveRow;
using test::LiveText;

// Inner cell (x, y) of the help window (1,1)-(78,24) on the screen.
std::string HelpText(int x, int y, int length) { return LiveText(x + 1, y + 1, length); }
// Uses the same one-cell shift as HelpText, so text and colour checks share their coordinates:
// inner (38, 20) reads screen cell (39, 21).
uint8_t HelpAttribute(int x, int y) { return AttributeAt(x + 1, y + 1); }

class HelpScreensTest : public ::testing::Test {
 protected:
  // InitInput takes the F1 hook and gets none here; InstallHelpScreens follows it, and from then
  // on F1 opens the help.
  test::ProgramHarness machine;
  MemoryConsole& console = machine.console;
  void SetUp() override {
    InitInput(nullptr);
    InstallHelpScreens();
  }
  // A copy of the whole screen memory, so a snapshot taken before the help opens keeps its
  // contents while the help draws.
  static std::vector<uint8_t> Screen() { return {ScreenMemory(), ScreenMemory() + kScreenBytes}; }
};

// One expected line of a page, with the row counted inside the window. A null meaning marks a line
// without the colon and the second column, such as the prompt for page 2.
struct KeyRow {
  int row;
  const char* key;
  const char* meaning;
};

TEST_F(HelpScreensTest, PageOneListsTheKeysForEitherUseOfTheCursorKeys) {
  const std::vector<KeyRow> scrolling = {
      {6, "F1", "Dieses Fenster"},
      {7, "Cursor Auf/Ab", "Zeile nach oben/unten"},
      {8, "PgUp/PgDn", "Seite nach oben/unten"},
      {9, "Home", "Erste Zeile des Textes"},
      {10, "End", "Letzte Zeile des Textes"},
      {11, "Links", "Vorherigen Verweis anwählen"},
      {12, "Rechts", "Nächsten Verweis anwählen"},
      {13, "Enter/linke Maustaste", "Verweis aktivieren"},
      {14, "ESC/rechte Maustaste", "Zur vorhergehenden Ebene zurück"},
      {15, "s,S", "Text suchen"},
      {16, "n,N", "Erneute Suche"},
      {18, "Taste : Hilfe 2", nullptr},
  };
  // Up and Down share the lines of Links and Rechts here, so the list is one line shorter and what
  // follows moves up: PgUp/PgDn from row 8 to 7, the prompt from 18 to 17.
  const std::vector<KeyRow> selecting = {
      {6, "F1", "Dieses Fenster"},
      {7, "PgUp/PgDn", "Seite nach oben/unten"},
      {8, "Home", "Erste Zeile des Textes"},
      {9, "End", "Letzte Zeile des Textes"},
      {10, "Links/Auf", "Vorherigen Verweis anwählen"},
      {11, "Rechts/Ab", "Nächsten Verweis anwählen"},
      {12, "Enter/linke Maustaste", "Verweis aktivieren"},
      {13, "ESC/rechte Maustaste", "Zur vorhergehenden Ebene zurück"},
      {14, "s,S", "Text suchen"},
      {15, "n,N", "Erneute Suche"},
      {17, "Taste : Hilfe 2", nullptr},
  };
  for (const bool cursorKeysSelectLinks : {false, true}) {
    SCOPED_TRACE(cursorKeysSelectLinks ? "cursor keys select links" : "cursor keys scroll");
    SetCursorKeysSelectLinks(cursorKeysSelectLinks);
    const auto& rows = cursorKeysSelectLinks ? selecting : scrolling;
    // The check is only queued here and runs inside ShowHelp, once the script reaches it. It may
    // capture locals by reference because ShowHelp is called in the same pass of the loop.
    console.Check([&] {
      EXPECT_EQ(LiveText(35, 1, 9), " Hilfe 1 ") << "centred in the top frame";
      EXPECT_EQ(HelpText(16, 2, 21), "QOR - Quorvane V 1.41");
      EXPECT_EQ(HelpText(29, 4, 18), "Tastaturbelegung :");
      for (const KeyRow& r : rows) {
        const std::string key = r.key;
        EXPECT_EQ(HelpText(7, r.row, static_cast<int>(Utf8ToCp437(key).size())), key);
        if (!r.meaning) continue;
        EXPECT_EQ(HelpText(35, r.row, 1), ":");
        // Lengths count screen cells, so the text is measured in CP437: "Vorherigen Verweis
        // anwählen" fills 27 cells but takes 28 bytes in UTF-8.
        EXPECT_EQ(HelpText(37, r.row, static_cast<int>(Utf8ToCp437(r.meaning).size())), r.meaning);
      }
      if (cursorKeysSelectLinks) {
        // Screen row 19 is inner row 18, where the prompt stands when the cursor keys scroll; in
        // this mode it must not appear there.
        EXPECT_EQ(LiveRow(19).find("Hilfe 2"), std::string::npos);
      }
      EXPECT_EQ(HelpText(7, 20, 30), "Ein Verweis hat diese Farben :");
      EXPECT_EQ(HelpText(7, 21, 41), "Der angewählte Verweis hat diese Farben :");
    });
    // One key for each page: the first turns to page 2, the second closes the help.
    console.Key(' ');
    console.Key(' ');
    ShowHelp();
    EXPECT_TRUE(console.ScriptDone());
  }
}

TEST_F(HelpScreensTest, TheSamplesShowTheLinkColours) {
  SetColour(LinkColour, {12, 3});
  SetColour(SelectedLinkColour, {1, 14});
  console.Check([&] {
    EXPECT_EQ(HelpText(38, 20, 7), "Verweis");
    EXPECT_EQ(HelpAttribute(38, 20), 0x3C);
    EXPECT_EQ(HelpAttribute(44, 20), 0x3C);
    EXPECT_EQ(HelpAttribute(37, 20), 0x2F) << "the blank after the colon is in the window's colours";
    EXPECT_EQ(HelpText(49, 21, 7), "Verweis");
    EXPECT_EQ(HelpAttribute(49, 21), 0xE1);
  });
  console.Keys("  ");
  ShowHelp();
}

TEST_F(HelpScreensTest, ColoursOfTheWindowAndItsFrame) {
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    SetMonochromeDisplay(mono);
    console.Check([&] {
      // Row 5 lies between the heading on row 4 and the list from row 6, so this cell shows the
      // plain window colour.
      EXPECT_EQ(HelpAttribute(5, 5), mono ? 0x70 : 0x2F);
      EXPECT_EQ(AttributeAt(1, 1), mono ? 0x70 : 0x4F) << "frame";
      EXPECT_EQ(LiveText(1, 1, 1), "┌");
      EXPECT_EQ(LiveText(78, 24, 1), "┘");
    });
    console.Keys("  ");
    ShowHelp();
  }
}

TEST_F(HelpScreensTest, PageTwoReplacesTheKeyListAndKeepsTheRest) {
  console.Key('x');
  console.Check([&] {
    EXPECT_EQ(LiveText(35, 1, 9), " Hilfe 2 ");
    const std::vector<KeyRow> rows = {
        {6, "i,I", "Zeigt das Info zum Programm an"}, {7, "l,L", "Neue Datei laden"},
        {8, "f,F", "Farbeinstellung ändern"},         {9, "g,G", "Farbeinstellung abspeichern"},
        {10, "a,A", "Allgemeine Konfiguration"},      {11, "p,P", "Druckt die aktuelle Seite aus"},
        {13, "F10,e,E", "Beendet das Programm"},
    };
    for (const KeyRow& r : rows) {
      EXPECT_EQ(HelpText(20, r.row, static_cast<int>(std::string(r.key).size())), r.key);
      EXPECT_EQ(HelpText(28, r.row, 1), ":");
      EXPECT_EQ(HelpText(30, r.row, static_cast<int>(Utf8ToCp437(r.meaning).size())), r.meaning);
    }
    // Rows without an entry on page 2, some of which held text on page 1. The width of 76 is the
    // inside of the frame, screen columns 2 to 77.
    for (int row : {12, 14, 15, 16, 17, 18})
      EXPECT_EQ(HelpText(1, row, 76), std::string(76, ' ')) << "row " << row << " cleared";
    // Page 1 starts its keys in column 7, page 2 in column 20; the 13 cells between would show
    // leftovers of the first list.
    EXPECT_EQ(HelpText(7, 6, 13), std::string(13, ' ')) << "no trace of the first page";
    EXPECT_EQ(HelpText(16, 2, 21), "QOR - Quorvane V 1.41");
    EXPECT_EQ(HelpText(29, 4, 18), "Tastaturbelegung :");
    EXPECT_EQ(HelpText(38, 20, 7), "Verweis");
    EXPECT_EQ(HelpAttribute(30, 6), 0x2F) << "page 2 is in the window's own colours";
  });
  console.Key('y');
  ShowHelp();
}

TEST_F(HelpScreensTest, ReleasesOfTheActionButtonTurnThePagesOtherButtonsAndF1DoNot) {
  const auto before = Screen();
  // The right button and F1 come first and must leave page 1 standing. The left click then turns
  // to page 2, where F1 is ignored again and the last left click closes the help.
  console.Click(5, 5, kRightButton);
  console.Extended(kScanF1);
  console.Check([&] { EXPECT_NE(LiveRow(1).find(" Hilfe 1 "), std::string::npos); });
  console.Click(5, 5, kLeftButton);
  console.Check([&] { EXPECT_NE(LiveRow(1).find(" Hilfe 2 "), std::string::npos); });
  console.Extended(kScanF1);
  console.Click(5, 5, kLeftButton);
  ShowHelp();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(Screen(), before) << "the screen is given back";
}

TEST_F(HelpScreensTest, F1OpensTheHelpFromAnyLoopThatReadsEvents) {
  const auto before = Screen();
  console.Extended(kScanF1);
  console.Check([&] { EXPECT_NE(LiveRow(1).find(" Hilfe 1 "), std::string::npos); });
  console.Key(13);
  console.Check([&] { EXPECT_NE(LiveRow(1).find(" Hilfe 2 "), std::string::npos); });
  console.Key(13);
  InputEvent e;
  // This single call runs the hook, which shows both pages and takes the two Enter keys, and only
  // then returns the F1 to the caller.
  ReadEvent(e);
  EXPECT_EQ(e.character, 0);
  EXPECT_EQ(e.scanCode, kScanF1) << "the caller still receives F1";
  EXPECT_EQ(Screen(), before);
  EXPECT_TRUE(HelpHookEnabled());
}

TEST_F(HelpScreensTest, F1InAMessageBoxShowsTheHelpAndThenEndsTheBox) {
  SetDefaultColours();
  bool help = false;
  console.Extended(kScanF1);
  // Inner row 0 is the top frame, so this reads the title at screen cell (35, 1). The result goes
  // into a flag that is tested after the box has ended, so a check that was not reached fails too.
  console.Check([&] { help = HelpText(34, 0, 9) == " Hilfe 1 "; });
  // Both blanks are used up by the help pages. Nothing is queued for the box itself, which
  // therefore has to end on the F1.
  console.Keys("  ");
  MessageBox("Datei nicht gefunden");
  EXPECT_TRUE(help);
  EXPECT_TRUE(console.ScriptDone()) << "the F1 that opened the help also ended the box";
}

TEST_F(HelpScreensTest, TheInfoBoxLiesInItsFrame) {
  const auto before = Screen();
  console.Check([&] {
    EXPECT_EQ(LiveText(19, 6, 1), "╒");
    EXPECT_EQ(LiveText(61, 6, 1), "╕");
    EXPECT_EQ(LiveText(19, 18, 1), "╘");
    EXPECT_EQ(LiveText(61, 18, 1), "╛");
    std::string doubleLine;
    // Built by appending because the line character takes several bytes in UTF-8 and cannot be
    // repeated as a single char.
    for (int i = 0; i < 41; ++i) doubleLine += "═";
    EXPECT_EQ(LiveText(20, 6, 41), doubleLine);
    EXPECT_EQ(LiveText(20, 18, 41), doubleLine);
    EXPECT_EQ(LiveText(21, 7, 21), "QOR - Quorvane V 1.41");
    // 40 cells from column 21 reach column 60, the last one before the frame at 61.
    const std::string banner = LiveText(21, 7, 40);
    EXPECT_NE(banner.find(" :"), std::string::npos) << banner;
    for (int row = 7; row <= 17; ++row) {
      EXPECT_EQ(LiveText(19, row, 1), "│") << row;
      EXPECT_EQ(LiveText(61, row, 1), "│") << "no text runs into the frame on row " << row;
      EXPECT_EQ(AttributeAt(40, row), 0x2F);
    }
    // Inner row n is screen row n + 5, so rows 4 to 12 are looked up on screen rows 9 to 17.
    for (int inner : {4, 5, 6, 7, 9, 11, 12})
      EXPECT_NE(LiveText(21, inner + 5, 38), std::string(38, ' ')) << "inner row " << inner << " has text";
  });
  console.Key(' ');
  ShowInfoBox();
  EXPECT_EQ(Screen(), before);
}

}  // namespace
}  // namespace qor
