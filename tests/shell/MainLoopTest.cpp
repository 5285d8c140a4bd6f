// The real program on the in-memory machine: start-up's choice of the first
// document, the ways out, and what the screen shows meanwhile.
#include <gtest/gtest.h>

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "screen/Input.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Runs the whole program against files and a console held in memory. A test adds its files, queues
// keys, idle polls and Check callbacks, and then calls Run, which plays the script. Everything
// must therefore be queued before Run, and flags set by the callbacks are read after it. Run
// returns true when the program ended by a confirmed exit question and false in the other runs
// checked here. Tests with a table of cases build a new harness for each case, so that files and
// queued input do not carry over.
class MainLoopTest : public ::testing::Test {
 protected:
  test::ProgramHarness program;

  void Text(const std::string& name, const std::string& firstLine) {
    program.files.AddFile("/" + name, firstLine + "\r\nzweite Zeile\r\n");
  }
  std::string FirstLine() const {
    Line* l = TheDocument().firstLine;
    return l ? std::string(l->text, strnlen(l->text, kLineCells)) : "<none>";
  }
};

TEST_F(MainLoopTest, StartupChoosesTheFirstDocument) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string loaded;  // first line of the document, "" for the empty page
    bool notFoundMessage;
  };
  // Directory order is the order of the upper-cased names: a.zxt, b.zxt,
  // C.ZXT, neither the order of creation nor that of the bytes themselves.
  const std::vector<Case> cases = {
      {"no argument: first *.ZXT in directory order", {}, "Text A", false},
      {"one argument that exists", {"b.zxt"}, "Text B", false},
      {"a name without '.' gets .TXT", {"HILFE"}, "Hilfetext", false},
      {"a '.' in a directory does not keep the .TXT away", {"v1.2/HILFE"}, "Hilfe 1.2", false},
      {"two arguments are both ignored", {"b.zxt", "hilfe.txt"}, "Text A", false},
      {"a missing file is reported, then the search", {"fehlt.zxt"}, "Text A", true},
      {"the search looks in the directory of the missing file", {"buch/fehlt.zxt"}, "Buch K", true},
      {"a missing directory has no text to offer", {"nirgends/fehlt.zxt"}, "", true},
  };
  // The files are created in an order that differs from the expected one. In /buch, z.zxt is added
  // before k.zxt, yet the search must come up with "Buch K".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.files.AddFile("/C.ZXT", "Text C\r\n");
    run.files.AddFile("/b.zxt", "Text B\r\n");
    run.files.AddFile("/a.zxt", "Text A\r\n");
    run.files.AddFile("/HILFE.TXT", "Hilfetext\r\n");
    run.files.AddFile("/v1.2/HILFE.TXT", "Hilfe 1.2\r\n");
    run.files.AddFile("/buch/z.zxt", "Buch Z\r\n");
    run.files.AddFile("/buch/k.zxt", "Buch K\r\n");
    bool messageSeen = false;
    // The message stays until a key is pressed, so the look at the screen is queued before Enter.
    // Enter is queued only where a message is due, or it would go to the page instead.
    if (c.notFoundMessage) {
      run.console.Check([&] { messageSeen = run.ScreenContains("Datei nicht gefunden"); });
      run.console.Key(13);
    }
    run.console.Idle(3);
    run.console.Check([&] { EXPECT_EQ(FirstLine(), c.loaded) << run.ScreenDump(); });
    EXPECT_FALSE(run.Run(c.arguments));
    EXPECT_EQ(messageSeen, c.notFoundMessage);
  }
}

