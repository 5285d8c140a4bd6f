// The picture as a level: preparing and refusing, the hot-area file, the
// keep-in-memory rule, text interludes, selection and the drawn frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HotAreaBuilder.h"
#include "PictureFixture.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "platform/TextScreen.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/VgaMemory.h"
#include "platform/machine/WindowService.h"

namespace qor::test {
namespace {

// Takes the picture viewer through its life on a test machine: GIF and hot-area files are built,
// prepared, shown, left, resumed and discarded, and the results are read back from shared state
// and from single pixels. Order matters: PreparePicture comes first, then LoadHotAreas,
// ShowPicture and ResumePicture, which Open runs together. Keys and screen checks are queued
// before the call that waits for them. AddPicture fills its pictures with colour 3, so another
// value shows that a frame or caption was drawn there.
class PictureViewerTest : public PictureTest {
 protected:
  void AddPicture(const std::string& base, uint16_t width = 640, uint16_t height = 480, int bits = 4) {
    GifShape s;
    s.width = width;
    s.height = height;
    s.globalBits = bits;
    s.minCodeSize = bits < 2 ? 2 : bits;
    AddFile(base + ".GIF", MakeGif(s, std::vector<uint8_t>(static_cast<size_t>(width) * height, 3)));
  }
  // A failed ASSERT_TRUE leaves only this helper, not the calling test, so the test's later checks
  // then run without an open picture.
  void Open(const std::string& name) {
    ASSERT_TRUE(PreparePicture(name.c_str()));
    LoadHotAreas();
    ShowPicture();
    ResumePicture();
  }
  // Walks the closed ring from area 1 until it is back there, so the result is in index order. As
  // a side effect area 1 is selected afterwards.
  static std::vector<const HotArea*> Ring() {
    std::vector<const HotArea*> areas;
    if (!ThePictureState().currentHotArea) return areas;
    SelectHotAreaByIndex(1);
    const HotArea* head = ThePictureState().currentHotArea;
    const HotArea* a = head;
    do {
      areas.push_back(a);
      a = a->next;
    } while (a != head);
    return areas;
  }
};

TEST_F(PictureViewerTest, NoAdapterRefusesWithItsMessage) {
  UseAdapter(AdapterType::kNone);
  AddPicture("BILD");
  bool shown = false;
  machine.console.Check([&] { shown = machine.ScreenContains("Keine EGA/VGA Karte installiert."); });
  machine.console.Key(13);
  EXPECT_FALSE(PreparePicture("BILD.GIF"));
  EXPECT_TRUE(shown);
  EXPECT_EQ(TheModeGeometry().currentMode, 3);
}

TEST_F(PictureViewerTest, ARefusedPictureLeavesTheShownOneAsItWas) {
  AddPicture("ERSTES", 320, 200, 8);
  Open("ERSTES.GIF");
  const PictureHeader shown = ThePictureHeader();
  AddPicture("ZWEITES");
  AddFile("ZWEITES.QDA", HotAreaFile({PixelArea(1, 1, 50, 50)}, 14, 12, 10, 0x02));
  AddFile("KAPUTT.GIF", Bytes{'G', 'I', 'F'});
  AddPicture("GROSS", 800, 600);
  // Each name fails for a different reason: ZWEITES is a picture like those other tests open, so
  // its hot-area file must be the cause; KAPUTT ends after three bytes; GROSS measures 800 x 600;
  // FEHLT was never added.
  for (const char* name : {"ZWEITES.GIF", "KAPUTT.GIF", "GROSS.GIF", "FEHLT.GIF"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PreparePicture(name));
    EXPECT_EQ(std::memcmp(&ThePictureHeader(), &shown, sizeof shown), 0);
    EXPECT_STREQ(ThePictureState().pictureFileName, "ERSTES.GIF");
    EXPECT_EQ(ThePictureFlags().pictureMode, 19);
    EXPECT_TRUE(ThePictureFlags().linear256);
  }
  LeaveGraphics();
  ResumePicture();
  EXPECT_EQ(TheModeGeometry().currentMode, 19);
}

TEST_F(PictureViewerTest, PrepareNamesTheFilesAndSetsTheGeometry) {
  AddPicture("BILDER");
  ASSERT_TRUE(PreparePicture("BILDER.GIF"));
  EXPECT_STREQ(ThePictureState().pictureFileName, "BILDER.GIF");
  EXPECT_STREQ(ThePictureState().hotAreaFileName, "BILDER.QDA");
  EXPECT_EQ(TheModeGeometry().currentMode, 3);  // the display is unchanged
  // 480 lines divided by cells of 16 give 30 text rows.
  EXPECT_EQ(TheModeGeometry().textRows, 30);
  LoadHotAreas();
  EXPECT_FALSE(ThePictureState().hotAreasLoaded);
  EXPECT_EQ(ThePictureState().currentHotArea, nullptr);
}

TEST_F(PictureViewerTest, HotAreaRecordsAndTheirRectangles) {
  AddPicture("KARTE");
  AreaShape longLabel = PixelArea(10, 20, 30, 40, "unten/ziel.zxt");
  longLabel.label = std::string(40, 'L');
  longLabel.caption = std::string(60, 'C');
  AddFile("KARTE.QDA", HotAreaFile({CellArea(10, 5, "Anfang"), CellArea(1, 1, "Haus"), CellArea(7, 7, ""), longLabel,
                                    CellArea(75, 30, "Rechts"), CellArea(75, 1, "Rechts")}));
  ASSERT_TRUE(PreparePicture("KARTE.GIF"));
  LoadHotAreas();
  ASSERT_TRUE(ThePictureState().hotAreasLoaded);
  const auto areas = Ring();
  ASSERT_EQ(areas.size(), 6u);
  // A cell is 8 x 16 pixels, and the frame reaches 4 pixels left and above, 3 right and below.
  // "Anfang" at column 10, row 5: left 9 * 8 - 4 = 68, top 4 * 16 - 4 = 60, right 72 + 6 * 8 + 3 =
  // 123, bottom 80 + 3 = 83. In column 1 or row 1, left or top is 0 instead of -4. "Rechts" ends
  // in column 80: its right is 640 in row 1, but 643 in row 30.
  const struct {
    uint16_t left, top, right, bottom;
  } expected[] = {{68, 60, 123, 83}, {0, 0, 35, 19},       {0, 0, 75, 19},
                  {10, 20, 30, 40},  {588, 460, 643, 483},  // off the first row and column: no edge substitution
                  {588, 0, 640, 19}};
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(areas[i]->left, expected[i].left);
    EXPECT_EQ(areas[i]->top, expected[i].top);
    EXPECT_EQ(areas[i]->right, expected[i].right);
    EXPECT_EQ(areas[i]->bottom, expected[i].bottom);
  }
  // The empty caption gets these nine letters and moves from 7, 7 to the first cell; hence its
  // right side of 9 * 8 + 3 = 75.
  EXPECT_STREQ(areas[2]->caption, "unbekannt");
  EXPECT_EQ(areas[2]->column, 1);
  EXPECT_STREQ(areas[3]->target, "UNTEN/ZIEL.ZXT");
  // Full-width fields keep every character and have no terminator.
  EXPECT_EQ(std::string(areas[3]->labelName, 21), std::string(21, 'L'));
  EXPECT_EQ(std::string(areas[3]->caption, 26), std::string(26, 'C'));
  EXPECT_EQ(areas[3]->target[50], 0);
}

TEST_F(PictureViewerTest, AnUnreadableHotAreaFileCountsAsMissing) {
  AddPicture("GESPERRT");
  AddFile("GESPERRT.QDA", HotAreaFile({PixelArea(0, 0, 9, 9)}));
  // The file exists but cannot be read. That must count as having no hot areas, unlike ZWEITES.QDA
  // above, whose contents get the whole picture refused.
  machine.files.SetReadable("/GESPERRT.QDA", false);
  ASSERT_TRUE(PreparePicture("GESPERRT.GIF")) << "not refused as a damaged picture";
  LoadHotAreas();
  EXPECT_FALSE(ThePictureState().hotAreasLoaded) << "shown without areas";
  EXPECT_EQ(ThePictureState().currentHotArea, nullptr);
}

TEST_F(PictureViewerTest, AShortHotAreaFileKeepsWhatItHas) {
  AddPicture("KURZ");
  Bytes file = HotAreaFile({PixelArea(0, 0, 9, 9), PixelArea(20, 20, 29, 29)});
  file.resize(file.size() - 20);
  AddFile("KURZ.QDA", file);
  ASSERT_TRUE(PreparePicture("KURZ.GIF"));
  LoadHotAreas();
  EXPECT_EQ(Ring().size(), 2u);
}

TEST_F(PictureViewerTest, SelectionWrapsAndClicksSelectThenActivate) {
  AddPicture("RING");
  AddFile("RING.QDA",
          HotAreaFile({PixelArea(10, 10, 50, 50), PixelArea(100, 10, 150, 50), PixelArea(200, 10, 250, 50)}));
  Open("RING.GIF");
  EXPECT_EQ(CurrentHotAreaIndex(), 1);
  SelectPreviousHotArea();
  EXPECT_EQ(CurrentHotAreaIndex(), 3);
  SelectNextHotArea();
  EXPECT_EQ(CurrentHotAreaIndex(), 1);
  // HotAreaAt returns true only for a hit on the area already selected. The click at (120, 30)
  // falls into area 2 and moves the selection there, so the next one inside it activates.
  EXPECT_FALSE(HotAreaAt(120, 30));  // another area: selected only
  EXPECT_EQ(CurrentHotAreaIndex(), 2);
  EXPECT_TRUE(HotAreaAt(150, 50));    // the selected one, at its corner
  EXPECT_FALSE(HotAreaAt(400, 300));  // outside all
  EXPECT_EQ(CurrentHotAreaIndex(), 2);
  SelectHotAreaByIndex(0);
  SelectHotAreaByIndex(4);
  EXPECT_EQ(CurrentHotAreaIndex(), 2);
  SelectHotAreaByIndex(3);
  EXPECT_EQ(CurrentHotAreaIndex(), 3);
}

TEST_F(PictureViewerTest, OneAreaAloneRedrawsNothing) {
  AddPicture("EINS");
  AddFile("EINS.QDA", HotAreaFile({PixelArea(10, 10, 50, 50)}));
  Open("EINS.GIF");
  const uint64_t generation = TheVgaState().generation;
  SelectNextHotArea();
  SelectPreviousHotArea();
  EXPECT_EQ(TheVgaState().generation, generation);
}

TEST_F(PictureViewerTest, FramesOfUnselectedAndSelectedAreas) {
  AddPicture("RAHMEN");
  AddFile("RAHMEN.QDA", HotAreaFile({PixelArea(100, 100, 200, 160), PixelArea(300, 100, 400, 160)}, 14, 12, 10));
  SetMousePresent(false);  // no crosshair in the pixels
  Open("RAHMEN.GIF");
  // The frame is a band four pixels wide: black at offset 0, the coloured line at 1, black again
  // at 3. The unselected area has colour on the left half of the top, the upper half of the left
  // side, the lower half of the right side and the right half of the bottom. Its middle is (350,
  // 130), so (301, 101) shows 12 and (360, 101) shows 0.
  const struct {
    int x, y;
    uint8_t value;
  } pixels[] = {
      // The selected head: coloured all round inside a black band.
      {100, 100, 0},
      {101, 101, 10},
      {160, 101, 10},
      {199, 130, 10},
      {103, 103, 0},
      {150, 130, 3},
      // The unselected second area: each side coloured on one half.
      {300, 100, 0},
      {301, 101, 12},
      {360, 101, 0},
      {399, 140, 12},
      {399, 120, 0},
      {301, 120, 12},
      {301, 140, 0},
      {380, 159, 12},
      {320, 159, 0},
  };
  for (const auto& p : pixels) EXPECT_EQ(PixelValue(p.x, p.y), p.value) << p.x << "," << p.y;
}

TEST_F(PictureViewerTest, CaptionsOnTheBorderFrameOnlyTheInnerSides) {
  AddPicture("ECKE");
  AddFile("ECKE.QDA", HotAreaFile({CellArea(1, 1, "Haus"), CellArea(20, 10, "Mitte")}, 14, 12, 10));
  SetMousePresent(false);
  Open("ECKE.GIF");
  // "Haus" at 0..35 x 0..19, selected: no top or left side.
  EXPECT_EQ(PixelValue(20, 0), 3);   // no band on the top edge
  EXPECT_EQ(PixelValue(0, 14), 3);   // nor on the left
  EXPECT_EQ(PixelValue(20, 19), 0);  // the bottom band
  EXPECT_EQ(PixelValue(0, 18), 0);   // runs from the left edge
  EXPECT_EQ(PixelValue(0, 17), 0);   // the selected bottom line starts at left + 1
  EXPECT_EQ(PixelValue(1, 17), 10);
  EXPECT_EQ(PixelValue(34, 0), 10);  // the right line runs up to the top
  // The caption is drawn in the caption colour somewhere in its cells.
  int captionPixels = 0;
  // Colour 14 can come only from the caption, as the picture holds 3 and the frames use 0, 10 and
  // 12. The loop covers the four 8 x 16 cells of "Haus".
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) captionPixels += PixelValue(x, y) == 14;
  EXPECT_GT(captionPixels, 20);
}

