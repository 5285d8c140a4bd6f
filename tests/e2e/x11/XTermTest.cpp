// The viewer in a real xterm on a virtual X server: a picture in sixel at
// exactly 80 x 25, pixel for pixel after the crosshair went over the whole
// screen and back, and after it stepped along the last row; a click on a caption; a click on a mouse bar; a
// program's output with the message box over it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XTermFixture.h"
#include "XTerminal.h"
#include "pictures/GifBuilder.h"
#include "pictures/HotAreaBuilder.h"
#include "support/IndexBuilder.h"

namespace qor::x11 {
namespace {

using test::Bytes;
// 640 x 480 in 16 colours: one-pixel lines at odd spacings (a text row is
// 19.2 picture rows; patches scaled on their own would shift them) and
// blocks, on a dark ground away from colour 15, which the crosshair uses.
std::vector<uint8_t> TestPicture() {
  std::vector<uint8_t> p(640 * 480, 1);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t& v = p[static_cast<size_t>(y) * 640 + x];
      if (y % 7 == 3) v = 4;
      if (x % 9 == 2) v = 6;
      if ((x / 40 + y / 30) % 5 == 0) v = static_cast<uint8_t>(8 + (x / 40) % 6);
    }
  return p;
}

class XTermTest : public XTermFixture {
 protected:
  // TestPicture as TEST.GIF and a page whose one link shows it (BILD.ZXT).
  std::vector<uint8_t> WritePicturePage() {
    std::vector<uint8_t> picture = TestPicture();
    test::GifShape shape;
    Write("TEST.GIF", test::MakeGif(shape, picture));
    Write("BILD.ZXT", "Bild zeigen\r\n");
    Write("BILD.QDA", test::IndexBuilder().Group(0).Link(0x0001, "", "TEST.GIF", 0, 4).End().bytes);
    return picture;
  }
};

uint8_t Expand(uint8_t component) {  // the GIF's 8 bits as the VGA's DAC shows them
  const uint8_t v = component / 4;
  return static_cast<uint8_t>(v << 2 | v >> 4);
}

// The crosshair over the whole screen and back, then along the last row:
// each time the terminal shows the picture pixel for pixel but for the
// crosshair, which stands on the pointer (pixelMouse: the terminal reports
// pixels), else in the middle of the pointer's cell. name: of the shots kept.
void SweepAndCompare(XTerm& term, const std::vector<uint8_t>& picture, bool pixelMouse, const std::string& name) {
  const int cw = term.cellWidth(), ch = term.cellHeight(), W = 80 * cw, H = 25 * ch;
  // The crosshair over the whole screen, row by row, and back to its start.
  std::vector<std::pair<int, int>> sweep;
  for (int y = 2; y < H; y += ch)
    for (int x = (y / ch) % 2 ? W - 3 : 2; x >= 0 && x < W; x += (y / ch) % 2 ? -cw * 3 : cw * 3)
      sweep.push_back({x, y});
  sweep.push_back({W - 1, H - 1});
  sweep.push_back({0, H - 1});
  // Back to just inside a cell's corner: a crosshair placed by cells would
  // stand in the cell's middle, one placed by pixels stands on the pointer.
  const int endX = 40 * cw + 1, endY = 12 * ch + 1;
  sweep.push_back({endX, endY});
  term.Sweep(sweep);
  XTerm::Pause(800);
  // The shot against the picture as the viewer scales it (nearest neighbour
  // over the 80 x 25 cells), but for the crosshair around (crossX, crossY).
  auto check = [&](int pointerX, int pointerY, const std::string& shotName) {
    const int crossX = pixelMouse ? pointerX : pointerX / cw * cw + cw / 2;
    const int crossY = pixelMouse ? pointerY : pointerY / ch * ch + ch / 2;
    const Image shot = term.Shot();
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    int wrong = 0, worst = 0, firstX = -1, firstY = -1;
    int crossLeft = W, crossRight = -1, crossTop = H, crossBottom = -1;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = x * 640 / W, sy = y * 480 / H;
        const uint8_t index = picture[static_cast<size_t>(sy) * 640 + sx];
        int off = 0;
        for (int c = 0; c < 3; ++c)
          off = std::max(off, std::abs(shot.At(x, y)[c] - Expand(test::ColourComponent(index, c))));
        if (off <= 3) continue;  // sixel colours are percent
        if (std::abs(x - crossX) <= 16 && std::abs(y - crossY) <= 16) {
          crossLeft = std::min(crossLeft, x);
          crossRight = std::max(crossRight, x);
          crossTop = std::min(crossTop, y);
          crossBottom = std::max(crossBottom, y);
          continue;
        }
        if (wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
        worst = std::max(worst, off);
      }
    if (std::getenv("QOR_X11_SHOTS")) {
      // Keep what the terminal showed, to look at.
      FILE* f = std::fopen((std::string(std::getenv("QOR_X11_SHOTS")) + "/" + shotName + ".ppm").c_str(), "wb");
      if (f) {
        std::fprintf(f, "P6\n%d %d\n255\n", shot.width, shot.height);
        std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), f);
        std::fclose(f);
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels unlike the picture, the first at " << firstX << "," << firstY << ", off by up to "
                        << worst;
    // The crosshair stands on the pointer: its pixels lie around it.
    ASSERT_GE(crossRight, 0) << "no crosshair";
    EXPECT_LE(std::abs((crossLeft + crossRight) / 2 - crossX), 2) << crossLeft << ".." << crossRight;
    EXPECT_LE(std::abs((crossTop + crossBottom) / 2 - crossY), 2) << crossTop << ".." << crossBottom;
  };
  check(endX, endY, name);
  // On the terminal's last row, step by step along it, first on its top
  // edge (the cross on the two last rows), then in its middle: the screen
  // does not scroll and no band of the cells the cross left or reached is lost.
  std::vector<std::pair<int, int>> steps;
  const int lastY = 24 * ch + ch / 2;
  for (int x = 10 * cw + 1; x <= 40 * cw; x += 8) steps.push_back({x, 24 * ch + 1});
  for (int x = 40 * cw + 1; x <= 70 * cw; x += 8) steps.push_back({x, lastY});
  steps.push_back({W - 2, H - 2});
  steps.push_back({33 * cw + 3, lastY});
  term.Sweep(steps);
  XTerm::Pause(800);
  check(33 * cw + 3, lastY, name + "-last-row");
}

TEST_F(XTermTest, ASixelPictureAt80x25IsThePicturePixelForPixelAfterTheCrosshairWentAround) {
  const std::vector<uint8_t> picture = WritePicturePage();
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XTerm term(server, {"-ti", "vt340"}, Viewer("BILD.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  term.MoveTo(40 * term.cellWidth(), 12 * term.cellHeight());
  ASSERT_TRUE(Holds(term.WaitForText("Bild zeigen", 5000), "Bild zeigen"));
  term.Key("Return");
  XTerm::Pause(1500);
  SweepAndCompare(term, picture, true, "sixel");
}

// mlterm paints what an image leaves out, puts the cursor below an image
// unless mode 8452 is set and reports the mouse by cells: the same there.
TEST_F(XTermTest, InMltermTooTheSixelPictureIsThePicturePixelForPixel) {
  if (!MltermInstalled()) GTEST_SKIP() << "mlterm is not installed";
  const std::vector<uint8_t> picture = WritePicturePage();
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XTerm term(server, {}, Viewer("BILD.ZXT"), directory_, XTerm::Emulator::kMlterm);
  ASSERT_TRUE(term.started());
  term.MoveTo(40 * term.cellWidth(), 12 * term.cellHeight());
  XTerm::Pause(2500);  // mlterm has no screen dump to wait for the text by
  term.Key("Return");
  XTerm::Pause(1500);
  SweepAndCompare(term, picture, false, "mlterm");
}

TEST_F(XTermTest, AClickOnACaptionSelectsThatArea) {
  test::GifShape shape;
  Write("KARTE.GIF", test::MakeGif(shape, std::vector<uint8_t>(640 * 480, 1)));
  test::AreaShape a = test::CellArea(10, 8, "Erstes Ziel"), b = test::CellArea(50, 20, "Zweites Ziel");
  a.target = "ERSTES.ZXT";
  b.target = "ZWEITES.ZXT";
  Write("KARTE.QDA", test::HotAreaFile({a, b}));
  Write("ERSTES.ZXT", "Hier ist das erste Ziel\r\n");
  Write("ZWEITES.ZXT", "Hier ist das zweite Ziel\r\n");
  Write("BILD.ZXT", "Karte zeigen\r\n");
  Write("BILD.QDA", test::IndexBuilder().Group(0).Link(0x0001, "", "KARTE.GIF", 0, 5).End().bytes);
  XServer server;
  ASSERT_FALSE(server.display().empty());
  XTerm term(server, {"-ti", "vt340"}, Viewer("BILD.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  const int W = 80 * term.cellWidth(), H = 25 * term.cellHeight();
  term.MoveTo(W - 2, H - 2);
  ASSERT_TRUE(Holds(term.WaitForText("Karte zeigen", 5000), "Karte zeigen"));
  term.Key("Return");
  XTerm::Pause(1500);
  // The second caption's middle: cells 50..61 of row 20 of the 80 x 30 grid.
  const int x = (49 * 8 + 12 * 4) * W / 640, y = (19 * 16 + 8) * H / 480;
  term.Click(x, y);
  XTerm::Pause(400);
  term.Click(x, y);  // a second click follows the area it selected
  const auto rows = term.WaitForText("Hier ist das", 5000);
  EXPECT_TRUE(Holds(rows, "Hier ist das zweite Ziel")) << Joined(rows);
}

TEST_F(XTermTest, AClickOnAMouseBarScrollsExactlyOneLine) {
  std::string text;
  std::string index = test::IndexBuilder().bytes;
  for (int i = 1; i <= 60; ++i) {
    text += "Zeile " + std::to_string(i) + " des langen Textes\r\n";
    index += std::string("\0\0\r", 3);
  }
  Write("LANG.ZXT", text);
  Write("LANG.QDA", index);
  XServer server;
  ASSERT_FALSE(server.display().empty());
  XTerm term(server, {}, Viewer("LANG.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  const int cw = term.cellWidth(), ch = term.cellHeight();
  term.MoveTo(40 * cw, 12 * ch);
  auto rows = term.WaitForText("Zeile 1 des", 5000);
  ASSERT_TRUE(Holds(rows, "Zeile 1 des")) << Joined(rows);
  // The lower bar is row 23, its line half columns 3..36.
  term.Click(10 * cw + cw / 2, 23 * ch + ch / 2, 150);
  XTerm::Pause(500);
  rows = term.WaitForText("Zeile 2 des", 3000);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_NE(rows[3].find("Zeile 2 des"), std::string::npos) << Joined(rows);
  EXPECT_FALSE(Holds(rows, "Zeile 1 des")) << Joined(rows);
  EXPECT_TRUE(Holds(rows, "Zeile 21 des")) << "one line further, not more\n" << Joined(rows);
  EXPECT_FALSE(Holds(rows, "Zeile 22 des")) << Joined(rows);
}

TEST_F(XTermTest, AProgramsPrintedLineIsOnTheScreenWithTheMessageBox) {
  Write("LAUF.ZXT", "Programm starten\r\n");
  Write("LAUF.QDA", test::IndexBuilder().Group(0).Link(0x0005, "", "AUSGABE.SH", 0, 8).End().bytes);
  Write("ausgabe.sh", "#!/bin/sh\necho Zeile vom Programm\n");
  chmod((directory_ + "/ausgabe.sh").c_str(), 0755);
  XServer server;
  ASSERT_FALSE(server.display().empty());
  XTerm term(server, {}, Viewer("LAUF.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  term.MoveTo(40 * term.cellWidth(), 12 * term.cellHeight());
  ASSERT_TRUE(Holds(term.WaitForText("Programm starten", 5000), "Programm starten"));
  term.Key("Return");
  const auto rows = term.WaitForText("Das Programm wurde beendet", 5000);
  EXPECT_TRUE(Holds(rows, "Das Programm wurde beendet")) << Joined(rows);
  EXPECT_TRUE(Holds(rows, "Zeile vom Programm")) << Joined(rows);
  term.Key("Return");
  const auto back = term.WaitForText("Programm starten", 5000);
  EXPECT_TRUE(Holds(back, "Programm starten")) << Joined(back);
  EXPECT_FALSE(Holds(back, "Zeile vom Programm")) << Joined(back);
}

}  // namespace
}  // namespace qor::x11
