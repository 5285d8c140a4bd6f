// A program link in a real terminal: what the program prints stays on the
// terminal's normal screen with the message box drawn over it, and only
// when the message is dismissed does the viewer's own screen come back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "support/IndexBuilder.h"

#include <vterm.h>

namespace qor::e2e {
namespace {

class ProgramLinkTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    Write("LAUF.ZXT", "Programm starten\r\nNoch eine Zeile\r\n");
    Write("LAUF.QDA", test::IndexBuilder().Group(0).Link(0x0005, "", "AUSGABE.SH", 0, 8).End().Group(0).End().bytes);
    Write("ausgabe.sh", "#!/bin/sh\necho Zeile vom Programm\necho zweite Zeile vom Programm\n");
    chmod((directory_ + "/ausgabe.sh").c_str(), 0755);
  }
};

TEST_F(ProgramLinkTerminalTest, TheProgramsOutputStaysUnderTheMessage) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, "LAUF.ZXT"));
  ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
  terminal.Pump(200);
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Das Programm wurde beendet", 5000)) << terminal.Dump();
  terminal.Pump(200);
  const int line = RowOf(terminal, "Zeile vom Programm");
  EXPECT_GE(line, 0) << "the program's output is on the screen with the box\n" << terminal.Dump();
  EXPECT_GE(RowOf(terminal, "zweite Zeile vom Programm"), 0) << terminal.Dump();
  EXPECT_LT(RowOf(terminal, "Programm starten"), 0) << "the viewer's page is not shown meanwhile\n" << terminal.Dump();
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
  terminal.Pump(200);
  EXPECT_LT(RowOf(terminal, "Zeile vom Programm"), 0) << "back on the viewer's own screen\n" << terminal.Dump();
  EXPECT_LT(RowOf(terminal, "Das Programm wurde beendet"), 0) << terminal.Dump();
}

// The shell gets its screen back clean: the program's output where it
// wrote it, the message box gone, and what the shell prints next in its
// own colours just below the last program's output, after two runs too.
TEST_F(ProgramLinkTerminalTest, TheShellContinuesBelowTheOutputInItsOwnColours) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start({"/bin/sh", "-c", "\"$0\" LAUF.ZXT; printf NACHHER", QOR_BINARY}, kTerminalEnvironment,
                             directory_));
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
    terminal.Pump(200);
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitForText("Das Programm wurde beendet", 5000)) << terminal.Dump();
    terminal.Pump(200);
    // The second run writes on from where the first left off, in the
    // terminal's own colours.
    const int row = 1 + 2 * run;
    ASSERT_EQ(terminal.Row(row), "zweite Zeile vom Programm") << terminal.Dump();
    EXPECT_TRUE(terminal.Foreground(0, row).defaultColour) << "run " << run;
    EXPECT_TRUE(terminal.Background(0, row).defaultColour) << "run " << run;
    terminal.Type("\r");
  }
  ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
  terminal.Type("\x1b[21~");
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("J");
  ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
  EXPECT_EQ(terminal.Row(4), "NACHHER") << terminal.Dump();
  EXPECT_EQ(terminal.Row(3), "zweite Zeile vom Programm") << terminal.Dump();
  EXPECT_TRUE(terminal.Foreground(0, 4).defaultColour);
  EXPECT_TRUE(terminal.Background(0, 4).defaultColour);
  EXPECT_TRUE(terminal.Background(7, 4).defaultColour) << "the cell after the shell's text";
  for (int r = 5; r < 25; ++r) {
    EXPECT_EQ(terminal.Row(r), "") << "the message box is erased\n" << terminal.Dump();
    for (int c = 0; c < 80; c += 7) EXPECT_TRUE(terminal.Background(c, r).defaultColour) << c << "," << r;
  }
}

