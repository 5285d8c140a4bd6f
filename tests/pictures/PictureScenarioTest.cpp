// Pictures in the running program: a link leads into a picture, the
// crosshair follows the mouse in picture pixels, a key leads back.
#include <gtest/gtest.h>

#include <string>

#include "HotAreaBuilder.h"
#include "PictureFixture.h"
#include "document/Loader.h"
#include "pictures/GraphicsCursor.h"
#include "support/IndexBuilder.h"

namespace qor::test {
namespace {

// A text of one line "Bild" whose first four cells link to the picture.
std::pair<std::string, std::string> TextWithPictureLink(const std::string& picture) {
  return {"Bild\r\n", IndexBuilder().Group(0).Link(0x0001, "", picture, 0, 4).End().bytes};
}

class PictureScenarioTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    const auto [text, index] = TextWithPictureLink("BILD.GIF");
    machine.files.AddFile("/A.ZXT", text);
    machine.files.AddFile("/A.QDA", index);
    GifShape s;
    AddFile("BILD.GIF", MakeGif(s, Pattern(640, 480, 16)));
  }
};

TEST_F(PictureScenarioTest, IntoAPictureWithoutHotAreasAndOutByAnyKey) {
  auto& c = machine.console;
  c.Idle(2);
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([] {
    EXPECT_TRUE(ThePictureState().pictureActive);
    EXPECT_EQ(TheModeGeometry().currentMode, 18);
  });
  c.MouseMove(40, 12);
  c.Idle(1);
  c.Check([] {
    // The middle of cell (40, 12) in 640 x 480 pixels.
    EXPECT_EQ(TheCrosshairState().lastCrosshairX, 324);
    EXPECT_EQ(TheCrosshairState().lastCrosshairY, 240);
    EXPECT_TRUE(TheCrosshairState().crosshairSaved);
  });
  c.Extended(kScanF1);  // the help screens come and go in text mode, the picture stays
  c.Check([] { EXPECT_EQ(TheModeGeometry().currentMode, 3); });
  c.Key(kKeyEsc);
  c.Key(kKeyEsc);
  c.Idle(2);
  c.Check([] {
    EXPECT_TRUE(ThePictureState().pictureActive);
    EXPECT_EQ(TheModeGeometry().currentMode, 18);
  });
  c.Key('x');
  c.Idle(2);
  c.Check([&] {
    EXPECT_FALSE(ThePictureState().pictureActive);
    EXPECT_EQ(TheModeGeometry().currentMode, 3);
    EXPECT_TRUE(machine.ScreenContains("Bild")) << machine.ScreenDump();
  });
  EXPECT_FALSE(machine.Run({"A.ZXT"}));
  EXPECT_TRUE(c.ScriptDone());
}

TEST_F(PictureScenarioTest, ClicksOnHotAreasSelectThenFollow) {
  AddFile("BILD.QDA", HotAreaFile({PixelArea(0, 0, 100, 100, "A.ZXT"), PixelArea(320, 240, 639, 479, "A.ZXT")}));
  auto& c = machine.console;
  c.Idle(2);
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([] { EXPECT_EQ(CurrentHotAreaIndex(), 1); });
  c.Click(60, 20);  // pixels from 480 up: the second area
  c.Idle(1);
  c.Check([] {
    EXPECT_TRUE(ThePictureState().pictureActive);
    EXPECT_EQ(CurrentHotAreaIndex(), 2);
  });
  c.Click(60, 20);  // again: followed to the text
  c.Idle(2);
  c.Check([] {
    EXPECT_FALSE(ThePictureState().pictureActive);
    EXPECT_EQ(TheModeGeometry().currentMode, 3);
  });
  EXPECT_FALSE(machine.Run({"A.ZXT"}));
  EXPECT_TRUE(c.ScriptDone());
}

}  // namespace
}  // namespace qor::test