TEST_F(PictureViewerTest, WhichSidesACaptionOnTheBorderGets) {
  // A side is left out where the caption touches that edge of the screen. "Ende" starts in column
  // 77 and has four letters, so it ends in column 80 and loses its right side.
  const struct {
    uint16_t column, row;
    const char* caption;
    bool top, bottom, left, right;
  } cases[] = {
      {1, 1, "Haus", false, true, false, true},    // top and left edge
      {77, 1, "Ende", false, true, true, false},   // top and right edge
      {20, 1, "Mitte", false, true, true, true},   // top edge
      {1, 30, "Unten", true, false, false, true},  // left and bottom edge
      {1, 10, "Links", true, true, false, true},   // left edge
      {20, 10, "Frei", true, true, true, true},    // inside
  };
  std::vector<AreaShape> areas;
  for (const auto& c : cases) areas.push_back(CellArea(c.column, c.row, c.caption));
  AddPicture("SEITEN");
  AddFile("SEITEN.QDA", HotAreaFile(areas, 14, 12, 10));
  SetMousePresent(false);
  Open("SEITEN.GIF");
  const auto ring = Ring();
  ASSERT_EQ(ring.size(), std::size(cases));
  for (size_t i = 0; i < ring.size(); ++i) {
    const HotArea& a = *ring[i];
    SCOPED_TRACE(cases[i].caption);
    // Sampling at the middle of a side keeps clear of the corners, where the band of a
    // neighbouring side would be black too. For "Haus", 0 to 35 by 0 to 19, this is (17, 9).
    const int midX = (a.left + a.right) / 2, midY = (a.top + a.bottom) / 2;
    // The innermost row or column of each side's band is black where the side is drawn.
    EXPECT_EQ(PixelValue(midX, a.top + 3) == 0, cases[i].top);
    EXPECT_EQ(PixelValue(midX, a.bottom - 3) == 0, cases[i].bottom);
    EXPECT_EQ(PixelValue(a.left + 3, midY) == 0, cases[i].left);
    EXPECT_EQ(PixelValue(a.right - 3, midY) == 0, cases[i].right);
  }
}