TEST_F(MainLoopTest, AnUnreadableTextAtStartUpIsReportedThenTheSearchFollows) {
  struct Case {
    const char* what;
    std::string unreadable;  // host path
    std::string named;       // the argument
    std::string loaded;      // first line of what is shown, "" for the empty page
  };
  const std::vector<Case> cases = {
      {"the text", "/x.txt", "x.txt", "Text A"},
      {"its index", "/x.QDA", "x.txt", "Text A"},
      {"a *.ZXT that is also the first of the search", "/a.zxt", "a.zxt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.files.AddFile("/a.zxt", "Text A\r\n");
    run.files.AddFile("/b.zxt", "Text B\r\n");
    run.files.AddFile("/x.txt", "Text X\r\n");
    run.files.AddFile("/x.QDA", "kein Index");
    run.files.SetReadable(c.unreadable, false);
    // Leaves the unreadable file as the only *.ZXT. The program fails on it as the argument, then
    // meets it again in the search, and must end on the empty page without a second message.
    if (c.unreadable == "/a.zxt") run.files.Remove("/b.zxt");
    // Counts runs of the first callback. It would stay 0 if the script never got that far, and the
    // checks inside the callback would then have tested nothing.
    int messages = 0;
    run.console.Check([&] {
      EXPECT_TRUE(run.ScreenContains("Datei kann nicht gelesen werden")) << run.ScreenDump();
      EXPECT_FALSE(run.ScreenContains("Datei nicht gefunden"));
      ++messages;
    });
    run.console.Key(13);
    run.console.Idle(3);
    run.console.Check([&] {
      EXPECT_FALSE(run.ScreenContains("Datei kann nicht gelesen werden")) << "one message only\n" << run.ScreenDump();
      EXPECT_EQ(FirstLine(), c.loaded);
    });
    EXPECT_FALSE(run.Run({c.named}));
    EXPECT_EQ(messages, 1);
  }
}

TEST_F(MainLoopTest, WithoutAnyTextThePageIsEmpty) {
  program.console.Idle(2);
  program.console.Check([&] {
    // The empty page is one line without text, not a document without lines. A null here leaves
    // the callback before the next check follows the pointer.
    ASSERT_NE(TheDocument().firstLine, nullptr);
    EXPECT_EQ(TheDocument().firstLine->next, nullptr);
    EXPECT_EQ(FirstLine(), "");
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(MainLoopTest, TheExitQuestion) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> ask;
    uint8_t answer;
    bool ends;
  };
  // The same key can ask or answer: 27 on the main text brings up the question, while 27 in the
  // box declines it. Letters are tried in both cases, and 13 takes the preselected Ja.
  const std::vector<Case> cases = {
      {"F10, Ja", [](MemoryConsole& c) { c.Extended(kScanF10); }, 'j', true},
      {"F10, Nein", [](MemoryConsole& c) { c.Extended(kScanF10); }, 'N', false},
      {"e, Enter on Ja", [](MemoryConsole& c) { c.Key('e'); }, 13, true},
      {"E, ESC", [](MemoryConsole& c) { c.Key('E'); }, 27, false},
      {"ESC on the main text", [](MemoryConsole& c) { c.Key(27); }, 'J', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
    // Lets the program reach its main loop with the text on screen before the question is asked.
    run.console.Idle();
    c.ask(run.console);
    run.console.Idle(2);
    bool asked = false;
    run.console.Check([&] { asked = run.ScreenContains("Wollen Sie das Programm beenden ?"); });
    run.console.Key(c.answer);
    run.console.Idle(2);
    run.console.Check([&] {
      EXPECT_FALSE(run.ScreenContains("Wollen Sie")) << "the box is gone";
      EXPECT_TRUE(run.ScreenContains("Haupttext der Probe")) << run.ScreenDump();
    });
    EXPECT_EQ(run.Run(), c.ends);
    EXPECT_TRUE(asked) << run.ScreenDump();
    if (c.ends) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_TRUE(run.console.shutDown) << "the console is given back";
    }
  }
}

// An idle program waits for input without a time limit; only while the
// clock has work (a held mouse button repeats) does a wait end by itself,
// and while the text is still being read no poll waits at all.
TEST_F(MainLoopTest, IdleWaitsHaveNoTimeLimitUnlessTheClockHasWork) {
  std::string text;
  // About 509,000 bytes. The text must be long enough that loading still goes on after the first
  // two idle polls.
  for (int i = 0; i < 40000; ++i) text += "Zeile " + std::to_string(i) + "\r\n";  // a few slices
  program.files.AddFile("/lang.zxt", text);
  std::vector<int> loading, idle, held, released;
  // Copies the waits recorded since mark and moves mark to the end, so each phase sees its own.
  // With mark at 5 and 12 waits recorded, into gets numbers 5 to 11 and mark becomes 12.
  auto waitsSince = [this](size_t& mark, std::vector<int>& into) {
    into.assign(program.console.waits.begin() + static_cast<long>(mark), program.console.waits.end());
    mark = program.console.waits.size();
  };
  size_t mark = 0;
  bool stillLoading = false;
  program.console.Idle(2);
  program.console.Check([&] {
    stillLoading = LoadInProgress();
    waitsSince(mark, loading);
  });
  // Enough polls to finish the load and then wait at least once. Polls made during loading record
  // no wait, so they do not disturb the idle list.
  program.console.Idle(12);
  program.console.Check([&] { waitsSince(mark, idle); });
  program.console.MousePress(10, 23);  // on the lower mouse bar
  program.console.Idle(3);
  program.console.Check([&] { waitsSince(mark, held); });
  program.console.MouseRelease(10, 23);
  program.console.Idle(3);
  program.console.Check([&] { waitsSince(mark, released); });
  program.Run({"lang.zxt"});
  // Without this the next check would prove little, since a load that was already over would not
  // show how its slices are polled.
  EXPECT_TRUE(stillLoading) << "the text takes more than two slices";
  EXPECT_TRUE(loading.empty()) << "the load's slices go on without a pause";
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(idle.empty());
  for (int w : idle) EXPECT_EQ(w, kWaitForInput);
  ASSERT_FALSE(held.empty());
  for (int w : held) EXPECT_GT(w, 0) << "a held button repeats by the clock";
  ASSERT_FALSE(released.empty());
  // Only the last wait counts, because the first ones after the mark may still come from the time
  // before the release was handled.
  EXPECT_EQ(released.back(), kWaitForInput);
}

}  // namespace
}  // namespace qor
