// The terminal back end in a real pseudo-terminal, read back through
// libvterm, driven by a small program of its own (no document shell).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <random>
#include <string>
#include <vector>

#include "PtyTerminal.h"
#include "base/Cp437.h"

namespace qor::e2e {
namespace {

std::vector<std::string> Environment(std::vector<std::string> extra = {}) {
  std::vector<std::string> env = kTerminalEnvironment;
  // The base list holds neither COLORTERM nor NO_COLOR, and Start passes on exactly what it is
  // given, so a test sees one of them only when it asks for it here.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The demo program in its own pseudo-terminal. A failed start only leaves started false; a test
// that does not look at it fails at its first WaitForText instead.
struct Demo {
  explicit Demo(std::vector<std::string> extra = {}, int columns = 80, int rows = 25) : terminal(columns, rows) {
    started = terminal.Start({QOR_TERMINAL_DEMO}, Environment(std::move(extra)), "/");
  }
  PtyTerminal terminal;
  bool started = false;
};

// The 64 glyphs from byte first on, as PtyTerminal::Row should return them. Row drops trailing
// blanks, so they are dropped here too, or a row that ends in a blank could never match.
std::string GlyphRow(int first) {
  std::string s;
  for (int b = first; b < first + 64; ++b) AppendUtf8(s, kCp437ToUnicode[b]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(TerminalBackEnd, ShowsEveryCodePage437Glyph) {
  Demo demo;
  ASSERT_TRUE(demo.started);
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000)) << demo.terminal.Dump();
  // The demo puts byte b at column b % 64 of row 2 + b / 64, so screen row 2 + r begins with byte
  // r * 64.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(demo.terminal.Row(2 + r), GlyphRow(r * 64)) << "row " << r;
  // Checked apart from the table both sides may share: byte 0x1B sent raw would start an escape
  // sequence instead of showing a glyph.
  EXPECT_NE(demo.terminal.Row(2).find("\xE2\x86\x90"), std::string::npos) << "0x1B is an arrow";
}

TEST(TerminalBackEnd, SixteenColoursWithRedAndBlueSwapped) {
  Demo demo;
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  // The title's attribute is 0x1E: foreground 14, background 1. DOS keeps blue in bit 0 and red in
  // bit 2, ANSI the other way round, so 14 = 8 + 110b becomes 8 + 011b = 11, and 1 = 001b becomes
  // 100b = 4.
  const CellColour fg = demo.terminal.Foreground(0, 0), bg = demo.terminal.Background(0, 0);
  EXPECT_TRUE(fg.indexed);
  EXPECT_EQ(fg.index, 11) << "DOS yellow 14 is the terminal's bright yellow";
  EXPECT_EQ(bg.index, 4) << "DOS blue 1 is ANSI blue 4";
  // Attribute 0xC0 has background 12 = 8 + 100b, which becomes 8 + 001b = 9. The top bit has to
  // count as brightness, not as blinking.
  EXPECT_EQ(demo.terminal.Background(0, 7).index, 9) << "DOS light red 12 as a bright background";
}

TEST(TerminalBackEnd, ExactVgaColoursWhereTheTerminalTakes24Bits) {
  Demo demo({"COLORTERM=truecolor"});
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  const CellColour fg = demo.terminal.Foreground(0, 0), bg = demo.terminal.Background(0, 0);
  EXPECT_FALSE(fg.indexed);
  EXPECT_EQ(fg.red, 255);
  EXPECT_EQ(fg.green, 255);
  EXPECT_EQ(fg.blue, 85);
  EXPECT_EQ(bg.red, 0);
  EXPECT_EQ(bg.green, 0);
  EXPECT_EQ(bg.blue, 170);
}

TEST(TerminalBackEnd, NoColorDrawsWithoutColours) {
  Demo demo({"NO_COLOR=1"});
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  EXPECT_TRUE(demo.terminal.Foreground(0, 0).defaultColour);
  EXPECT_TRUE(demo.terminal.Background(0, 0).defaultColour);
}

// The steps build on each other. Mouse buttons add up as bits: left down gives 1, right down 3,
// left up 2, right up 0. Mouse reports count from 1, so 11;6 is cell 10,5.
TEST(TerminalBackEnd, KeysAndMouseArriveAsPolls) {
  Demo demo;
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  struct Step {
    const char* typed;
    const char* shown;
  };
  const Step steps[] = {
      {"\x1b[A", "Taste: c=00 s=48 shift=00 rad=0"},
      {"\xC3\xA4", "Taste: c=84 s=00 shift=00 rad=0"},
      {"\x1b", "Taste: c=1B s=00 shift=00 rad=0"},
      {"\x1b"
       "d",
       "Taste: c=00 s=20 shift=08 rad=0"},
      {"\x1b[5;5~", "Taste: c=00 s=84 shift=04 rad=0"},
      {"\x1b[<0;11;6M", "Maus: 10,5 Tasten 1"},
      {"\x1b[<2;11;6M", "Maus: 10,5 Tasten 3"},
      {"\x1b[<0;12;6m", "Maus: 11,5 Tasten 2"},
      {"\x1b[<2;12;6m", "Maus: 11,5 Tasten 0"},
      {"\x1b[<65;3;3M", "Taste: c=00 s=50 shift=00 rad=1"},
  };
  // Waiting for each result before typing on also keeps the lone Escape apart from the bytes of
  // the next step, which would otherwise read as one sequence.
  for (const auto& s : steps) {
    demo.terminal.Type(s.typed);
    EXPECT_TRUE(demo.terminal.WaitForText(s.shown, 3000)) << s.shown << "\n" << demo.terminal.Dump();
  }
  // A terminal reports no release of Alt, so the back end has to supply it. The demo writes this
  // line only for a poll with neither a key nor a valid mouse position.
  EXPECT_TRUE(demo.terminal.WaitForText("Umschalt: 00", 3000)) << "Alt went up again";
}

TEST(TerminalBackEnd, AnyTypedBytesAreSurvived) {
  Demo demo;
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(99);
  std::string noise;
  // About a third of the noise is drawn from these bytes, which begin, fill or end escape
  // sequences; evenly random bytes would seldom form one. The modulus leaves out the closing zero
  // byte.
  static const char kShaping[] = "\x1b[;:<?$~O_P]\\\x07M0123456789u";
  for (int i = 0; i < 65536; ++i)
    noise += random() % 3 == 0 ? kShaping[random() % (sizeof kShaping - 1)] : static_cast<char>(random() & 0xFF);
  // Sixteen pieces of 4096 bytes, with the demo's output read in between so that it does not pile
  // up in the pty.
  for (size_t at = 0; at < noise.size(); at += 4096) {
    demo.terminal.Type(std::string_view(noise).substr(at, 4096));
    demo.terminal.Pump(5);
  }
  demo.terminal.Pump(400);  // long enough for any unfinished sequence to be given up
  ASSERT_FALSE(demo.terminal.WaitForExit(0)) << "the program ended";
  demo.terminal.Type("\x1b[1;5D");
  EXPECT_TRUE(demo.terminal.WaitForText("Taste: c=00 s=73 shift=04", 3000)) << demo.terminal.Dump();
  // A second, different key: a line left on the screen by the noise cannot satisfy both checks.
  demo.terminal.Type("\x1b[B");
  EXPECT_TRUE(demo.terminal.WaitForText("Taste: c=00 s=50 shift=00", 3000)) << demo.terminal.Dump();
}

TEST(TerminalBackEnd, SmallTerminalShowsANoticeUntilResized) {
  // One row short of the 25 the screen needs. The resize below must bring up the screen without
  // any key typed.
  Demo demo({}, 80, 24);
  ASSERT_TRUE(demo.started);
  ASSERT_TRUE(demo.terminal.WaitForText("Das Terminal ist zu klein.", 5000)) << demo.terminal.Dump();
  EXPECT_TRUE(demo.terminal.WaitForText("jetzt sind es 80 x 24.", 1000));
  demo.terminal.Resize(80, 25);
  EXPECT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000)) << demo.terminal.Dump();
}

TEST(TerminalBackEnd, EndingGivesTheTerminalBack) {
  Demo demo;
  ASSERT_TRUE(demo.terminal.WaitForText("QOR Terminal-Test", 5000));
  demo.terminal.Type("\x1b[21~");  // F10
  ASSERT_TRUE(demo.terminal.WaitForExit(5000));
  // exitStatus is the raw waitpid status; WIFEXITED tells a normal end from death by a signal.
  EXPECT_TRUE(WIFEXITED(demo.terminal.exitStatus));
  EXPECT_TRUE(SameSettings(demo.terminal.Initial(), demo.terminal.Settings()));
  const std::string& out = demo.terminal.Output();
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h"));
}

}  // namespace
}  // namespace qor::e2e