TEST_F(PictureViewerTest, KeptPicturesComeBackWithoutTheFile) {
  AddPicture("BEHALTEN");
  Open("BEHALTEN.GIF");
  EXPECT_TRUE(ThePictureFlags().keptInMemory);
  EXPECT_TRUE(ThePictureState().pictureActive);
  LeaveGraphics();
  EXPECT_FALSE(GraphicsOnScreen());
  EXPECT_EQ(TheModeGeometry().currentMode, 3);
  machine.files.Remove("/BEHALTEN.GIF");
  // With the file gone, only the rows kept in memory can bring the picture back. An unchanged bell
  // count shows that the way through a new decoding, which beeps, was not taken.
  const int bells = machine.console.bells;
  ResumePicture();
  EXPECT_EQ(machine.console.bells, bells);
  EXPECT_EQ(PixelValue(320, 240), 3);
}

TEST_F(PictureViewerTest, APictureTooLargeToKeepIsDecodedAgainAfterABeep) {
  AddPicture("GROSS");
  // The budget leaves 20000 bytes, while 640 x 480 pixels of 4 bits need 153600, so the rows
  // cannot be kept.
  SetHeapBudget(HeapInUse() + 20000);
  Open("GROSS.GIF");
  EXPECT_FALSE(ThePictureFlags().keptInMemory);
  EXPECT_NE(TheRowStore().head, nullptr);  // the scratch node
  LeaveGraphics();
  const int bells = machine.console.bells;
  ResumePicture();
  EXPECT_EQ(machine.console.bells, bells + 1);
  EXPECT_EQ(PixelValue(320, 240), 3);
  DiscardPicture();
  EXPECT_EQ(TheRowStore().head, nullptr);
  EXPECT_FALSE(ThePictureState().pictureActive);
}

