// Dialog buttons: a click on a button's text becomes its key.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/WindowService.h"
#include "screen/FieldList.h"
#include "screen/MenuEngineFixture.h"

namespace qor {
namespace {

using test::LiveText;

// Places button texts in a framed window and checks that Translate turns a left-button release on
// them into their keys. AddField writes the text and records the screen cells it covers; Translate
// compares the release position with those cells. SetEvent ties the list to the fixture's own
// event, so a test fills it with ReleaseAt, calls Translate and reads the result from the same
// object.
class FieldListTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
  Window window = kNoWindow;
  InputEvent event;
  FieldList fields;

  void SetUp() override {
    // With the frame, inner (1, 1) is screen cell (11, 6), so a field at (x, y) starts at (10 + x,
    // 5 + y).
    WindowDefinition d;
    d.x1 = 10;
    d.y1 = 5;
    d.x2 = 50;
    d.y2 = 12;
    d.frameOn = true;
    SetFrame(d, kSingleFrame);
    window = OpenWindow(d);
    fields.Init();
    fields.SetEvent(event);
  }
  // Also runs after a test that has already cleared the list, so Clear must accept an empty one.
  void TearDown() override { fields.Clear(); }

  // A release of the left button at (x, y) with a key already in the event.
  void ReleaseAt(int x, int y) {
    event = InputEvent{};
    event.happened = true;
    // Serves as the marker for a miss: it is still there after Translate when no field was hit.
    event.character = 'q';
    event.buttonReleased[kLeftButton] = true;
    event.x = static_cast<uint16_t>(x);
    event.y = static_cast<uint16_t>(y);
  }
};

TEST_F(FieldListTest, PlacingAFieldWritesItsTextAndRemembersItsCells) {
  fields.AddField(2, 3, "F10 : Ende", 0, kScanF10);
  EXPECT_EQ(LiveText(12, 8, 10), "F10 : Ende") << "inner (2, 3) of a framed window at (10, 5)";
  const FieldItem& item = static_cast<const FieldItem&>(*fields.first);
  EXPECT_EQ(item.firstColumn, 12);
  // The last column is inclusive: ten characters from column 12 end at 12 + 10 - 1 = 21.
  EXPECT_EQ(item.lastColumn, 21);
  EXPECT_EQ(item.screenRow, 8);
}

TEST_F(FieldListTest, OnlyAClickOnTheTextHitsIt) {
  fields.AddField(2, 3, "F10 : Ende", 0, kScanF10);
  fields.AddField(20, 3, "ESC : Abbruch", kKeyEsc, 0);
  struct Case {
    const char* what;
    int x, y;
    uint8_t character, scanCode;
  };
  // The fields cover columns 12 to 21 and 30 to 42 of row 8. A hit on the first replaces 'q' with
  // 0, because its key is only a scan code.
  const std::vector<Case> cases = {
      {"first letter", 12, 8, 0, kScanF10},  {"last letter", 21, 8, 0, kScanF10},
      {"the blank after it", 22, 8, 'q', 0}, {"the cell before it", 11, 8, 'q', 0},
      {"the row above", 15, 7, 'q', 0},      {"the second field", 30, 8, kKeyEsc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseAt(c.x, c.y);
    fields.Translate();
    EXPECT_EQ(event.character, c.character);
    EXPECT_EQ(event.scanCode, c.scanCode);
    EXPECT_TRUE(event.buttonReleased[kLeftButton]) << "the rest of the event stays";
    EXPECT_EQ(event.x, c.x);
  }
}

TEST_F(FieldListTest, OfTwoFieldsOnTheSameCellsTheFirstWins) {
  fields.AddField(2, 3, "Eins", '1', 0);
  fields.AddField(2, 3, "Zwei", '2', 0);
  ReleaseAt(13, 8);
  fields.Translate();
  EXPECT_EQ(event.character, '1');
}

TEST_F(FieldListTest, AppendLinksCopiesInOrderAndClearFreesThem) {
  // Static because a local class cannot use its function's automatic variables; reset so that a
  // repeated run starts from zero.
  static int doneCalls;
  doneCalls = 0;
  struct CountingItem : FieldItem {
    void Done() override { ++doneCalls; }
    ListItem* Copy() const override { return new CountingItem(*this); }
  };
  CountingItem item;
  item.keyCharacter = 'a';
  fields.Append(item);
  // Changing the same item between appends gives a, b, c only if Append copies at once.
  item.keyCharacter = 'b';
  fields.Append(item);
  item.keyCharacter = 'c';
  fields.Append(item);
  ASSERT_NE(fields.first, &item) << "the list keeps copies";
  std::vector<uint8_t> keys;
  for (ListItem* i = fields.first; i; i = i->next) keys.push_back(static_cast<FieldItem*>(i)->keyCharacter);
  EXPECT_EQ(keys, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(fields.last->previous->next, fields.last);
  EXPECT_EQ(fields.first->previous, nullptr);
  fields.Clear();
  // One call for each linked copy; the local item is not the list's to finish.
  EXPECT_EQ(doneCalls, 3);
  EXPECT_EQ(fields.first, nullptr);
  EXPECT_EQ(fields.last, nullptr);
}

TEST_F(FieldListTest, AnEmptyTextIsNeverHit) {
  UseWindow(window);
  WindowDefinition left;
  // The text starts at column 0, so an inclusive last column would be 0 + 0 - 1 = -1. Held
  // unsigned, that would wrap to a huge value and make column 40 look covered.
  left.x1 = 0;
  left.x2 = 5;
  left.y1 = left.y2 = 20;
  OpenWindow(left);
  fields.AddField(1, 1, "", 'x', 0);
  ReleaseAt(40, 20);
  fields.Translate();
  EXPECT_EQ(event.character, 'q');
}

}  // namespace
}  // namespace qor
