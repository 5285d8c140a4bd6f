// The menu entries run their commands in the real program: the bar on
// row 0, the hint line on row 24, and what each entry does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Runs the whole program on the harness. The start text is added before Run, and its words on the
// screen tell a test that the page is showing.
class MenuCommandsTest : public ::testing::Test {
 protected:
  test::ProgramHarness program;
  void SetUp() override { program.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n"); }
};

TEST_F(MenuCommandsTest, TheBarAndTheHintLineOfTheProgram) {
  program.console.Idle();
  // Keys and checks are only queued until Run plays them in this order; the Idle before a check
  // gives the program a poll in which to draw.
  program.console.Check([&] {
    EXPECT_EQ(program.console.RowText(0).substr(0, 16), "  Datei  Setup  ");
    EXPECT_EQ(program.console.RowText(24).substr(0, 20), " F1 : Hilfe   F10 : ");
  });
  program.console.AltKey('S');
  program.console.Idle();
  program.console.Check([&] {
    EXPECT_TRUE(program.ScreenContains("Farbwerte speichern")) << program.ScreenDump();
    // Searching backwards from position 0 tests that the row starts with this text. The two blanks
    // at its end show that the status text under the hint was overwritten.
    EXPECT_EQ(program.console.RowText(24).rfind(" Hier können Sie die Farben des Programmes ändern  ", 0), 0u)
        << program.console.RowText(24);
  });
  program.console.Key(27);
  program.console.Idle();
  program.console.Check([&] {
    EXPECT_FALSE(program.ScreenContains("Farbwerte speichern"));
    EXPECT_TRUE(program.ScreenContains("Haupttext der Probe")) << "ESC closed the menu, not the program";
  });
  // Nothing in this script ends the program, so Run returns false; the test that chooses Ende
  // expects true.
  EXPECT_FALSE(program.Run());
}

TEST_F(MenuCommandsTest, EndeEndsAtOnceWithoutTheQuestion) {
  program.console.Idle();
  program.console.AltKey('D');
  // 'e' is the hotkey of Ende in the open menu and chooses it without Enter. No further key is
  // queued, so a question would go unanswered.
  program.console.Key('e');
  EXPECT_TRUE(program.Run());
  EXPECT_EQ(program.exitStatus, 0);
  EXPECT_FALSE(program.ScreenContains("Wollen Sie"));
  EXPECT_TRUE(program.console.shutDown);
}

TEST_F(MenuCommandsTest, ProgramminfoShowsTheInfoBox) {
  program.console.Idle();
  // The tap of Alt highlights Datei, the first Enter opens its pull-down and the second chooses
  // the highlighted first entry.
  program.console.AltTap();
  program.console.Key(13);
  program.console.Key(13);  // Enter on "Programminfo"
  program.console.Idle();
  // Starts as false and is tested after Run, so the test also fails if the script stops before the
  // check is reached.
  bool shown = false;
  program.console.Check([&] { shown = program.ScreenContains("QOR - Quorvane V 1.41"); });
  program.console.Key(' ');
  program.console.Idle();
  program.console.Check([&] { EXPECT_FALSE(program.ScreenContains("Quorvane V 1.41 für")); });
  EXPECT_FALSE(program.Run());
  EXPECT_TRUE(shown) << program.ScreenDump();
}

TEST_F(MenuCommandsTest, FarbwerteSpeichernWritesTheColourFile) {
  program.console.Idle();
  program.console.AltKey('S');
  // The hotkey is the 's' of "speichern", not the first letter of the entry.
  program.console.Key('s');
  program.console.Idle();
  EXPECT_FALSE(program.Run());
  std::string bytes;
  ASSERT_TRUE(program.files.Contents("/QOR.COL", bytes));
  EXPECT_EQ(bytes.size(), 33u);
}

TEST_F(MenuCommandsTest, EntriesOpenTheirDialogsAndESCLeavesThePageAsItWas) {
  struct Case {
    char menu;
    uint8_t entry;
    std::string shown;  // a text only that dialog shows
  };
  for (const Case& c :
       std::vector<Case>{{'D', 'l', " Laden "}, {'S', 'f', "Textfarbe"}, {'S', 'a', " Allgemeine Konfiguration "}}) {
    SCOPED_TRACE(c.shown);
    // Each case starts a program of its own, so no dialog can affect the next case; the fixture's
    // program is not run in this test.
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
    run.console.Idle();
    std::string before;
    // Taken while the program runs, after its first drawing. The dump after ESC must equal it, so
    // leftovers of the menu, the dialog or the hint would show.
    run.console.Check([&] { before = run.ScreenDump(); });
    run.console.AltKey(c.menu);
    run.console.Key(c.entry);
    run.console.Idle(2);
    bool opened = false;
    run.console.Check([&] { opened = run.ScreenContains(c.shown); });
    run.console.Key(27);
    run.console.Idle(2);
    run.console.Check([&] { EXPECT_EQ(run.ScreenDump(), before); });
    EXPECT_FALSE(run.Run());
    EXPECT_TRUE(opened);
  }
}

TEST_F(MenuCommandsTest, F1OpensTheHelpFromThePageAndFromAnOpenMenu) {
  program.console.Idle();
  program.console.Extended(0x3B);
  bool fromPage = false, fromMenu = false;
  program.console.Check([&] { fromPage = program.ScreenContains(" Hilfe 1 "); });
  // Two blanks take the help through both pages and close it, so the Alt key that follows reaches
  // the page again.
  program.console.Keys("  ");
  program.console.AltKey('D');
  program.console.Extended(0x3B);
  program.console.Check([&] { fromMenu = program.ScreenContains(" Hilfe 1 "); });
  program.console.Keys("  ");
  program.console.Idle();
  program.console.Check(
      [&] { EXPECT_TRUE(program.ScreenContains("Programminfo")) << "the menu is still open after the help"; });
  program.console.Key(27);
  EXPECT_FALSE(program.Run());
  EXPECT_TRUE(fromPage);
  EXPECT_TRUE(fromMenu);
}

}  // namespace
}  // namespace qor
