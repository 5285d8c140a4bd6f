// Keyboard and mouse as InputEvents: keys, the F1 hook, held and released
// buttons, the button roles.
#include <gtest/gtest.h>

#include "platform/machine/DosInput.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// A global counter, because the hook is a plain function without an object to count in. The tests
// share it, so SetUp sets it back to zero.
int helpCalls = 0;
void CountHelp() { ++helpCalls; }

class InputTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
  void SetUp() override {
    helpCalls = 0;
    InitInput(CountHelp);
  }
  // Makes one poll into a fresh event, so nothing from an earlier poll can show up in the result.
  InputEvent Next() {
    InputEvent e;
    ReadEvent(e);
    return e;
  }
};

TEST_F(InputTest, KeysBecomeEvents) {
  machine.console.Key('a');
  machine.console.Extended(kScanPgDn);
  // An empty poll between two keys, which the third Next must return as an event that did not
  // happen.
  machine.console.Idle();
  machine.console.Extended(kScanF1);
  InputEvent e = Next();
  EXPECT_TRUE(e.happened);
  EXPECT_EQ(e.character, 'a');
  e = Next();
  EXPECT_EQ(e.character, 0);
  EXPECT_EQ(e.scanCode, kScanPgDn);
  e = Next();
  EXPECT_FALSE(e.happened) << "ReadEvent must not wait";
  e = Next();
  EXPECT_EQ(helpCalls, 1) << "F1 runs the help hook the moment it is read";
  EXPECT_EQ(e.scanCode, kScanF1) << "and the caller still receives F1";
}

TEST_F(InputTest, TheHookCanBeSwitchedOff) {
  SetHelpHookEnabled(false);
  machine.console.Extended(kScanF1);
  // Switching the hook off drops only the call of the help; the key itself is still delivered.
  EXPECT_EQ(Next().scanCode, kScanF1);
  EXPECT_EQ(helpCalls, 0);
}

TEST_F(InputTest, HeldAndReleasedButtons) {
  // Four polls: the press, an idle one with the button still down, the release at (12, 6), and an
  // idle one after it. Each Next below takes one of them.
  machine.console.MousePress(10, 5);
  machine.console.Idle();
  machine.console.MouseRelease(12, 6);
  machine.console.Idle();
  InputEvent e = Next();
  EXPECT_TRUE(e.buttonDown[0]);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 5);
  e = Next();
  EXPECT_TRUE(e.buttonDown[0]) << "a held button is reported at every poll";
  e = Next();
  EXPECT_FALSE(e.buttonDown[0]);
  EXPECT_TRUE(e.buttonReleased[0]);
  EXPECT_EQ(e.x, 12);
  EXPECT_EQ(e.y, 6);
  e = Next();
  EXPECT_FALSE(e.buttonReleased[0]) << "a release is reported once";
}

TEST_F(InputTest, ButtonRolesFollowLeftHandedness) {
  EXPECT_EQ(ActionButton(), 0);
  EXPECT_EQ(BackButton(), 1);
  SetLeftHandedMouse(true);
  EXPECT_EQ(ActionButton(), 1);
  EXPECT_EQ(BackButton(), 0);
}

TEST_F(InputTest, WaitForKeyOrClickIgnoresF1AndTheBackButton) {
  // F1 runs the hook but does not end the wait, nor does the back button's click; the action
  // button's click does. The 'x' is queued behind it to show that the wait reads no further.
  machine.console.Extended(kScanF1);
  machine.console.Click(3, 3, 1);  // back button
  machine.console.Click(4, 4, 0);  // action button
  machine.console.Key('x');
  WaitForKeyOrClick();
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(Next().character, 'x') << "the click ended the wait, the key is still there";
}

TEST_F(InputTest, AltKeyLetters) {
  // Covers letters and the digits at both ends of their range, 0x78 and 0x81. 0x1A comes right
  // after 'P' and 0x3B is F1; neither belongs to a letter, so both give 0.
  const std::pair<uint8_t, char> cases[] = {{0x10, 'Q'}, {0x19, 'P'}, {0x1E, 'A'}, {0x20, 'D'},
                                            {0x1F, 'S'}, {0x26, 'L'}, {0x2C, 'Z'}, {0x32, 'M'},
                                            {0x78, '1'}, {0x81, '0'}, {0x1A, 0},   {0x3B, 0}};
  // The cast prints the scan code as a number; a uint8_t would be written as a character.
  for (auto [scan, letter] : cases) EXPECT_EQ(AltKeyLetter(scan), letter) << int(scan);
}

TEST_F(InputTest, MouseCursorCallsDoNotNest) {
  ShowMouse();
  EXPECT_TRUE(MouseDriverCursorVisible());
  HideMouse();
  HideMouse();
  EXPECT_FALSE(MouseDriverCursorVisible());
  ShowMouse();
  EXPECT_TRUE(MouseDriverCursorVisible()) << "one ShowMouse undoes any number of HideMouse";
}

}  // namespace
}  // namespace qor
