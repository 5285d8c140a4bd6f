// Reading in a real terminal: a link into another text and back, the link
// colours the terminal shows, the menus, the help over a dialog and a
// search typed as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "support/IndexBuilder.h"

namespace qor::e2e {
namespace {

class ReadingTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    // The link names B.ZXT; the file on disk is lower case.
    Write("HAUPT.ZXT", "Siehe Kapitel zwei.\r\nNoch eine Zeile\r\n");
    Write("HAUPT.QDA", test::IndexBuilder().Group(0).Link(0x0001, "", "b.zxt", 6, 12).End().Group(0).End().bytes);
    std::string chapter = "Kapitel zwei beginnt hier\r\n";
    for (int i = 0; i < 5; ++i) chapter += "Zeile ohne Besonderes\r\n";
    chapter +=
        "Die Gr\x94\xE1"
        "e dieses Fensters\r\n";  // "Größe" in code page 437
    Write("b.zxt", chapter);
  }
  bool Start(PtyTerminal& terminal) { return ProgramInTerminal::Start(terminal, "HAUPT.ZXT"); }
  static bool SameColour(const CellColour& a, const CellColour& b) {
    return a.indexed == b.indexed && a.index == b.index && a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

TEST_F(ReadingTerminalTest, FollowsALinkIntoAnotherTextAndBack) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Siehe Kapitel zwei.", 5000)) << terminal.Dump();
  terminal.Pump(200);
  const int row = RowOf(terminal, "Siehe Kapitel zwei.");
  ASSERT_GE(row, 0);
  // The selected link is drawn in colours of its own, different from the text.
  EXPECT_FALSE(SameColour(terminal.Background(6, row), terminal.Background(0, row)) &&
               SameColour(terminal.Foreground(6, row), terminal.Foreground(0, row)))
      << terminal.Dump();
  EXPECT_TRUE(SameColour(terminal.Background(6, row), terminal.Background(18, row)));

  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Kapitel zwei beginnt hier", 3000)) << terminal.Dump();
  EXPECT_TRUE(terminal.WaitForText("1. Ebene", 1000)) << terminal.Dump();

  terminal.Type("\x1b");
  ASSERT_TRUE(terminal.WaitForText("Siehe Kapitel zwei.", 3000)) << terminal.Dump();
  EXPECT_TRUE(terminal.WaitForText("Haupttext", 1000)) << terminal.Dump();
  EXPECT_LT(RowOf(terminal, "Kapitel zwei beginnt"), 0);
}

TEST_F(ReadingTerminalTest, SetupByAltSAndF9ThenProgramInfo) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Siehe Kapitel zwei.", 5000)) << terminal.Dump();
  terminal.Type("\x1bs");  // Alt+S
  ASSERT_TRUE(terminal.WaitForText("Farbwerte speichern", 3000)) << terminal.Dump();
  terminal.Type("\x1b");
  terminal.Pump(300);
  EXPECT_LT(RowOf(terminal, "Farbwerte speichern"), 0) << terminal.Dump();

  terminal.Type("\x1b[20~");  // F9 stands for a lone Alt: "Datei" is highlighted
  terminal.Pump(200);
  terminal.Type("\x1b[B");  // Down opens it
  ASSERT_TRUE(terminal.WaitForText("Programminfo", 3000)) << terminal.Dump();
  terminal.Type("\r");
  EXPECT_TRUE(terminal.WaitForText("Quorvane V 1.41", 3000)) << terminal.Dump();
}

TEST_F(ReadingTerminalTest, HelpInsideTheSearchAndAGermanWordTyped) {
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal));
  ASSERT_TRUE(terminal.WaitForText("Siehe Kapitel zwei.", 5000)) << terminal.Dump();
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("Kapitel zwei beginnt hier", 3000)) << terminal.Dump();

  terminal.Type("s");
  ASSERT_TRUE(terminal.WaitForText("Text suchen", 3000)) << terminal.Dump();
  terminal.Type("\x1bOP");  // F1
  ASSERT_TRUE(terminal.WaitForText("Hilfe 1", 3000)) << terminal.Dump();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitForText("Hilfe 2", 3000)) << terminal.Dump();
  terminal.Type(" ");
  terminal.Pump(300);
  EXPECT_LT(RowOf(terminal, "Hilfe 2"), 0) << terminal.Dump();
  EXPECT_GE(RowOf(terminal, "Text suchen"), 0) << "the dialog is still there\n" << terminal.Dump();

  terminal.Type(
      "Gr\xC3\xB6\xC3\x9F"
      "e");  // "Größe" as a UTF-8 terminal sends it
  terminal.Pump(200);
  terminal.Type("\x1b[21~");  // F10 starts the search
  ASSERT_TRUE(
      terminal.WaitForText("Die Gr\xC3\xB6\xC3\x9F"
                           "e dieses Fensters",
                           3000))
      << terminal.Dump();
  // The line found is the first line of the page (row 3).
  EXPECT_NE(terminal.Row(3).find("Die Gr"), std::string::npos) << terminal.Dump();
}

}  // namespace
}  // namespace qor::e2e
