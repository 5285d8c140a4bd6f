// A large text at start-up: the first page is shown at once and the rest
// is read in the main loop's idle turns. Keys are answered meanwhile; a
// command that needs lines not yet read first completes the load behind the
// wait box; the result is the screen a text read at once gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Document.h"
#include "document/Loader.h"
#include "platform/Machine.h"
#include "platform/machine/HeapBudget.h"
#include "screen/Input.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/LoadingModel.h"
#include "support/MemoryConsole.h"
#include "support/MemoryFileSystem.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

using test::IndexBuilder;
using test::ProgramHarness;

constexpr int kLines = 60000;  // several slices of the idle turns
constexpr int kNeedleLine = 41234;
constexpr int kAnchorLine = 52000;
constexpr int kTopAnchorLine = 3;  // anchor "Oben"
constexpr int kLinkOutLine = 25;   // a link to KLEIN.ZXT

// Counts the screens presented with the wait box on them.
class WatchingConsole : public MemoryConsole {
 public:
  void PresentText(const TextScreen& screen) override {
    MemoryConsole::PresentText(screen);
    for (int row = 0; row < kScreenRows; ++row)
      if (RowText(row).find("Datei wird geladen.") != std::string::npos) {
        ++waitBoxes;
        break;
      }
  }
  int waitBoxes = 0;
};

// Line 1 refers to an anchor far down; one line holds the word "Nadel".
void AddLargeText(MemoryFileSystem& files) {
  std::string text;
  IndexBuilder index;
  for (int i = 1; i <= kLines; ++i) {
    text += (i == 1 ? std::string("Zum Anker") : "Zeile " + std::to_string(i)) + (i == kNeedleLine ? " Nadel" : "") +
            "\r\n";
    index.Group(0);
    if (i == 1) index.Link(kLinkReference | kLinkSameDocument, "Tief", "", 0, 8);
    if (i == kAnchorLine) index.Link(0, "Tief", "", 0, 4);
    if (i == kTopAnchorLine) index.Link(0, "Oben", "", 0, 4);
    if (i == kLinkOutLine) index.Link(kLinkReference, "", "KLEIN.ZXT", 0, 4);
    index.End();
  }
  files.AddFile("/GROSS.ZXT", text);
  files.AddFile("/GROSS.QDA", index.bytes);
  // A small text whose one line leads to the anchor "Oben" of the large one.
  IndexBuilder small;
  small.Group(0).Link(kLinkReference, "Oben", "GROSS.ZXT", 0, 4).End();
  small.Group(0).Link(kLinkReference, "Nirgends", "GROSS.ZXT", 0, 4).End();
  files.AddFile("/KLEIN.ZXT", "Nach GROSS\r\nAuch dahin\r\n");
  files.AddFile("/KLEIN.QDA", small.bytes);
}

struct Viewer {
  WatchingConsole console;  // outlives the harness, which puts everything back
  ProgramHarness harness;
  Viewer() {
    InstallMachine(&console, &harness.files);
    AddLargeText(harness.files);
  }
  bool Start(const char* text = "GROSS.ZXT") { return harness.Run({text}); }
  std::string Row(int row) const { return console.RowText(row); }
  std::string Screen() const {
    std::string s;
    for (int row = 0; row < kScreenRows; ++row) s += console.RowText(row) + "\n";
    return s;
  }
};

// A key, or "S" typed into the search dialog, and so on.
using Keys = void (*)(MemoryConsole&);

