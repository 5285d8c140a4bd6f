// The edit field: typing, the replace state, cursor keys and deletion, the
// numeric mode, clicks into the field, and what the screen shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/EditField.h"
#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// The field sits at inner (3, 2) of a framed window at (10, 5): screen column 13, row 7.
constexpr int kFieldColumn = 13, kFieldRow = 7;

// An ordinary key carries its character, an extended key has character 0 and is told by its scan
// code. Ch and Ext each fill one member and leave the other zero.
struct Key {
  uint8_t character = 0;
  uint8_t scanCode = 0;
};
Key Ch(uint8_t c) { return {c, 0}; }
Key Ext(uint8_t s) { return {0, s}; }
const Key kHome = Ext(kScanHome), kEnd = Ext(kScanEnd), kLeft = Ext(kScanLeft), kRight = Ext(kScanRight),
          kDel = Ext(kScanDel), kBackspace = Ch(kKeyBackspace);

class EditFieldTest : public ::testing::Test {
 protected:
  // Supplies the screen and the window service. Run is not called in these tests: they call the
  // edit field functions directly and look at the result at once.
  test::ProgramHarness machine;
  EditField field;
  // EditFieldStart ties the field to this event, the cursor and the buffer, and later calls take
  // just the field. They are members so that they live as long as the field, and a test can change
  // them directly between calls.
  InputEvent event;
  uint16_t cursor = 0;
  // One byte more than the largest capacity, so that the guard byte at buffer[capacity] exists
  // even for a field of full size.
  char buffer[kMaxEditCapacity + 1] = {};
  int capacity = 0;

  void SetUp() override {
    WindowDefinition d;
    d.x1 = 10;
    d.y1 = 5;
    d.x2 = 60;
    d.y2 = 10;
    // Foreground 0 on background 7 gives the attribute 0x70, which the drawing test expects in the
    // cells beyond the field.
    d.foreground = 0;
    d.background = 7;
    d.frameOn = true;
    SetFrame(d, kSingleFrame);
    OpenWindow(d);
  }

  // The initial text is copied without terminator when it fills the capacity.
  void Start(const std::string& initial, int size, bool numeric = false, bool dotAllowed = false) {
    capacity = size;
    // For "abc" with capacity 3 the buffer becomes a, b, c, Z. There is no zero byte then, and
    // code searching for one would run on into the Z bytes.
    std::memset(buffer, 'Z', sizeof buffer);  // bytes past the capacity must stay untouched
    std::memset(buffer, 0, static_cast<size_t>(size));
    std::memcpy(buffer, initial.data(), initial.size());
    cursor = 0;
    EditFieldPrepare(field);
    // dotAllowed matters for numeric fields alone; a text field ignores it.
    const FieldInput input = !numeric ? FieldInput::kText : dotAllowed ? FieldInput::kDecimal : FieldInput::kDigits;
    EditFieldStart(field, 3, 2, event, buffer, size, cursor, input);
  }
  void Press(Key k) {
    // A fresh event drops what an earlier click left behind, such as a released button, so the
    // field sees nothing but this key.
    event = InputEvent{};
    event.happened = true;
    event.character = k.character;
    event.scanCode = k.scanCode;
    EditFieldHandleKey(field);
  }
  // A text that fills the capacity has no terminator, so the length search is bounded.
  std::string Text() const { return std::string(buffer, strnlen(buffer, static_cast<size_t>(capacity))); }
  static std::string Shown(int length) {
    std::string s;
    for (int c = kFieldColumn; c < kFieldColumn + length; ++c) s += static_cast<char>(CharAt(c, kFieldRow));
    return s;
  }
  void Release(int column, int row, uint8_t button = kLeftButton) {
    event = InputEvent{};
    event.happened = true;
    event.buttonReleased[button] = true;
    event.x = static_cast<uint16_t>(column);
    event.y = static_cast<uint16_t>(row);
  }
};

