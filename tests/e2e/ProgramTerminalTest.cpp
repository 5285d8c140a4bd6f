// The real program in a pseudo-terminal: start-up on a document, its text
// and colours on the screen, the way out through F10 and "Ja", and the
// terminal's settings after every way out.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "PtyTerminal.h"

namespace qor::e2e {
namespace {

class ProgramTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    // Code page 437 text: 0x84 is 'ä'.
    Write("TEST.TXT", "Erste Zeile des Testtextes\r\nZweite Zeile mit Umlaut: \x84\r\nDritte Zeile\r\n");
  }
  bool Start(PtyTerminal& terminal) { return ProgramInTerminal::Start(terminal, "TEST.TXT"); }
};

TEST_F(ProgramTerminalTest, StartsOnTheDocumentInItsColours) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile des Testtextes", 5000)) << terminal.Dump();
  EXPECT_TRUE(terminal.WaitForText("Zweite Zeile mit Umlaut: \xC3\xA4", 1000)) << terminal.Dump();
  const int row = RowOf(terminal, "Dritte Zeile");
  ASSERT_GE(row, 0);
  // The text colour of the default scheme: white (15) on black.
  const CellColour fg = terminal.Foreground(0, row), bg = terminal.Background(0, row);
  EXPECT_TRUE(fg.indexed);
  EXPECT_EQ(fg.index, 15);
  EXPECT_EQ(bg.index, 0);
}

// In an ASCII locale German letters are spelled out, the viewer's own
// texts and the document's alike.
TEST_F(ProgramTerminalTest, AnAsciiLocaleSpellsOutGermanLetters) {
  PtyTerminal terminal;
  ASSERT_TRUE(ProgramInTerminal::Start(terminal, "TEST.TXT", {"LANG=C", "LC_ALL=C"}));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile des Testtextes", 5000)) << terminal.Dump();
  EXPECT_TRUE(terminal.WaitForText("Zweite Zeile mit Umlaut: ae", 1000)) << terminal.Dump();
  EXPECT_GE(RowOf(terminal, "ESC : Verweis zurueck"), 0) << terminal.Dump();
}

// The menus open the three ways a terminal user has: Alt+letter (sent as
// ESC and the letter), F9 for the lone Alt key, and a click on the title.
TEST_F(ProgramTerminalTest, MenusOpenByAltLetterByF9AndByClick) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile des Testtextes", 5000)) << terminal.Dump();
  struct Way {
    const char* name;
    const char* typed;
  };
  const Way ways[] = {
      {"Alt+D",
       "\x1b"
       "d"},
      {"F9, then Enter", "\x1b[20~\r"},
      {"click on the title", "\x1b[<0;4;1M\x1b[<0;4;1m"},
  };
  for (const auto& w : ways) {
    terminal.Type(w.typed);
    EXPECT_TRUE(terminal.WaitForText("Programminfo", 3000)) << w.name << "\n" << terminal.Dump();
    terminal.Type("\x1b");
    terminal.Pump(300);
    EXPECT_LT(RowOf(terminal, "Programminfo"), 0) << w.name << ": ESC closes the menu\n" << terminal.Dump();
  }
}

TEST_F(ProgramTerminalTest, F10AndJaEndTheProgramAndRestoreTheTerminal) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile des Testtextes", 5000)) << terminal.Dump();
  terminal.Type("\x1b[21~");  // F10
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("J");
  ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
  ASSERT_TRUE(WIFEXITED(terminal.exitStatus));
  EXPECT_EQ(WEXITSTATUS(terminal.exitStatus), 0);
  EXPECT_TRUE(SameSettings(terminal.Initial(), terminal.Settings()));
  const std::string& out = terminal.Output();
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h"));
  EXPECT_GT(out.rfind("\x1b[?1006l"), out.rfind("\x1b[?1006h"));
}

TEST_F(ProgramTerminalTest, SigtermRestoresTheTerminal) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile des Testtextes", 5000)) << terminal.Dump();
  terminal.Signal(SIGTERM);
  ASSERT_TRUE(terminal.WaitForExit(5000));
  ASSERT_TRUE(WIFSIGNALED(terminal.exitStatus));
  EXPECT_EQ(WTERMSIG(terminal.exitStatus), SIGTERM);
  EXPECT_TRUE(SameSettings(terminal.Initial(), terminal.Settings()));
  const std::string& out = terminal.Output();
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h"));
}

}  // namespace
}  // namespace qor::e2e
