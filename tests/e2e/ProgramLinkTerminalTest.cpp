// A program link in a real terminal: what the program prints stays on the
// terminal's normal screen with the message box drawn over it, and only
// when the message is dismissed does the viewer's own screen come back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "support/IndexBuilder.h"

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

}  // namespace
}  // namespace qor::e2e