TEST(ProgressiveLoadTest, ACommandNeedingLinesNotYetReadCompletesTheLoadFirst) {
  struct Case {
    const char* what;
    Keys keys;
    std::string topRow;  // what page row 1 shows afterwards
  };
  const std::vector<Case> cases = {
      {"End", [](MemoryConsole& c) { c.Extended(kScanEnd); }, "Zeile " + std::to_string(kLines - 19)},
      {"a search for a word further down",
       [](MemoryConsole& c) {
         c.Key('s');
         c.Keys("Nadel");
         c.Extended(kScanF10);
       },
       "Zeile " + std::to_string(kNeedleLine) + " Nadel"},
      {"a link to an anchor further down", [](MemoryConsole& c) { c.Key(kKeyEnter); },
       "Zeile " + std::to_string(kAnchorLine)},
  };
  for (const Case& c : cases) {
    for (bool waitFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (waitFirst ? ", after the load" : ", during the load"));
      Viewer run;
      bool loadingBefore = false;
      run.console.Idle(waitFirst ? 20 : 1);
      run.console.Check([&] { loadingBefore = LoadInProgress(); });
      c.keys(run.console);
      run.console.Idle();
      std::string screen;
      run.console.Check([&] {
        EXPECT_FALSE(LoadInProgress());
        screen = run.Screen();
        EXPECT_EQ(run.Row(3).substr(0, c.topRow.size()), c.topRow) << screen;
      });
      EXPECT_FALSE(run.Start());
      EXPECT_EQ(loadingBefore, !waitFirst);
      EXPECT_EQ(run.console.waitBoxes, waitFirst ? 0 : 1) << "the wait box is seen while the rest is read";
      EXPECT_EQ(test::LoadedLines().size(), static_cast<size_t>(kLines));
    }
  }
}

TEST(ProgressiveLoadTest, KeysDuringTheLoadAreAnsweredAtOnce) {
  Viewer run;
  bool loading = false;
  uint64_t before = 0;
  run.console.Check([&] {
    loading = LoadInProgress();
    EXPECT_EQ(run.Row(3).substr(0, 9), "Zum Anker") << run.Screen();
    before = run.console.NowMs();
  });
  run.console.Extended(kScanDown);
  run.console.Extended(kScanPgDn);
  run.console.Idle();
  run.console.Check([&] {
    EXPECT_TRUE(LoadInProgress()) << "the keys needed no more of the text";
    EXPECT_EQ(run.Row(3).substr(0, 8), "Zeile 22") << run.Screen();
    EXPECT_EQ(run.console.NowMs(), before) << "no poll paused while the load went on";
  });
  run.console.Extended(kScanF10);
  run.console.Check([&] {
    EXPECT_NE(run.Screen().find("Wollen Sie das Programm beenden ?"), std::string::npos) << run.Screen();
    EXPECT_TRUE(LoadInProgress());
  });
  run.console.Key('n');
  run.console.Idle(40);
  run.console.Check([&] {
    EXPECT_FALSE(LoadInProgress());
    EXPECT_EQ(run.Row(3).substr(0, 8), "Zeile 22") << "the page stays as it was";
  });
  EXPECT_FALSE(run.Start());
  EXPECT_TRUE(loading) << "the first page came before the rest of the text";
  EXPECT_EQ(run.console.waitBoxes, 0);
  EXPECT_EQ(test::LoadedLines().size(), static_cast<size_t>(kLines));
}

// Every load of a text reads its first page and leaves the rest to the idle
// turns, as start-up does: following a link into it and going back to it.
TEST(ProgressiveLoadTest, FollowingALinkAndGoingBackReadOnlyWhatThePageNeeds) {
  {
    SCOPED_TRACE("a link into the large text, to an anchor on its first page");
    Viewer run;
    run.console.Key(kKeyEnter);
    run.console.Check([&] {
      EXPECT_TRUE(LoadInProgress()) << "the rest of the text is still to be read";
      EXPECT_EQ(run.Row(3).substr(0, 7), "Zeile " + std::to_string(kTopAnchorLine)) << run.Screen();
    });
    run.console.Idle(40);
    run.console.Check([&] { EXPECT_FALSE(LoadInProgress()) << "the idle turns read the rest"; });
    EXPECT_FALSE(run.Start("KLEIN.ZXT"));
    EXPECT_EQ(run.console.waitBoxes, 0);
    EXPECT_EQ(test::LoadedLines().size(), static_cast<size_t>(kLines));
  }
  {
    SCOPED_TRACE("a link into the large text to an anchor it does not hold");
    Viewer run;
    run.console.Key(kKeyTab);
    run.console.Key(kKeyEnter);
    run.console.Check([&] {
      EXPECT_TRUE(LoadInProgress()) << "the index holds no such anchor: nothing more is read";
      EXPECT_EQ(run.Row(3).substr(0, 9), "Zum Anker") << run.Screen();
    });
    EXPECT_FALSE(run.Start("KLEIN.ZXT"));
    EXPECT_EQ(run.console.waitBoxes, 0);
  }
  {
    SCOPED_TRACE("back from the small text to the second page of the large one");
    Viewer run;
    run.console.Extended(kScanPgDn);
    run.console.Key(kKeyTab);
    run.console.Key(kKeyEnter);
    run.console.Check([&] { EXPECT_EQ(run.Row(3).substr(0, 10), "Nach GROSS") << run.Screen(); });
    run.console.Key(kKeyEsc);
    run.console.Check([&] {
      EXPECT_TRUE(LoadInProgress()) << "going back read no more than the page";
      EXPECT_EQ(run.Row(3).substr(0, 8), "Zeile 21") << run.Screen();
    });
    run.console.Idle(40);
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.console.waitBoxes, 0);
  }
}