TEST_F(EditFieldTest, Editing) {
  struct Case {
    const char* what;
    std::string initial;
    int capacity;
    bool numeric, dotAllowed;
    std::vector<Key> keys;
    std::string text;
    int cursor;
  };
  // A case starts with the cursor at 0 in the replace state, which Home and End leave too. Whether
  // a '.' is allowed depends on the present text: from "1.2", Left and Backspace give "12" with
  // the cursor at 1, and the new '.' restores "1.2". With "123." in four cells, a 9 at the start
  // pushes the '.' out and gives "9123"; another '.' at the end then fails because the field is
  // full, but after Backspace there is room and it gives ".123".
  const std::vector<Case> cases = {
      {"a full field loses its last character", "abcde", 5, false, false, {kHome, Ch('x')}, "xabcd", 1},
      {"in the replace state a character replaces all", "abcde", 5, false, false, {Ch('x')}, "x", 1},
      {"typing into an empty field", "", 8, false, false, {Ch('a'), Ch('b')}, "ab", 2},
      {"End then typing appends", "abc", 8, false, false, {kEnd, Ch('d')}, "abcd", 4},
      {"Backspace at the start changes nothing", "abc", 8, false, false, {kHome, kBackspace}, "abc", 0},
      {"Left at the start changes nothing", "abc", 8, false, false, {kHome, kLeft}, "abc", 0},
      {"Del at the end changes nothing", "abc", 8, false, false, {kEnd, kDel}, "abc", 3},
      {"Right at the end changes nothing", "abc", 8, false, false, {kEnd, kRight}, "abc", 3},
      {"Backspace in the middle", "abc", 8, false, false, {kEnd, kLeft, kBackspace}, "ac", 1},
      {"Del in the middle", "abc", 8, false, false, {kHome, kRight, kDel}, "ac", 1},
      {"insert at the capacity does nothing", "abc", 3, false, false, {kEnd, Ch('d')}, "abc", 3},
      {"a text without terminator", "abc", 3, false, false, {kEnd, kBackspace}, "ab", 2},
      {"Enter, Tab and ESC never enter",
       "abc",
       8,
       false,
       false,
       {kEnd, Ch(kKeyEnter), Ch(kKeyTab), Ch(kKeyEsc)},
       "abc",
       3},
      {"other control codes are ignored", "abc", 8, false, false, {kEnd, Ch(1), Ch(0x1F)}, "abc", 3},
      {"the section sign 0x15 is entered", "abc", 8, false, false, {kEnd, Ch(0x15)}, "abc\x15", 4},
      {"code page 437 letters are entered", "abc", 8, false, false, {kEnd, Ch(0x81), Ch(0xFF)}, "abc\x81\xFF", 5},
      {"other extended keys keep the replace state", "abc", 8, false, false, {Ext(kScanPgDn), Ch('x')}, "x", 1},
      {"ESC keeps the replace state", "abc", 8, false, false, {Ch(kKeyEsc), Ch('x')}, "x", 1},
      {"Backspace at the start ends the replace state", "abc", 8, false, false, {kBackspace, Ch('x')}, "xabc", 1},
      {"Left at the start ends the replace state", "abc", 8, false, false, {kLeft, Ch('x')}, "xabc", 1},
      {"Del ends the replace state", "abc", 8, false, false, {kDel, Ch('x')}, "xbc", 1},
      {"numeric: digits only", "", 8, true, false, {Ch('1'), Ch('a'), Ch(' '), Ch('2')}, "12", 2},
      {"numeric: no '.' unless allowed", "", 8, true, false, {Ch('1'), Ch('.')}, "1", 1},
      {"numeric: a second '.' is refused", "", 8, true, true, {Ch('1'), Ch('.'), Ch('2'), Ch('.')}, "1.2", 3},
      {"numeric: after deleting the '.' a new one is accepted",
       "",
       8,
       true,
       true,
       {Ch('1'), Ch('.'), Ch('2'), kLeft, kBackspace, Ch('.')},
       "1.2",
       2},
      {"numeric: a text with '.' refuses another", "3.5", 8, true, true, {kEnd, Ch('.')}, "3.5", 3},
      {"numeric: the replace state clears the old '.'", "3.5", 8, true, true, {Ch('7'), Ch('.')}, "7.", 2},
      {"numeric: '.' in the replace state replaces all", "3.5", 8, true, true, {Ch('.')}, ".", 1},
      {"numeric: a '.' falling out of a full field", "123.", 4, true, true, {kHome, Ch('9'), kEnd, Ch('.')}, "9123", 4},
      {"numeric: ... may be typed again", "123.", 4, true, true, {kHome, Ch('9'), kBackspace, Ch('.')}, ".123", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.initial, c.capacity, c.numeric, c.dotAllowed);
    for (const Key& k : c.keys) Press(k);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(cursor, c.cursor);
    EXPECT_EQ(buffer[c.capacity], 'Z') << "nothing written past the buffer";
    // Pads the expected text with blanks to the full width, so characters left over from a longer
    // text would be noticed: "ab" in a field of 3 must show as "ab" and one blank.
    std::string shown = c.text + std::string(static_cast<size_t>(c.capacity) - c.text.size(), ' ');
    EXPECT_EQ(Shown(c.capacity), shown) << "the whole width is drawn";
    // With the cursor at the capacity it stands one cell past the field: three characters in a
    // field of 3 give column 13 + 3 = 16.
    EXPECT_EQ(ActiveTextScreen().cursorX, kFieldColumn + c.cursor);
    EXPECT_EQ(ActiveTextScreen().cursorY, kFieldRow);
  }
}

