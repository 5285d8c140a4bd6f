// The menu table of the bar: its entries, hotkeys and hints, and the layout
// that puts each pull-down under its title.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "screen/MenuDefinitions.h"
#include "screen/MenuEngineFixture.h"

namespace qor {
namespace {

using test::LiveRow;
using test::LiveText;

// Tests the menu table first as data and then as drawn on the in-memory screen. The data tests
// read MainMenus and put each menu and entry number through CommandOf. The drawing tests queue
// keys and Check callbacks on the console, and Select then plays that script. The last test fills
// a table of its own, so its numbers do not depend on the real menus. Text cuts a field at
// MenuTextLength and turns it from CP437 into UTF-8, which the literals here are written in.
std::string Text(const char* field) { return Cp437ToUtf8(std::string(field, MenuTextLength(field))); }

TEST(MenuDefinitionsTest, TwoMenusLaidOutSideBySide) {
  BuildMenuDefinitions();
  const MenuTable& table = MainMenus();
  struct Expected {
    const char* title;
    char hotkey;
    int entryCount, titleColumn, pulldownColumn, pulldownWidth;
  };
  // The columns follow from the texts. "Datei" starts at 2 and has 5 letters, and with 2 columns
  // between titles "Setup" starts at 2 + 5 + 2 = 9. A pull-down starts 2 columns left of its
  // title, and its width is the longest entry plus 5: "Programminfo" gives 12 + 5 = 17, "Farbwerte
  // speichern" 19 + 5 = 24.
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
  EXPECT_EQ(table.menus[2].titleText[0], 0) << "the table ends after two menus";
}

// What the engine and the dispatch rely on, for every entry: its hotkey is a
// letter of its own text, drawn over that letter, and no other entry of its
// menu answers to the same key; it has a hint for the hint line; separators
// carry neither hint nor command; each command sits on exactly one entry, the
// one whose text names it, and CommandOf finds it there.
TEST(MenuDefinitionsTest, EveryEntryHasItsOwnHotkeyHintAndCommand) {
  // Keyed by command, so that what CommandOf returns for a position leads to the text expected
  // there. Two commands swapped in the table show up as a wrong text.
  const std::map<MenuCommand, std::pair<const char*, const char*>> named = {
      {MenuCommand::kProgramInfo, {"Programminfo", "Information über das Programm ausgeben"}},
      {MenuCommand::kLoadText, {"Laden", "Text Laden"}},
      {MenuCommand::kEnd, {"Ende", "Beendet das Programm und kehrt zu DOS zurück"}},
      {MenuCommand::kChangeColours, {"Farben ändern", "Hier können Sie die Farben des Programmes ändern"}},
      {MenuCommand::kSaveColours, {"Farbwerte speichern", "Speichert die aktellen Farbwerte ab"}},
      {MenuCommand::kConfiguration, {"Allgemeines Setup", "Konfiguration"}},
  };
  const MenuTable& table = MainMenus();
  std::map<MenuCommand, int> seen;
  int separators = 0;
  // Menu and entry numbers count from 1, as CommandOf takes them, while the array counts from 0.
  // An empty title ends the table before kMaxMenus.
  for (int m = 1; m <= kMaxMenus && table.menus[m - 1].titleText[0]; ++m) {
    const Menu& menu = table.menus[m - 1];
    ASSERT_LE(menu.entryCount, kMaxMenuEntries);
    std::set<char> keys;
    for (int e = 1; e <= menu.entryCount; ++e) {
      const MenuEntry& entry = menu.Entry(e);
      const MenuCommand command = CommandOf({m, e});
      SCOPED_TRACE(Text(entry.entryText));
      if (entry.IsSeparator()) {
        ++separators;
        EXPECT_EQ(entry.hint, nullptr);
        EXPECT_EQ(command, MenuCommand::kNone);
        continue;
      }
      // Must hold before the position is used as an index in the next check.
      ASSERT_LT(entry.hotkeyPosition, MenuTextLength(entry.entryText));
      EXPECT_EQ(entry.entryText[entry.hotkeyPosition], entry.hotkey) << "the hotkey is drawn over its own letter";
      // Folded to upper case, so 'e' and 'E' count as the same key.
      EXPECT_TRUE(keys.insert(UpperAscii(entry.hotkey)).second) << "another entry of the menu has the key";
      ++seen[command];
      ASSERT_TRUE(named.count(command)) << "an entry without a command";
      EXPECT_EQ(Text(entry.entryText), named.at(command).first);
      ASSERT_NE(entry.hint, nullptr);
      EXPECT_EQ(Cp437ToUtf8(entry.hint), named.at(command).second);
    }
    EXPECT_FALSE(menu.Entry(1).IsSeparator() || menu.Entry(menu.entryCount).IsSeparator())
        << "a menu begins and ends with an entry";
  }
  // A command that no entry carries is created here with count 0, so this finds missing commands
  // as well as doubled ones.
  for (const auto& [command, text] : named) EXPECT_EQ(seen[command], 1) << text.first;
  EXPECT_EQ(separators, 3);
  EXPECT_EQ(CommandOf({0, 0}), MenuCommand::kNone) << "no choice";
  EXPECT_EQ(CommandOf({1, 13}), MenuCommand::kNone) << "beyond the entries";
}

class MenuDrawingTest : public test::MenuBarTest {};

TEST_F(MenuDrawingTest, PulldownsSpanTheirColumnsAndRows) {
  struct Case {
    char letter;
    int left, right, bottom;
    const char* firstEntry;
  };
  // The right edge is column plus width, 7 + 24 = 31 for "Setup". The frame's top is row 1 and the
  // entries start at row 2, so the bottom is the entry count plus 2: 5 entries give row 7.
  for (const Case& c : {Case{'D', 0, 17, 7, "Programminfo"}, Case{'S', 7, 31, 6, "Farben ändern"}}) {
    SCOPED_TRACE(c.letter);
    console.AltKey(c.letter);
    console.Check([&] {
      EXPECT_EQ(LiveText(c.left, 1, 1), "┌");
      EXPECT_EQ(LiveText(c.right, 1, 1), "┐");
      EXPECT_EQ(LiveText(c.left, c.bottom, 1), "╘");
      EXPECT_EQ(LiveText(c.right, c.bottom, 1), "╛");
      EXPECT_EQ(LiveText(c.left + 1, c.bottom, 1), "═");
      // LiveText counts screen cells, so the length is taken in CP437: "Farben ändern" is 13 cells
      // but 14 bytes in UTF-8.
      EXPECT_EQ(LiveText(c.left + 3, 2, static_cast<int>(Utf8ToCp437(c.firstEntry).size())), c.firstEntry);
      EXPECT_NE(LiveText(c.right + 1, 2, 1), "│") << "nothing drawn right of the frame";
    });
    console.Key(kKeyEsc);
    // Plays the script while c, which the callback holds by reference, still exists.
    Select();
  }
}

TEST_F(MenuDrawingTest, SeparatorsAreLinesBetweenTheMargins) {
  console.AltKey('D');
  console.Check([&] {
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
  // Each title takes its length plus 2: 12 + 2 for the first, 13 + 2 for the next three, which
  // puts the fifth at 61. Its pull-down would start at 59 and end at 59 + 28 = 87, so it moves to
  // 51 and ends on column 79, the last one.
  EXPECT_EQ(table.menus[4].titleColumn, 2 + 14 + 15 + 15 + 15);
  EXPECT_EQ(table.menus[4].pulldownWidth, 23 + 5);
  EXPECT_EQ(table.menus[4].pulldownColumn, 79 - 28) << "would have been column 59";
  EXPECT_EQ(table.menus[0].pulldownColumn, 0);
}

}  // namespace
}  // namespace qor