// A program that leaves the cursor keys and the keypad in application mode
// does not change what keys send to the viewer's menus, nor to the shell
// after the viewer.
TEST_F(ProgramLinkTerminalTest, KeypadModesAProgramLeavesAreReset) {
  Write("ausgabe.sh", "#!/bin/sh\nprintf '\\033[?1h\\033=\\033[4h'\necho Zeile vom Programm\n");
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, "LAUF.ZXT"));
  ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
  terminal.Pump(200);
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Das Programm wurde beendet", 5000)) << terminal.Dump();
  terminal.Pump(200);
  auto expectNormalModes = [&](const char* when) {
    EXPECT_EQ(terminal.KeyBytes(VTERM_KEY_UP), "\x1b[A") << when;
    EXPECT_EQ(terminal.KeyBytes(VTERM_KEY_KP_1), "1") << when;
  };
  expectNormalModes("under the message");
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
  terminal.Pump(200);
  expectNormalModes("back in the viewer");
  terminal.Type("\x1b[21~");
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("J");
  ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
  expectNormalModes("after the viewer");
}

// Every way a start can fail ends in the message, and the viewer goes on
// with its text and the terminal as before: the child may have taken the
// terminal's foreground before its exec failed.
class ProgramThatCannotStart : public ProgramInTerminal {
 protected:
  void Link(const std::string& target) {
    Write("START.ZXT", "Programm starten\r\nNoch eine Zeile\r\n");
    Write("START.QDA", test::IndexBuilder().Group(0).Link(0x0005, "", target, 0, 8).End().Group(0).End().bytes);
  }
  void Executable(const std::string& name, const std::string& bytes, mode_t mode) {
    Write(name, bytes);
    chmod((directory_ + "/" + name).c_str(), mode);
  }
};

TEST_F(ProgramThatCannotStart, ShowsTheMessageAndTheViewerGoesOn) {
  struct Case {
    const char* name;
    const char* target;
    std::vector<std::string> environment;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", "FEHLT.SH", {}, "Datei nicht gefunden"},
      {"not executable", "NICHT.SH", {}, "Konnte das Programm nicht starten. Sorry !"},
      {"not a valid executable", "KAPUTT.EXE", {}, "Konnte das Programm nicht starten. Sorry !"},
      {"missing script interpreter", "OHNE.SH", {}, "Konnte das Programm nicht starten. Sorry !"},
      {"batch file, COMSPEC names no interpreter",
       "LAUF.BAT",
       {"COMSPEC=/nicht/da/command"},
       "Konnte das Programm nicht starten. Sorry !"},
      {"batch file, COMSPEC names a directory",
       "LAUF.BAT",
       {"COMSPEC=/tmp"},
       "Konnte das Programm nicht starten. Sorry !"},
      // A directory is no file to run: it is not found as one.
      {"a directory", "ORDNER", {}, "Datei nicht gefunden"},
  };
  Executable("nicht.sh", "#!/bin/sh\necho nie\n", 0644);
  Executable("kaputt.exe",
             std::string("\x7f"
                         "ELF\x02\x01\x01\0\0\0\0\0",
                         12),
             0755);
  Executable("ohne.sh", "#!/nicht/da/interpreter\necho nie\n", 0755);
  Executable("lauf.bat", "echo nie\r\n", 0755);
  MakeDirectory("ordner");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Link(c.target);
    PtyTerminal terminal;
    ASSERT_TRUE(Start(terminal, "START.ZXT", c.environment));
    ASSERT_TRUE(terminal.WaitForText("Programm starten", 5000)) << terminal.Dump();
    terminal.Pump(200);
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitForText(c.message, 5000)) << terminal.Dump();
    ASSERT_FALSE(terminal.WaitForExit(300)) << "the viewer ended with status " << terminal.exitStatus;
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitForText("Noch eine Zeile", 5000)) << terminal.Dump();
    terminal.Pump(300);
    EXPECT_LT(RowOf(terminal, "Sorry"), 0) << terminal.Dump();
    ASSERT_FALSE(terminal.WaitForExit(300)) << "the viewer ended with status " << terminal.exitStatus;
    // It still reads its keys: F10 and "Ja" end it normally.
    terminal.Type("\x1b[21~");
    ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
    terminal.Type("J");
    ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
    ASSERT_TRUE(WIFEXITED(terminal.exitStatus)) << "status " << terminal.exitStatus;
    EXPECT_EQ(WEXITSTATUS(terminal.exitStatus), 0);
    EXPECT_TRUE(SameSettings(terminal.Initial(), terminal.Settings()));
  }
}

}  // namespace
}  // namespace qor::e2e
