// The viewer inside tmux and GNU screen, each inside xterm: a program link
// and the way out leave the shell's screen clean. tmux offers an alternate
// screen: the program's output stays and the shell writes on below it.
// GNU screen by default offers none: the viewer clears what it drew, so
// neither the program's output lands over the page nor the page stays
// around the prompt. Either way what the shell writes after the viewer is
// in the terminal's own colours.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XTermFixture.h"
#include "XTerminal.h"
#include "support/IndexBuilder.h"

namespace qor::x11 {
namespace {

int RowOf(const std::vector<std::string>& rows, const std::string& what) {
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].find(what) != std::string::npos) return static_cast<int>(r);
  return -1;
}

struct Multiplexer {
  const char* name;
  const char* tool;
  bool keepsOutput;  // it has an alternate screen: the program's output stays after the viewer
};

class MultiplexerTest : public XTermFixture, public ::testing::WithParamInterface<Multiplexer> {
 protected:
  void SetUp() override {
    XTermFixture::SetUp();
    if (IsSkipped()) return;
    if (system((std::string("command -v ") + GetParam().tool + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << GetParam().tool << " is not installed (scripts/install-deps installs it)";
    socket_ = "qor-x11-" + std::to_string(getpid());
  }
  void TearDown() override {
    // The multiplexer's server outlives the xterm that showed it.
    if (!socket_.empty()) {
      const std::string tool = GetParam().tool;
      if (tool == "tmux")
        std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
      else
        std::system(("screen -S " + socket_ + " -X quit >/dev/null 2>&1").c_str());
    }
    XTermFixture::TearDown();
  }
  // The viewer, then what the shell writes after it, inside the multiplexer.
  std::vector<std::string> Command(const std::string& document) {
    const std::string shell = std::string("\"$0\" ") + document + "; printf NACHHER; sleep 20";
    if (std::string(GetParam().tool) == "tmux") {
      // Passed through, the viewer's metaSendsEscape reaches xterm.
      Write("tmux.conf", "set -g status off\nset -g allow-passthrough on\n");
      return {"tmux", "-f", directory_ + "/tmux.conf", "-L", socket_, "new-session", "sh", "-c", shell, QOR_BINARY};
    }
    Write("screenrc", "startup_message off\n");
    return {"screen", "-c", directory_ + "/screenrc", "-S", socket_, "sh", "-c", shell, QOR_BINARY};
  }
  std::string socket_;
};

// A cell in the terminal's own colours shows only its background and its
// foreground and the blends of the two (a glyph's edges): no colour of ours.
bool InDefaultColours(const Image& shot, int column, int row, int cw, int ch, const uint8_t* background) {
  int ground = 0;
  for (int y = row * ch; y < (row + 1) * ch; ++y)
    for (int x = column * cw; x < (column + 1) * cw; ++x) {
      const uint8_t* p = shot.At(x, y);
      const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      if (spread > 48) return false;
      if (std::abs(p[0] - background[0]) <= 8 && std::abs(p[1] - background[1]) <= 8) ++ground;
    }
  return ground * 2 >= cw * ch;
}

TEST_P(MultiplexerTest, AProgramLinkAndTheWayOutLeaveTheShellClean) {
  Write("LAUF.ZXT", "Programm starten\r\nNoch eine Zeile\r\n");
  Write("LAUF.QDA", test::IndexBuilder().Group(0).Link(0x0005, "", "AUSGABE.SH", 0, 8).End().Group(0).End().bytes);
  Write("ausgabe.sh", "#!/bin/sh\necho Zeile vom Programm\n");
  chmod((directory_ + "/ausgabe.sh").c_str(), 0755);
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XTerm term(server, {}, Command("LAUF.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  const int cw = term.cellWidth(), ch = term.cellHeight();
  term.MoveTo(40 * cw, 12 * ch);
  auto rows = term.WaitForText("Programm starten", 8000);
  ASSERT_TRUE(Holds(rows, "Programm starten")) << Joined(rows);
  XTerm::Pause(300);
  term.Key("Return");
  rows = term.WaitForText("Das Programm wurde beendet", 5000);
  ASSERT_TRUE(Holds(rows, "Das Programm wurde beendet")) << Joined(rows);
  const int output = RowOf(rows, "Zeile vom Programm");
  EXPECT_GE(output, 0) << Joined(rows);
  EXPECT_FALSE(Holds(rows, "F1 : Hilfe")) << "the program's output is not over the page\n" << Joined(rows);
  term.Key("Return");
  rows = term.WaitForText("Programm starten", 5000);
  ASSERT_TRUE(Holds(rows, "Programm starten")) << Joined(rows);
  EXPECT_FALSE(Holds(rows, "Zeile vom Programm")) << Joined(rows);
  term.Key("F10");
  rows = term.WaitForText("Wollen Sie das Programm beenden", 5000);
  ASSERT_TRUE(Holds(rows, "Wollen Sie das Programm beenden")) << Joined(rows);
  term.Key("j");
  rows = term.WaitForText("NACHHER", 5000);
  const int after = RowOf(rows, "NACHHER");
  ASSERT_GE(after, 0) << Joined(rows);
  for (const char* ours : {"Programm starten", "F1 : Hilfe", "Das Programm wurde beendet", "Wollen Sie"})
    EXPECT_FALSE(Holds(rows, ours)) << "nothing of the viewer stays: " << ours << "\n" << Joined(rows);
  if (GetParam().keepsOutput) {
    EXPECT_EQ(after, output + 1) << "the shell writes on below the program's output\n" << Joined(rows);
    EXPECT_EQ(RowOf(rows, "Zeile vom Programm"), output) << Joined(rows);
  } else {
    EXPECT_EQ(after, 0) << "the shell writes on in the top-left corner of the cleared screen\n" << Joined(rows);
  }
  EXPECT_EQ(rows[static_cast<size_t>(after)].find("NACHHER"), 0u) << "at the start of its row\n" << Joined(rows);
  const Image shot = term.Shot();
  ASSERT_EQ(shot.width, 80 * cw);
  const uint8_t* background = shot.At(79 * cw + cw / 2, 24 * ch + ch / 2);
  // The shell's text; the cell after it holds the cursor.
  for (int column = 0; column < 7; ++column)
    EXPECT_TRUE(InDefaultColours(shot, column, after, cw, ch, background)) << "cell " << column << "," << after;
  if (std::getenv("QOR_X11_SHOTS")) {
    FILE* f = std::fopen((std::string(std::getenv("QOR_X11_SHOTS")) + "/" + GetParam().name + ".ppm").c_str(), "wb");
    if (f) {
      std::fprintf(f, "P6\n%d %d\n255\n", shot.width, shot.height);
      std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), f);
      std::fclose(f);
    }
  }
  for (int row = after + 1; row < 25; row += 3)
    for (int column = 0; column < 80; column += 9)
      EXPECT_TRUE(InDefaultColours(shot, column, row, cw, ch, background)) << "cell " << column << "," << row;
}

// xterm sends Alt+letter as an accented letter unless told otherwise;
// the multiplexer keeps the viewer's request to itself unless it is passed
// through to xterm.
TEST_P(MultiplexerTest, AltLetterOpensItsMenu) {
  Write("TEXT.ZXT", "Ein Text\r\n");
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XTerm term(server, {}, Command("TEXT.ZXT"), directory_);
  ASSERT_TRUE(term.started());
  term.MoveTo(40 * term.cellWidth(), 12 * term.cellHeight());
  auto rows = term.WaitForText("Ein Text", 8000);
  ASSERT_TRUE(Holds(rows, "Ein Text")) << Joined(rows);
  XTerm::Pause(300);
  term.Key("alt+d");
  rows = term.WaitForText("Programminfo", 3000);
  EXPECT_TRUE(Holds(rows, "Programminfo")) << Joined(rows);
}

INSTANTIATE_TEST_SUITE_P(InsideXterm, MultiplexerTest,
                         ::testing::Values(Multiplexer{"tmux", "tmux", true},
                                           Multiplexer{"GnuScreen", "screen", false}),
                         [](const ::testing::TestParamInfo<Multiplexer>& p) { return p.param.name; });

}  // namespace
}  // namespace qor::x11
