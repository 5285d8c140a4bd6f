// F1 while a picture is shown: the help pages appear in text mode and the
// picture comes back afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "pictures/PictureFixture.h"
#include "platform/TextScreen.h"
#include "platform/machine/VgaMemory.h"
#include "screen/HelpScreens.h"

namespace qor::test {
namespace {

class HelpScreensPictureTest : public PictureTest {};

TEST_F(HelpScreensPictureTest, ThePictureMakesWayForTheHelpAndComesBack) {
  GifShape s;
  s.width = 640;
  s.height = 480;
  s.globalBits = 4;
  s.minCodeSize = 4;
  AddFile("BILD.GIF", MakeGif(s, std::vector<uint8_t>(640 * 480, 3)));
  ASSERT_TRUE(PreparePicture("BILD.GIF"));
  LoadHotAreas();
  ShowPicture();
  ResumePicture();
  const uint16_t pictureMode = TheModeGeometry().currentMode;
  ASSERT_NE(pictureMode, 3);
  InstallHelpScreens();
  InstallPictureInterlude();  // as start-up does

  bool textModeHelp = false;
  machine.console.Extended(0x3B);
  machine.console.Check(
      [&] { textModeHelp = TheModeGeometry().currentMode == 3 && !GraphicsOnScreen() && CharAt(36, 1) == 'H'; });
  machine.console.Keys("  ");
  InputEvent e;
  ReadEvent(e);
  EXPECT_TRUE(textModeHelp);
  EXPECT_EQ(e.scanCode, 0x3B);
  EXPECT_EQ(TheModeGeometry().currentMode, pictureMode);
  EXPECT_TRUE(GraphicsOnScreen());
  EXPECT_EQ(PixelValue(320, 240), 3);
}

}  // namespace
}  // namespace qor::test
