// Ctrl-Z in a real terminal under a job-control shell: the viewer gives the
// terminal back and stops, as less and vim do; fg takes it again and shows
// exactly what was on the screen, in the page, a menu, a dialog and a picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <iterator>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "PtyTerminal.h"
#include "pictures/GifBuilder.h"
#include "support/IndexBuilder.h"

namespace qor::e2e {
namespace {

class JobControlTerminalTest : public ProgramInTerminal {
 protected:
  void SetUp() override {
    ProgramInTerminal::SetUp();
    Write("JOB.ZXT", "Bild zeigen\r\nNoch eine Zeile\r\n");
    Write("JOB.QDA", test::IndexBuilder().Group(0).Link(0x0001, "", "STREIFEN.GIF", 0, 4).End().Group(0).End().bytes);
    std::vector<uint8_t> pixels(640 * 480);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i % 640) / 40);
    const test::Bytes gif = test::MakeGif(test::GifShape{}, pixels);
    Write("STREIFEN.GIF", std::string(gif.begin(), gif.end()));
  }
  // A shell with job control runs the viewer; each time it stops, the shell
  // says so with a count and the status, and waits for a line before it runs
  // fg (written out: bash leaves a loop whose job stops).
  bool Start(PtyTerminal& terminal, int stops) {
    std::string script = "set -m; \"$0\" JOB.ZXT";
    for (int n = 1; n <= stops; ++n) script += "; echo \"GESTOPPT " + std::to_string(n) + " $?\"; read -r line; fg";
    script += "; echo \"ENDE $?\"";
    return terminal.Start({"/bin/bash", "-c", script, QOR_BINARY}, kTerminalEnvironment, directory_);
  }
};

TEST_F(JobControlTerminalTest, CtrlZStopsAndFgShowsTheSameScreenAgain) {
  struct Place {
    const char* name;
    const char* typed;  // what brings the viewer there
    const char* shown;  // ... and what shows it is there
    const char* leave;
  };
  const Place places[] = {
      {"the page", "", "Noch eine Zeile", ""},
      {"a menu", "\x1b[20~\r", "Programminfo", "\x1b"},
      {"a dialog", "f", "Textfarbe", "\x1b"},
      {"a picture", "\r", nullptr, "\x1b"},
  };
  PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, static_cast<int>(std::size(places))));
  ASSERT_TRUE(terminal.WaitForText("Bild zeigen", 5000)) << terminal.Dump();
  int stops = 0;
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    terminal.Type(p.typed);
    if (p.shown) {
      ASSERT_TRUE(terminal.WaitForText(p.shown, 3000)) << terminal.Dump();
    }
    terminal.Settle();
    const std::string before = terminal.Dump();
    if (!p.shown) {
      ASSERT_LT(terminal.RowOf("Bild zeigen"), 0) << "the picture is shown\n" << before;
    }
    terminal.Type("\x1a");
    const std::string stopped = "GESTOPPT " + std::to_string(++stops) + " 148";
    ASSERT_TRUE(terminal.WaitForText(stopped, 3000)) << terminal.Dump();
    terminal.Pump(200);
    EXPECT_TRUE(SameSettings(terminal.Initial(), terminal.Settings())) << "the shell has the terminal as it was";
    EXPECT_LT(terminal.RowOf("Noch eine Zeile"), 0) << "nothing of the viewer stays\n" << terminal.Dump();
    terminal.Type("\n");  // the shell runs fg
    terminal.Settle();
    EXPECT_EQ(terminal.Dump(), before) << "after fg";
    terminal.Type(p.leave);
    terminal.Settle();
  }
  terminal.Type("\x1b[21~");
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("J");
  ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
  EXPECT_GE(terminal.RowOf("ENDE 0"), 0) << terminal.Dump();
  EXPECT_TRUE(SameSettings(terminal.Initial(), terminal.Settings()));
}

// Started in the background and given the terminal a moment later (as a
// shell may do with a new job), the viewer waits for it rather than being
// stopped by its first setting of the terminal.
TEST_F(JobControlTerminalTest, GivenTheTerminalLateItIsNotStopped) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(
      {"/bin/bash", "-c", "set -m; \"$0\" JOB.ZXT & sleep 0.3; jobs; fg %1; echo \"ENDE $?\"", QOR_BINARY},
      kTerminalEnvironment, directory_));
  ASSERT_TRUE(terminal.WaitForText("Bild zeigen", 5000)) << terminal.Dump();
  terminal.Settle();
  terminal.Type("\x1b[21~");
  ASSERT_TRUE(terminal.WaitForText("Wollen Sie das Programm beenden ?", 3000)) << terminal.Dump();
  terminal.Type("J");
  ASSERT_TRUE(terminal.WaitForExit(5000)) << terminal.Dump();
  EXPECT_GE(terminal.RowOf("ENDE 0"), 0) << terminal.Dump();
  EXPECT_EQ(terminal.Output().find("Stopped"), std::string::npos) << terminal.Dump();
}

}  // namespace
}  // namespace qor::e2e
