// The keys and clicks of a picture with hot areas.
#include <gtest/gtest.h>

#include "pictures/HotAreaBuilder.h"
#include "pictures/PictureFixture.h"
#include "settings/Settings.h"
#include "shell/MainLoop.h"

namespace qor::test {
namespace {

// Hands made-up key and mouse events straight to HandlePictureEvent, without a main loop. The
// picture has three hot areas side by side, and each test starts on the first.
class PictureEventsTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    GifShape s;
    AddFile("KARTE.GIF", MakeGif(s, {}));
    AddFile("KARTE.QDA",
            HotAreaFile({PixelArea(10, 10, 50, 50), PixelArea(100, 10, 150, 50), PixelArea(200, 10, 250, 50)}));
    // A fatal failure here keeps the test body from running without a picture. The areas are
    // loaded before the picture is shown.
    ASSERT_TRUE(PreparePicture("KARTE.GIF"));
    LoadHotAreas();
    ShowPicture();
    ResumePicture();
  }
  void Key(uint8_t character, uint8_t scan = 0) {
    event = InputEvent{};
    event.character = character;
    event.scanCode = scan;
    event.happened = true;
    HandlePictureEvent(event);
  }
  void Release(int button, uint16_t x, uint16_t y) {
    // Starts from an empty event so nothing remains from the one before. It is a member so that
    // tests can look at it after handling.
    event = InputEvent{};
    event.buttonReleased[button] = true;
    event.x = x;
    event.y = y;
    event.happened = true;
    HandlePictureEvent(event);
  }
  InputEvent event;
};

TEST_F(PictureEventsTest, KeysMoveTheSelection) {
  const struct {
    uint8_t character, scan;
    bool cursorKeys;
    uint16_t index;
  } steps[] = {
      {kKeyTab, 0, false, 2},   {0, kScanRight, false, 3}, {0, kScanRight, false, 1}, {0, kScanShiftTab, false, 3},
      {0, kScanLeft, false, 2}, {0, kScanDown, false, 2},  {0, kScanUp, false, 2},    {0, kScanDown, true, 3},
      {0, kScanUp, true, 2},    {0, kScanF1, true, 2},     {'x', 0, true, 2},
  };
  // The index carries over between steps, starting at 1: Tab gives 2, Right gives 3, and Right
  // again wraps to 1. Up and Down move it only with the setting on.
  for (const auto& s : steps) {
    SetCursorKeysSelectLinks(s.cursorKeys);
    Key(s.character, s.scan);
    EXPECT_EQ(CurrentHotAreaIndex(), s.index) << int(s.character) << "/" << int(s.scan);
  }
  EXPECT_FALSE(TheMainState().exitRequested);
}

TEST_F(PictureEventsTest, ExitKeysAndEscOnTheMainLevelAskToEnd) {
  for (uint8_t c : {uint8_t{'e'}, uint8_t{'E'}, uint8_t{0}, kKeyEsc}) {
    CancelExitRequest();
    // Character 0 marks a key known by its scan code, here F10.
    Key(c, c == 0 ? kScanF10 : 0);
    EXPECT_TRUE(TheMainState().exitRequested) << int(c);
  }
  CancelExitRequest();
  Release(BackButton(), 5, 5);  // the back button is ESC
  EXPECT_TRUE(TheMainState().exitRequested);
}

TEST_F(PictureEventsTest, AClickSelectsAndNothingElse) {
  Release(ActionButton(), 120, 30);
  EXPECT_EQ(CurrentHotAreaIndex(), 2);
  EXPECT_EQ(event.character, 0);
  Release(ActionButton(), 400, 300);  // outside every area
  EXPECT_EQ(CurrentHotAreaIndex(), 2);
  EXPECT_EQ(event.character, 0);
}

TEST_F(PictureEventsTest, TheInfoBoxIsShownInTextModeAndThePictureComesBack) {
  bool textMode = false;
  machine.console.Check([&] { textMode = TheModeGeometry().currentMode == 3; });
  machine.console.Key(kKeyEsc);
  machine.console.Idle(3);
  // Area 3 is not the starting one, so finding it afterwards shows that the selection survived the
  // change of modes.
  SelectHotAreaByIndex(3);
  Key('i');
  EXPECT_TRUE(textMode);
  EXPECT_EQ(TheModeGeometry().currentMode, 18);
  EXPECT_TRUE(GraphicsOnScreen());
  EXPECT_EQ(CurrentHotAreaIndex(), 3);
}

}  // namespace
}  // namespace qor::test
