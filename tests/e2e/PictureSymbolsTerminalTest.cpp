// Pictures in block symbols in a real terminal: what a hot area's redraw
// leaves on the screen is what a full frame of the same state shows.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PtyTerminal.h"

namespace qor::e2e {
namespace {

namespace fs = std::filesystem;

// Every cell as it shows: its glyph, its background and, unless blank, its
// foreground.
std::vector<std::string> Cells(const PtyTerminal& t) {
  std::vector<std::string> cells;
  auto rgb = [](const CellColour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  };
  for (int r = 0; r < 25; ++r) {
    const std::string row = t.Row(r) + std::string(80, ' ');
    size_t at = 0;
    for (int c = 0; c < 80; ++c) {
      size_t end = at + 1;
      while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) ++end;
      const std::string glyph = row.substr(at, end - at);
      at = end;
      cells.push_back(glyph + " " + rgb(t.Background(c, r)) + (glyph == " " ? "" : " on " + rgb(t.Foreground(c, r))));
    }
  }
  return cells;
}

// The cells that differ, with their place, for the failure message.
std::string Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      out += "[" + std::to_string(i / 81) + "," + std::to_string(i % 81) + "] " + a[i] + " | " + b[i] + "\n";
  return out;
}

class PictureSymbolsTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path demo = fs::path(QOR_BINARY).parent_path() / "demo";
    if (!fs::exists(demo / "KARTE.GIF")) GTEST_SKIP() << "the demo was not built";
    char pattern[] = "/tmp/qor-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    for (const auto& entry : fs::directory_iterator(demo)) fs::copy(entry.path(), directory_ / entry.path().filename());
  }
  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }
  // The demo's map (four text-placed areas and three pixel ones) in symbols,
  // by default as inside tmux in 24-bit colour.
  bool OpenMap(PtyTerminal& t, std::vector<std::string> env = {"TMUX=/tmp/e2e,1,0", "COLORTERM=truecolor"}) {
    for (const std::string& base : kTerminalEnvironment) {
      const std::string name = base.substr(0, base.find('=') + 1);
      bool given = false;
      for (const std::string& e : env) given = given || e.rfind(name, 0) == 0;
      if (!given) env.push_back(base);
    }
    if (!t.Start({QOR_BINARY, "QOR.ZXT"}, env, directory_.string())) return false;
    if (!t.WaitForText("Inhalt", 5000)) return false;
    t.Settle();
    t.Type("\t\t\t\t\t\r");  // the main text's sixth link: the pictures' text
    if (!t.WaitForText("Bilder und ihre hei", 3000)) return false;
    t.Settle();
    t.Type("\r");  // its first link: the map
    t.Settle();
    return true;
  }
  // The same state drawn whole: a resize redraws everything.
  std::vector<std::string> FullFrame(PtyTerminal& t) {
    t.Resize(81, 25);
    t.Settle();
    t.Resize(80, 25);
    t.Settle();
    return Cells(t);
  }
  fs::path directory_;
};

TEST_F(PictureSymbolsTerminalTest, AHotAreasRedrawLeavesTheCellsOfAFullFrame) {
  PtyTerminal t;
  ASSERT_TRUE(OpenMap(t)) << t.Dump();
  const std::vector<std::string> first = Cells(t);
  const struct {
    const char* keys;
    const char* after;
  } steps[] = {{"\t", "Tab"}, {"\t", "Tab, Tab"}, {"\x1b[Z", "Tab, Tab, Shift-Tab"}, {"\x1b[Z", "back to the first"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.after);
    t.Type(step.keys);
    t.Settle();
    const std::vector<std::string> partial = Cells(t);
    const std::vector<std::string> whole = FullFrame(t);
    EXPECT_EQ(Differences(partial, whole), "");
  }
  EXPECT_EQ(Differences(Cells(t), first), "") << "the first area selected again shows as at first";
  t.Type("\x1b[21~J");
  t.WaitForExit(3000);
}

// GNU screen has no 24-bit colour: the map's blue comes in the 16 ANSI
// colours (the terminal's own blue), or in 256 where terminfo has them.
TEST_F(PictureSymbolsTerminalTest, InsideGnuScreenTheMapIsInTheTerminalsColours) {
  const struct {
    const char* term;
    int index;  // of the blue around the map's middle
  } cases[] = {{"TERM=screen", 4}, {"TERM=screen-256color", 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyTerminal t;
    ASSERT_TRUE(OpenMap(t, {c.term, "STY=1234.pts-0.host"})) << t.Dump();
    int blue = 0, other = 0;
    for (int r = 13; r < 15; ++r)
      for (int column = 0; column < 80; ++column) {
        const CellColour bg = t.Background(column, r);
        if (bg.indexed && bg.index == c.index)
          ++blue;
        else if (!bg.indexed)
          ++other;
      }
    EXPECT_GT(blue, 100) << t.Dump();
    EXPECT_EQ(other, 0) << "no 24-bit colour";
    t.Type("\x1b[21~J");
    t.WaitForExit(3000);
  }
}

}  // namespace
}  // namespace qor::e2e
