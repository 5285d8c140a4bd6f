// What reaches the console's presenter: the picture without the crosshair,
// the crosshair apart, frames only when something changed, and the picture
// removed on the way back to text.
#include <gtest/gtest.h>

#include <vector>

#include "HotAreaBuilder.h"
#include "PictureFixture.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureHeader.h"
#include "platform/GraphicsPresenter.h"
#include "platform/machine/GraphicsPresentation.h"
#include "platform/machine/VgaMemory.h"

namespace qor::test {
namespace {

class PresentationTest : public PictureTest {
 protected:
  void ShowNoise(uint16_t width, uint16_t height, int bits) {
    GifShape s;
    s.width = width;
    s.height = height;
    s.globalBits = bits;
    s.minCodeSize = bits < 2 ? 2 : bits;
    AddFile("BILD.GIF", MakeGif(s, Pattern(width, height, 1 << bits)));
    ASSERT_TRUE(PreparePicture("BILD.GIF"));
    LoadHotAreas();
    ShowPicture();
    ResumePicture();
  }
  MemoryGraphics& graphics() { return machine.console.graphics; }
  void Later(int ms = 50) { machine.console.Delay(ms); }
};

TEST_F(PresentationTest, ThePictureGoesWithoutTheCrosshair) {
  for (uint16_t mode : std::initializer_list<uint16_t>{18, 19}) {
    SCOPED_TRACE(mode);
    if (mode == 19)
      ShowNoise(320, 200, 8);
    else
      ShowNoise(640, 480, 4);
    SetCrosshairPosition(50, 60);
    MoveGraphicsCursor();
    Later();
    ASSERT_TRUE(PresentGraphics(machine.console));
    const GraphicsFrame& f = graphics().last;
    ASSERT_TRUE(f.crosshairDrawn);
    EXPECT_EQ(f.crosshairX, 50);
    // Under the cross the picture holds what the file says; the shown frame the cross.
    const auto& h = ThePictureHeader();
    const auto pixels = Pattern(h.width, h.height, mode == 19 ? 256 : 16);
    int wrong = 0;
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; ++dx) {
        const int x = 50 + dx, y = 60 + dy;
        uint8_t value = pixels[static_cast<size_t>(y) * h.width + x];
        const uint8_t* dac = TheVgaState().dac[mode == 19 ? value : TheVgaState().paletteRegisters[value & 15]];
        const size_t at = (static_cast<size_t>(y) * f.width + x) * 3;
        wrong += f.picture[at] != static_cast<uint8_t>(dac[0] << 2 | dac[0] >> 4);
      }
    EXPECT_EQ(wrong, 0);
    const size_t centre = (60u * f.width + 50u) * 3;
    // The centre dot has colour index 15, whatever colour the picture gives it.
    const uint8_t* white = TheVgaState().dac[mode == 19 ? 15 : TheVgaState().paletteRegisters[15]];
    EXPECT_EQ(f.shown[centre], static_cast<uint8_t>(white[0] << 2 | white[0] >> 4));
    DiscardPicture();
    LeaveGraphics();
  }
}

TEST_F(PresentationTest, OnlyChangesAreFramedAndMovesKeepThePicture) {
  ShowNoise(640, 350, 4);
  Later();
  ASSERT_TRUE(PresentGraphics(machine.console));
  EXPECT_EQ(graphics().picturesSent, 1);
  const int presents = graphics().presents;
  Later();
  PresentGraphics(machine.console);
  EXPECT_EQ(graphics().presents, presents);  // nothing changed
  auto moveTo = [](uint16_t x, uint16_t y) {
    SetCrosshairPosition(x, y);
    MoveGraphicsCursor();
  };
  moveTo(300, 100);
  Later();
  PresentGraphics(machine.console);
  EXPECT_EQ(graphics().presents, presents + 1);
  EXPECT_EQ(graphics().picturesSent, 1);  // the move sent no picture
  EXPECT_EQ(GraphicsFrameDueMs(machine.console), -1) << "nothing waits to be shown";
  moveTo(310, 100);
  PresentGraphics(machine.console);  // within the frame time: coalesced with the next
  moveTo(320, 100);
  EXPECT_EQ(graphics().presents, presents + 1);
  // The held-back change says when it is due, so that an idle wait ends then.
  const int due = GraphicsFrameDueMs(machine.console);
  EXPECT_GE(due, 0);
  EXPECT_LE(due, 16);
  Later();
  PresentGraphics(machine.console);
  EXPECT_EQ(graphics().presents, presents + 2);
  EXPECT_EQ(graphics().last.crosshairX, 320);
}

TEST_F(PresentationTest, LeavingGraphicsRemovesThePicture) {
  ShowNoise(640, 200, 4);
  Later();
  EXPECT_TRUE(PresentGraphics(machine.console));
  LeaveGraphics();
  EXPECT_FALSE(PresentGraphics(machine.console));
  EXPECT_EQ(graphics().removals, 1);
  EXPECT_FALSE(graphics().showing);
  EXPECT_FALSE(PresentGraphics(machine.console));
  EXPECT_EQ(graphics().removals, 1);
  ResumePicture();
  Later();
  EXPECT_TRUE(PresentGraphics(machine.console));
  EXPECT_EQ(graphics().picturesSent, 2);
}

}  // namespace
}  // namespace qor::test