TEST_F(EditFieldTest, StartDrawsTheTextInTheWindowColoursAndStopsAtTheCapacity) {
  // The colours are set before Start because the field is drawn in those current at that moment.
  // Foreground 15 on background 1 gives 1 * 16 + 15 = 0x1F.
  SetForeground(15);
  SetBackground(1);
  Start("Suche", 8);
  EXPECT_EQ(Shown(9), std::string("Suche   ") + ' ');
  EXPECT_EQ(AttributeAt(kFieldColumn, kFieldRow), 0x1F);
  EXPECT_EQ(AttributeAt(kFieldColumn + 7, kFieldRow), 0x1F) << "the blanks too";
  EXPECT_EQ(AttributeAt(kFieldColumn + 8, kFieldRow), 0x70) << "not beyond the field";
  EXPECT_EQ(field.screenColumn, kFieldColumn);
  EXPECT_EQ(field.screenRow, kFieldRow);
  EXPECT_TRUE(field.replaceState);
}

TEST_F(EditFieldTest, AClickMovesTheCursorAndClearsTheEvent) {
  Start("abcd", 21);
  // Offset 9 lies within the 21 cells of the field but past the four characters, so the cursor is
  // limited to the text length.
  Release(kFieldColumn + 9, kFieldRow);
  EXPECT_TRUE(EditFieldTakeClick(field));
  EXPECT_EQ(cursor, 4) << "the 10th column of a 4-character text";
  EXPECT_FALSE(event.happened);
  EXPECT_FALSE(event.buttonReleased[kLeftButton]) << "the click presses nothing else";

  Release(kFieldColumn + 1, kFieldRow);
  EXPECT_TRUE(EditFieldTakeClick(field));
  EXPECT_EQ(cursor, 1);
  Press(Ch('x'));
  EXPECT_EQ(Text(), "axbcd") << "the click ended the replace state";
}

TEST_F(EditFieldTest, ClicksOutsideTheFieldAreLeftAlone) {
  struct Case {
    const char* what;
    int column, row;
    uint8_t button;
  };
  // A field of 21 cells from column 13 ends at column 33, so offset 21 is the first cell outside
  // it.
  const std::vector<Case> cases = {
      {"just past its width", kFieldColumn + 21, kFieldRow, kLeftButton},
      {"just before it", kFieldColumn - 1, kFieldRow, kLeftButton},
      {"another row", kFieldColumn + 2, kFieldRow + 1, kLeftButton},
      {"the back button", kFieldColumn + 2, kFieldRow, kRightButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("abcd", 21);
    Release(c.column, c.row, c.button);
    EXPECT_FALSE(EditFieldTakeClick(field));
    // A click that is not taken must stay in the event, so that the caller can still offer it to
    // something else.
    EXPECT_TRUE(event.happened);
    EXPECT_EQ(cursor, 0);
    EXPECT_TRUE(field.replaceState);
  }
}

TEST_F(EditFieldTest, PlacingTheCursorEndsTheReplaceStateUnlessItIsAtTheStart) {
  Start("abc", 8);
  // The cursor is still 0, so placing it keeps the replace state and the 'x' wipes "abc".
  EditFieldPlaceCursor(field);
  Press(Ch('x'));
  EXPECT_EQ(Text(), "x");

  Start("abc", 8);
  // The field shares this variable, so assigning it moves the insertion point; the call afterwards
  // brings the screen cursor to it and ends the replace state. The 'x' then lands between b and c.
  cursor = 2;
  EditFieldPlaceCursor(field);
  EXPECT_EQ(ActiveTextScreen().cursorX, kFieldColumn + 2);
  Press(Ch('x'));
  EXPECT_EQ(Text(), "abxc");

  cursor = 0;
  // Typing ended the replace state, and cursor 0 alone would make 'y' an insertion. Arming it
  // again lets the 'y' replace "abxc".
  EditFieldArmReplace(field);
  Press(Ch('y'));
  EXPECT_EQ(Text(), "y");
}

}  // namespace
}  // namespace qor