TEST_F(PictureViewerTest, ACorruptStreamIsFatalInTextMode) {
  GifShape s;
  Bytes file = GifHead(s);
  // PreparePicture still accepts this file; the bad code size is noticed only when ShowPicture
  // decodes. The 0 after it ends the image data at once.
  file.back() = 11;  // a minimum code size of 11
  file.push_back(0);
  AddFile("KAPUTT.GIF", file);
  ASSERT_TRUE(PreparePicture("KAPUTT.GIF"));
  LoadHotAreas();
  bool shown = false;
  int mode = -1;
  // The mode is recorded while the message is on the screen, because ShowPicture does not return:
  // the end of the program arrives here as a ProgramEnded exception.
  machine.console.Check([&] {
    shown = machine.ScreenContains("Bad symbol size") && machine.ScreenContains("GIF File is corrupt");
    mode = TheModeGeometry().currentMode;
  });
  machine.console.Key(13);
  EXPECT_THROW(ShowPicture(), ProgramEnded);
  EXPECT_TRUE(shown) << machine.ScreenDump();
  EXPECT_EQ(mode, 3);
}

TEST_F(PictureViewerTest, TheTextScreenSurvivesThePicture) {
  WindowDefinition d;
  Window w = OpenWindow(d);
  // GotoXY counts from 1 and CharAt from 0, so the text starts at CharAt(2, 3) and its ninth
  // letter stands at CharAt(10, 3).
  GotoXY(3, 4);
  WriteString("Haupttext");
  AddPicture("ZWISCHEN");
  Open("ZWISCHEN.GIF");
  EXPECT_EQ(CharAt(2, 3), ' ');  // covered while the picture is shown
  LeaveGraphics();
  EXPECT_EQ(CharAt(2, 3), 'H');
  EXPECT_EQ(CharAt(10, 3), 't');
  CloseWindow(w);
}

TEST_F(PictureViewerTest, DiscardFreesEverything) {
  const size_t before = HeapInUse();
  AddPicture("WEG");
  AddFile("WEG.QDA", HotAreaFile({PixelArea(1, 1, 5, 5), PixelArea(7, 7, 9, 9)}));
  Open("WEG.GIF");
  EXPECT_GT(HeapInUse(), before);
  LeaveGraphics();
  DiscardPicture();
  EXPECT_EQ(HeapInUse(), before);
  EXPECT_FALSE(ThePictureState().hotAreasLoaded);
  EXPECT_EQ(CurrentHotAreaIndex(), 0);
  EXPECT_FALSE(HotAreaAt(2, 2));
}

}  // namespace
}  // namespace qor::test
