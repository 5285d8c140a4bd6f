// The popup list: its place in the middle of the screen, the hit test, and
// choosing by keys, hotkeys and the mouse.
#include <cstring>
#include <vector>

#include "platform/machine/WindowService.h"
#include "screen/MenuEngineFixture.h"
#include "screen/PopupList.h"

namespace qor {
namespace {

using test::Attr;
using test::LiveRow;
using test::LiveText;

// Builds a small sample list and runs it against scripted keys and mouse events. Each test queues
// its input and checks first and then calls PopupSelect, which works through the queue until an
// entry is chosen or the list is cancelled. The checks in the queue see the open list; what
// follows the call sees the screen given back. Entries are numbered from 1, so 0 is free to mean
// "no entry" in ItemAt and "cancelled" in PopupSelect.
void SetEntry(PopupList& list, int i, const char* text, char hotkey, int position, const char* hint = nullptr) {
  MenuEntry& entry = list.Entry(i);
  std::strcpy(entry.entryText, text);
  entry.hotkey = hotkey;
  entry.hotkeyPosition = static_cast<uint16_t>(position);
  entry.hint = hint;
}

// Four entries, the second a separator: box columns 31..47, rows 9..14.
PopupList SampleList(bool escapeAllowed) {
  PopupList list;
  list.escapeAllowed = escapeAllowed;
  list.hasTitle = true;
  std::strcpy(list.titleText, " Auswahl ");
  list.titleMode = kTitleTopCentre;
  std::memcpy(list.frameChars, kSingleFrame.bytes, 8);
  list.entryCount = 4;
  SetEntry(list, 1, "Wiederholen", 'W', 0, "Noch einmal versuchen");
  SetEntry(list, 2, "-", '-', 0);
  SetEntry(list, 3, "Ignorieren", 'I', 0, "Weiter ohne");
  SetEntry(list, 4, "Abbrechen", 'A', 0);
  // Has to come last, since the size and place of the box are worked out from the entries and the
  // title set above.
  CentrePopupList(list);
  return list;
}

class PopupListTest : public test::MenuBarTest {};

TEST_F(PopupListTest, CentredByItsWidestText) {
  PopupList list = SampleList(true);
  // "Wiederholen" has 11 characters, more than any other entry. The width is the distance between
  // the frame columns: 31 + 16 = 47.
  EXPECT_EQ(list.boxWidth, 11 + 5);
  EXPECT_EQ(list.x1, 39 - 8);
  // Four entries and two frame rows make 6 rows, and half of that is taken from row 12.
  EXPECT_EQ(list.y1, 12 - 3);

  std::strcpy(list.titleText, " Ein sehr langer Titel ");
  CentrePopupList(list);
  // The title asks for 23 + 3 = 26, more than the 16 of the entries. The short title before it
  // asked for only 9 + 3 = 12.
  EXPECT_EQ(list.boxWidth, 23 + 3) << "a title wider than the entries";
  list.hasTitle = false;
  CentrePopupList(list);
  EXPECT_EQ(list.boxWidth, 16) << "an absent title does not count";
}

TEST_F(PopupListTest, ItemAtFindsEntriesInsideTheMargins) {
  const PopupList list = SampleList(true);
  struct Cell {
    int x, y, item;
  };
  // Entries cover columns 33..45 and rows 10..13, and the number is the row minus 9. Columns 32
  // and 46 are margin, rows 9 and 14 are frame, and row 11 is the separator; all of these give 0.
  for (const Cell& c : std::vector<Cell>{{33, 10, 1},
                                         {45, 10, 1},
                                         {40, 13, 4},
                                         {40, 12, 3},
                                         {40, 11, 0},
                                         {32, 10, 0},
                                         {46, 10, 0},
                                         {40, 9, 0},
                                         {40, 14, 0}})
    EXPECT_EQ(ItemAt(list, c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST_F(PopupListTest, KeysChooseAnEntry) {
  struct Case {
    const char* what;
    std::vector<uint8_t> scans;  // extended keys first
    uint8_t character;           // then this character
    int result;
  };
  const std::vector<Case> cases = {
      {"Enter at once", {}, kKeyEnter, 1},
      {"Down skips the separator", {kScanDown}, kKeyEnter, 3},
      {"Up wraps to the last", {kScanUp}, kKeyEnter, 4},
      {"Down wraps to the first", {kScanDown, kScanDown, kScanDown}, kKeyEnter, 1},
      {"Up skips the separator", {kScanUp, kScanUp, kScanUp}, kKeyEnter, 1},
      {"End", {kScanEnd}, kKeyEnter, 4},
      {"Home", {kScanEnd, kScanHome}, kKeyEnter, 1},
      {"Space moves down", {}, ' ', 0},
      {"hotkey in lower case", {}, 'a', 4},
      {"Alt+hotkey", {0x17}, 0, 3},
      {"ESC cancels", {kScanDown}, kKeyEsc, 0},
      {"other keys do nothing", {kScanPgDn, kScanF10}, 'i', 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PopupList list = SampleList(true);
    // Three Downs go from 1 to 3, 4 and back to 1. Three Ups go to 4, 3 and 1. Entry 2, the
    // separator, is passed over both ways.
    for (uint8_t s : c.scans) console.Extended(s);
    // Space only moves the selection, so an Enter has to follow or the list would never close.
    if (c.character == ' ')
      console.Keys(" \r");
    else if (c.character)
      console.Key(c.character);
    // The 0 in the table for Space is not used; one step down from entry 1 lands on 3.
    const int expected = c.character == ' ' ? 3 : c.result;
    EXPECT_EQ(PopupSelect(list), expected);
    EXPECT_TRUE(console.ScriptDone());
    // Row 10 held the first entry, so an empty row means the box is gone.
    EXPECT_EQ(LiveRow(10), "") << "the list is closed";
  }
}

TEST_F(PopupListTest, TheHighlightAndTheHintFollowTheSelection) {
  PopupList list = SampleList(true);
  list.ownHintLine = true;
  console.Check([&] {
    // The highlight starts at column 33, one blank before the text.
    EXPECT_EQ(LiveText(33, 10, 12), " Wiederholen");
    EXPECT_EQ(AttributeAt(33, 10), Attr(MenuBarColour));
    EXPECT_EQ(LiveRow(24), " Noch einmal versuchen");
    EXPECT_EQ(LiveText(35, 9, 9), " Auswahl ") << "the title sits centred in the frame";
  });
  console.Extended(kScanDown);
  console.Check([&] {
    EXPECT_EQ(AttributeAt(33, 10), Attr(MenuColour));
    EXPECT_EQ(AttributeAt(35, 12), Attr(MenuBarColour));
    // The hotkey letter keeps a colour of its own inside the highlight, so column 34 differs from
    // column 35.
    EXPECT_EQ(AttributeAt(34, 12), Attr(MenuBarHotkeyColour)) << "'I'";
    EXPECT_EQ(LiveRow(24), " Weiter ohne");
  });
  console.Key(kKeyEsc);
  EXPECT_EQ(PopupSelect(list), 0);
  EXPECT_EQ(LiveRow(24), " F1 : Hilfe   F10 : Ende") << "the list's own hint line is closed";
}

TEST_F(PopupListTest, WithoutItsOwnHintLineTheBarsHintLineIsUsedAndGivenBack) {
  PopupList list = SampleList(true);
  const Window before = CurrentWindow();
  console.Check([&] { EXPECT_EQ(LiveRow(24), " Noch einmal versuchen"); });
  console.Extended(kScanEnd);
  // Entry 4 was set up without a hint. The hint of the entry before it must not stay on the
  // screen.
  console.Check([&] { EXPECT_EQ(LiveRow(24), "") << "an entry without hint clears the line"; });
  console.Key(kKeyEnter);
  EXPECT_EQ(PopupSelect(list), 4);
  EXPECT_EQ(LiveRow(24), " F1 : Hilfe   F10 : Ende");
  EXPECT_EQ(CurrentWindow(), before);
}

TEST_F(PopupListTest, WithoutEscapeOnlyAChoiceEndsIt) {
  PopupList list = SampleList(false);
  console.Key(kKeyEsc);
  console.Click(5, 5);
  console.Click(40, 11);  // the separator
  // ESC, a click outside and a click on the separator have all been taken by now. Enter then
  // returns 1, so they did not move the selection either.
  console.Check([&] { EXPECT_EQ(LiveText(34, 10, 11), "Wiederholen") << "still open"; });
  console.Key(kKeyEnter);
  EXPECT_EQ(PopupSelect(list), 1);
}

TEST_F(PopupListTest, TheMouseChoosesOnRelease) {
  struct Case {
    const char* what;
    int pressY, releaseY;
    bool escapeAllowed;
    int result;
  };
  const std::vector<Case> cases = {
      {"click on an entry", 13, 13, true, 4},
      {"drag to another entry", 10, 12, true, 3},
      {"release outside cancels", 10, 20, true, 0},
      {"release on the separator cancels", 10, 11, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PopupList list = SampleList(c.escapeAllowed);
    console.MousePress(40, c.pressY);
    if (c.pressY != c.releaseY) {
      console.MouseMove(40, c.releaseY);
      // Rows 11 and 20 hold no entry, so there is no highlight to look for there. Dragging from
      // row 10 to row 12 has to highlight entry 3 before the release.
      if (ItemAt(list, 40, c.releaseY))
        console.Check([&] { EXPECT_EQ(AttributeAt(40, c.releaseY), Attr(MenuBarColour)); });
    }
    console.MouseRelease(40, c.releaseY);
    EXPECT_EQ(PopupSelect(list), c.result);
  }
}

TEST_F(PopupListTest, AButtonHeldBeforeTheListOpensGivesNoReleaseInIt) {
  console.MousePress(40, 20);
  InputEvent before;
  // Takes the press out of the queue, so that only the release is left for the list.
  ReadEvent(before);  // the caller saw the button go down
  console.MouseRelease(40, 20);
  console.Extended(kScanDown);
  console.Key(kKeyEnter);
  PopupList list = SampleList(true);
  // A release at (40, 20) is outside the box and would give 0 if its press had been made in the
  // list. Here it is passed over, and Down and Enter choose entry 3.
  EXPECT_EQ(PopupSelect(list), 3) << "the release outside did not cancel";
}

}  // namespace
}  // namespace qor
