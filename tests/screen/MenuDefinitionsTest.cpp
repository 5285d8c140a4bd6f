// The menu table of the bar: its entries, hotkeys and hints, and the layout
// that puts each pull-down under its title.
#include <cstring>
#include <vector>

#include "screen/MenuEngineFixture.h"

namespace qor {
namespace {

using test::LiveRow;
using test::LiveText;

// A text field may be longer than its text, so MenuTextLength gives the part to convert; the
// result is UTF-8 and can be compared with the literals here.
std::string Text(const char* field) { return Cp437ToUtf8(std::string(field, MenuTextLength(field))); }

TEST(MenuDefinitionsTest, TwoMenusLaidOutSideBySide) {
  BuildMenuDefinitions();
  const MenuTable& table = MainMenus();
  struct Expected {
    const char* title;
    char hotkey;
    int entryCount, titleColumn, pulldownColumn, pulldownWidth;
  };
  // Titles start in column 2 with two blanks between them, so Setup stands at 2 + 5 + 2 = 9. A
  // pull-down begins two columns left of its title and is five wider than its longest entry: 12 +
  // 5 = 17 for "Programminfo", 19 + 5 = 24 for "Farbwerte speichern".
  const Expected expected[] = {{"Datei", 'D', 5, 2, 0, 17}, {"Setup", 'S', 4, 9, 7, 24}};
  for (int m = 0; m < 2; ++m) {
    const Menu& menu = table.menus[m];
    SCOPED_TRACE(expected[m].title);
    EXPECT_EQ(Text(menu.titleText), expected[m].title);
    EXPECT_EQ(menu.hotkey, expected[m].hotkey);
    EXPECT_EQ(menu.hotkeyPosition, 0);
    EXPECT_EQ(menu.entryCount, expected[m].entryCount);
    EXPECT_EQ(menu.titleColumn, expected[m].titleColumn);
    EXPECT_EQ(menu.pulldownColumn, expected[m].pulldownColumn);
    EXPECT_EQ(menu.pulldownWidth, expected[m].pulldownWidth);
  }
  // An empty title marks the end of the table.
  EXPECT_EQ(table.menus[2].titleText[0], 0) << "the table ends after two menus";
}

TEST(MenuDefinitionsTest, EntriesHotkeysAndHints) {
  struct Expected {
    int menu, entry;
    const char* text;
    char hotkey;
    int position;
    const char* hint;  // null for a separator
  };
  // Menus and entries are numbered from 1, as in MenuChoice, but hotkey positions count from 0:
  // the 'i' of "Programminfo" is at 8, the 's' of "speichern" at 10.
  const std::vector<Expected> expected = {
      {1, 1, "Programminfo", 'i', 8, "Information über das Programm ausgeben"},
      {1, 2, "-", '-', 0, nullptr},
      {1, 3, "Laden", 'L', 0, "Text Laden"},
      {1, 4, "-", '-', 0, nullptr},
      {1, 5, "Ende", 'E', 0, "Beendet das Programm und kehrt zu DOS zurück"},
      {2, 1, "Farben ändern", 'F', 0, "Hier können Sie die Farben des Programmes ändern"},
      {2, 2, "Farbwerte speichern", 's', 10, "Speichert die aktellen Farbwerte ab"},
      {2, 3, "-", '-', 0, nullptr},
      {2, 4, "Allgemeines Setup", 'A', 0, "Konfiguration"},
  };
  const MenuTable& table = MainMenus();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    const MenuEntry& entry = table.menus[e.menu - 1].Entry(e.entry);
    EXPECT_EQ(Text(entry.entryText), e.text);
    EXPECT_EQ(entry.hotkey, e.hotkey);
    EXPECT_EQ(entry.hotkeyPosition, e.position);
    if (!entry.IsSeparator()) {
      // The comparison is exact, so the stored hotkey must have the case of the letter in the
      // text: 's' here but 'L' in "Laden".
      EXPECT_EQ(entry.entryText[e.position], e.hotkey) << "the hotkey is drawn over its own letter";
    }
    if (e.hint) {
      // Stops the test at a missing hint, before the null pointer would be converted.
      ASSERT_NE(entry.hint, nullptr);
      EXPECT_EQ(Cp437ToUtf8(entry.hint), e.hint);
    } else {
      EXPECT_EQ(entry.hint, nullptr);
    }
  }
}

class MenuDrawingTest : public test::MenuBarTest {};

TEST_F(MenuDrawingTest, PulldownsSpanTheirColumnsAndRows) {
  struct Case {
    char letter;
    int left, right, bottom;
    const char* firstEntry;
  };
  // The right edge is the column plus the width: 0 + 17 and 7 + 24 = 31. The top frame is on row 1
  // with one row for each entry below it, so five entries put the bottom on row 7 and four on row
  // 6.
  for (const Case& c : {Case{'D', 0, 17, 7, "Programminfo"}, Case{'S', 7, 31, 6, "Farben ändern"}}) {
    SCOPED_TRACE(c.letter);
    console.AltKey(c.letter);
    console.Check([&] {
      EXPECT_EQ(LiveText(c.left, 1, 1), "┌");
      EXPECT_EQ(LiveText(c.right, 1, 1), "┐");
      EXPECT_EQ(LiveText(c.left, c.bottom, 1), "╘");
      EXPECT_EQ(LiveText(c.right, c.bottom, 1), "╛");
      EXPECT_EQ(LiveText(c.left + 1, c.bottom, 1), "═");
      EXPECT_EQ(LiveText(c.left + 3, 2, static_cast<int>(Utf8ToCp437(c.firstEntry).size())), c.firstEntry);
      EXPECT_NE(LiveText(c.right + 1, 2, 1), "│") << "nothing drawn right of the frame";
    });
    // ESC is queued behind the check and Select then plays both, which leaves the menu closed for
    // the next case.
    console.Key(kKeyEsc);
    Select();
  }
}

TEST_F(MenuDrawingTest, SeparatorsAreLinesBetweenTheMargins) {
  console.AltKey('D');
  console.Check([&] {
    // Entry n stands on screen row n + 1, so the separators, entries 2 and 4, are on rows 3 and 5.
    // The line leaves a blank margin on both sides inside the frame.
    EXPECT_EQ(LiveText(0, 3, 18), "│ ────────────── │");
    EXPECT_EQ(LiveText(0, 5, 18), "│ ────────────── │");
  });
  console.Key(kKeyEsc);
  Select();
}

TEST(MenuLayoutTest, APulldownThatWouldPassTheRightEdgeIsMovedLeft) {
  MenuTable table;
  const char* titles[] = {"Erster Titel", "Zweiter Titel", "Dritter Titel", "Vierter Titel", "Ganz rechts"};
  for (int m = 0; m < 5; ++m) {
    std::strcpy(table.menus[m].titleText, titles[m]);
    table.menus[m].entryCount = 1;
    std::strcpy(table.menus[m].entries[0].entryText, "Ein langer Eintrag hier");
  }
  LayoutMenus(table);
  // Each title takes its length plus two blanks: 12 + 2 for the first, 13 + 2 for the next three,
  // which puts the fifth at column 61.
  EXPECT_EQ(table.menus[4].titleColumn, 2 + 14 + 15 + 15 + 15);
  EXPECT_EQ(table.menus[4].pulldownWidth, 23 + 5);
  // From column 59 a width of 28 would reach column 87. Starting at 51 puts the right frame on 79,
  // the last column of the screen.
  EXPECT_EQ(table.menus[4].pulldownColumn, 79 - 28) << "would have been column 59";
  EXPECT_EQ(table.menus[0].pulldownColumn, 0);
}

}  // namespace
}  // namespace qor
