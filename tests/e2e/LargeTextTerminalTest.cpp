// A large text in a real terminal: the first page comes while the rest is
// still being read, and End right away shows the end of the whole text.
#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "PtyTerminal.h"

namespace qor::e2e {
namespace {

constexpr int kLines = 300000;

class LargeTextTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    std::string text;
    for (int i = 1; i <= kLines; ++i) text += "Zeile " + std::to_string(i) + " eines langen Textes\r\n";
    Write("LANG.ZXT", text);
  }
};

TEST_F(LargeTextTerminalTest, EndAtOnceShowsTheLastLine) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, "LANG.ZXT"));
  ASSERT_TRUE(terminal.WaitForText("Zeile 20 eines", 5000)) << terminal.Dump();
  terminal.Type("\x1b[F");  // End
  ASSERT_TRUE(terminal.WaitForText("Zeile " + std::to_string(kLines) + " eines", 5000)) << terminal.Dump();
  EXPECT_GE(RowOf(terminal, "Zeile " + std::to_string(kLines - 19) + " eines"), 0) << terminal.Dump();
  EXPECT_LT(RowOf(terminal, "Bitte warten."), 0) << "the wait box is gone again";
  terminal.Type("\x1b[H");  // Home
  ASSERT_TRUE(terminal.WaitForText("Zeile 1 eines", 3000)) << terminal.Dump();
}

}  // namespace
}  // namespace qor::e2e