bool ShowsUnreadable(const Viewer& run) {
  return run.Screen().find("Datei kann nicht gelesen werden") != std::string::npos;
}

// Every row of the page is the start of a line of the text as it was
// written, or empty: no byte that is not the file's.
void ExpectRowsFromTheText(const Viewer& run) {
  for (int row = 3; row <= 22; ++row) {
    const std::string shown = run.Row(row).substr(0, run.Row(row).find_last_not_of(' ') + 1);
    if (shown.empty()) continue;
    const bool known = shown.rfind("Zeile ", 0) == 0 || shown == "Zum Anker";
    EXPECT_TRUE(known) << "row " << row << ": " << shown;
  }
}

// The text is cut short under the viewer: during the load, and after it
// when lines that are no longer there are shown. The message comes once,
// the lines read stay, nothing shows bytes the file does not hold.
TEST(ProgressiveLoadTest, ATextCutShortWhileShownGivesTheMessageOnceAndKeepsWhatWasRead) {
  for (bool duringTheLoad : {true, false}) {
    SCOPED_TRACE(duringTheLoad ? "during the load" : "after the load");
    Viewer run;
    if (!duringTheLoad) run.console.Idle(40);
    run.console.Check([&] {
      EXPECT_EQ(LoadInProgress(), duringTheLoad);
      EXPECT_TRUE(run.harness.files.Truncate("/GROSS.ZXT", duringTheLoad ? 200000 : 0));
    });
    if (duringTheLoad) {
      run.console.Idle(40);
    } else {
      // The last page lies in a part of the file not read since.
      run.console.Extended(kScanEnd);
    }
    run.console.Check([&] { EXPECT_TRUE(ShowsUnreadable(run)) << run.Screen(); });
    run.console.Key(kKeyEnter);
    run.console.Idle(40);
    run.console.Extended(kScanHome);
    run.console.Extended(kScanEnd);
    run.console.Extended(kScanPgUp);
    run.console.Idle(5);
    run.console.Check([&] {
      EXPECT_FALSE(ShowsUnreadable(run)) << "the message comes once\n" << run.Screen();
      ExpectRowsFromTheText(run);
    });
    run.console.Extended(kScanHome);
    run.console.Check([&] {
      EXPECT_EQ(run.Row(3).substr(0, 9), duringTheLoad ? "Zum Anker" : "         ")
          << "what was read stays; lines no longer in the file are empty\n"
          << run.Screen();
    });
    EXPECT_FALSE(run.Start());
    // The index still describes every line; those past the text's end are empty.
    EXPECT_EQ(test::LoadedLines().size(), static_cast<size_t>(kLines));
  }
}

TEST(ProgressiveLoadTest, TheMemoryStopComesAtTheLineOfALoadAtOnce) {
  Viewer run;
  // Room for some thousands of lines, well past the first page.
  SetHeapBudget(13312 + 5000 * kLineRecordBytes);
  run.console.Idle(40);
  std::vector<test::ModelLine> inTurns;
  run.console.Check([&] {
    EXPECT_FALSE(LoadInProgress());
    inTurns = test::LoadedLines();
    // The same text read at once, with the same budget left.
    SetTextFile("GROSS.ZXT");
    LoadDocument(PageRedraw::kByCaller);
  });
  EXPECT_FALSE(run.Start());
  const std::vector<test::ModelLine> atOnce = test::LoadedLines();
  EXPECT_GT(inTurns.size(), 1000u);
  EXPECT_LT(inTurns.size(), static_cast<size_t>(kLines));
  EXPECT_EQ(inTurns, atOnce);
}

}  // namespace
}  // namespace qor
