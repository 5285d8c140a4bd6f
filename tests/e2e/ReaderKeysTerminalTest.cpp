// The reader keys in a real terminal: '/' typed and found, '=' and Ctrl-G
// on the bottom row, and 'y' sending the page to the clipboard as OSC 52, through
// tmux's passthrough when TMUX says the program runs inside it.
#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "platform/terminal/TerminalClipboard.h"

namespace qor::e2e {
namespace {

// Both tests read one 31-line text whose last line is the only one with "Schatz", so a page that
// starts there holds exactly one line to copy.
class ReaderKeysTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    std::string text = "Erste Zeile\r\n";
    // Counting from 2 keeps each number equal to its line: 1 first line + 29 here + 1 last line =
    // 31.
    for (int i = 2; i <= 30; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    text += "Hier steht der Schatz\r\n";
    Write("BUCH.ZXT", text);
  }
};

TEST_F(ReaderKeysTerminalTest, SearchPositionAndCopy) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, "BUCH.ZXT"));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile", 5000)) << terminal.Dump();
  // Typed in lower case although the text has "Schatz", so the search must ignore case to find it.
  terminal.Type("/schatz\r");
  ASSERT_TRUE(terminal.WaitForText("Hier steht der Schatz", 3000)) << terminal.Dump();
  EXPECT_EQ(RowOf(terminal, "Hier steht der Schatz"), 3) << "the hit is the page's first line";
  terminal.Type("=");
  EXPECT_TRUE(terminal.WaitForText("BUCH.ZXT  Zeile 31 von 31  100 %  Haupttext", 3000)) << terminal.Dump();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitForText("Kopiert: die Seite, 1 Zeile", 3000)) << terminal.Dump();
  // Looked for in the raw output, because an OSC 52 sequence draws nothing in the screen's cells.
  EXPECT_NE(terminal.Output().find(ClipboardSequence("Hier steht der Schatz\n", false)), std::string::npos);
  terminal.Type("\x07");  // Ctrl-G
  EXPECT_TRUE(terminal.WaitForText("BUCH.ZXT  Zeile 31 von 31", 3000)) << terminal.Dump();
}

TEST_F(ReaderKeysTerminalTest, InsideTmuxTheCopyGoesThroughThePassthrough) {
  PtyTerminal terminal;
  std::vector<std::string> environment = kTerminalEnvironment;
  // No tmux runs here; the variable alone has to make the program wrap its copy, which the true
  // passed to ClipboardSequence below expects.
  environment.push_back("TMUX=/tmp/tmux-0/default,1,0");
  ASSERT_TRUE(terminal.Start({QOR_BINARY, "BUCH.ZXT"}, environment, directory_));
  ASSERT_TRUE(terminal.WaitForText("Erste Zeile", 5000)) << terminal.Dump();
  terminal.Type(":31\r");
  ASSERT_TRUE(terminal.WaitForText("1. Ebene", 3000)) << terminal.Dump();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitForText("Kopiert: die Seite, 1 Zeile", 3000)) << terminal.Dump();
  EXPECT_NE(terminal.Output().find(ClipboardSequence("Hier steht der Schatz\n", true)), std::string::npos);
}

}  // namespace
}  // namespace qor::e2e
