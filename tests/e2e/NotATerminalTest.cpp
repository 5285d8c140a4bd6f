// The program where its output is no terminal it can drive: into a pipe,
// on a terminal without cursor addressing, or asked with --dump, it writes
// the text and ends; with standard input that is no terminal it still runs
// full-screen and reads the keys from the terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "support/IndexBuilder.h"

namespace qor::e2e {
namespace {

class NotATerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    // "Größe" and a box line in code page 437; the second line ends a section.
    Write("HAUPT.ZXT",
          "Die Gr\x94\xE1"
          "e \xC4\xC4 Siehe_Anhang\r\nverborgen\r\nZweiter Abschnitt\r\n");
    Write("HAUPT.QDA", test::IndexBuilder()
                           .Group(0)
                           .Link(0x0001, "", "HAUPT.ZXT", 13, 11)
                           .End()
                           .Group(0x0002)
                           .End()
                           .Group(0)
                           .End()
                           .bytes);
  }
  // Runs a shell command line in the terminal, qor as "$0".
  bool StartShell(PtyTerminal& terminal, const std::string& line,
                  const std::vector<std::string>& environment = kTerminalEnvironment) {
    return terminal.Start({"/bin/sh", "-c", line, QOR_BINARY}, environment, directory_);
  }
  static void ExpectEndedWith(PtyTerminal& terminal, int status) {
    ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
    ASSERT_TRUE(WIFEXITED(terminal.exitStatus));
    EXPECT_EQ(WEXITSTATUS(terminal.exitStatus), status);
  }
  static void ExpectTheTextWritten(const PtyTerminal& terminal) {
    const std::string& out = terminal.Output();
    EXPECT_NE(out.find("Die Gr\xC3\xB6\xC3\x9F"
                       "e \xE2\x94\x80\xE2\x94\x80 Siehe Anhang\r\n\f\r\nZweiter Abschnitt\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("verborgen"), std::string::npos);
    EXPECT_EQ(out.find("\x1b["), std::string::npos) << "no escape sequences: the screen was not taken over";
  }
};

TEST_F(NotATerminalTest, IntoAPipeTheTextIsWritten) {
  PtyTerminal terminal;
  ASSERT_TRUE(StartShell(terminal, "\"$0\" HAUPT.ZXT | cat; exit $?"));
  ExpectEndedWith(terminal, 0);
  ExpectTheTextWritten(terminal);
}

TEST_F(NotATerminalTest, OnATerminalThatCannotAddressTheCursor) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
  };
  const std::vector<Case> cases = {
      {"TERM=dumb", {"TERM=dumb", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}},
      {"no TERM at all", {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal terminal;
    ASSERT_TRUE(StartShell(terminal, "exec \"$0\" HAUPT.ZXT", c.environment));
    ExpectEndedWith(terminal, 0);
    ExpectTheTextWritten(terminal);
  }
}

TEST_F(NotATerminalTest, DumpWritesTheTextOnATerminalToo) {
  PtyTerminal terminal;
  ASSERT_TRUE(StartShell(terminal, "exec \"$0\" --dump HAUPT.ZXT"));
  ExpectEndedWith(terminal, 0);
  ExpectTheTextWritten(terminal);
}

TEST_F(NotATerminalTest, AMissingTextEndsWithStatusOne) {
  PtyTerminal terminal;
  ASSERT_TRUE(StartShell(terminal, "exec \"$0\" --dump FEHLT.ZXT"));
  ExpectEndedWith(terminal, 1);
  EXPECT_NE(terminal.Output().find("FEHLT.ZXT: Datei nicht gefunden"), std::string::npos) << terminal.Output();
}

TEST_F(NotATerminalTest, StandardInputThatIsNoTerminalLeavesTheKeysToTheTerminal) {
  PtyTerminal terminal;
  ASSERT_TRUE(StartShell(terminal, "exec \"$0\" HAUPT.ZXT < /dev/null"));
  ASSERT_TRUE(terminal.WaitForText("Siehe Anhang", 5000)) << terminal.Dump();
  EXPECT_TRUE(terminal.WaitForText("Haupttext", 1000)) << "the full screen: " << terminal.Dump();
  terminal.Type("\x1b");  // ESC on the main text asks the exit question
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("j");
  ExpectEndedWith(terminal, 0);
}

}  // namespace
}  // namespace qor::e2e
