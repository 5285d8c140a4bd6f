// The demo set in the real viewer: every text loads with the lines, flags
// and links the tool meant, and every picture link opens its picture with
// its hot areas.
#include <gtest/gtest.h>

#include <cstring>

#include "DemoSources.h"
#include "authoring/HotAreaFiles.h"
#include "document/Document.h"
#include "pictures/PictureViewer.h"
#include "support/ProgramHarness.h"

namespace {

using qordoc::Bytes;

// Builds the demo set afresh for each test and compares two views of it: the index files the tool
// wrote, parsed again here, and the lists the viewer holds in memory after loading. A test creates
// a ProgramHarness, installs the files, queues idle time, keys and checks on the console, and only
// then calls Run. The check lambdas read the viewer's global state, so they have to be queued at
// the point where that state is expected.
class DemoInViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = qordoc::BuildFromSources(qordoc_test::DemoSources());
    ASSERT_TRUE(demo.Ok());
  }
  // Puts the built files in the root folder of one harness. Each loop pass has its own harness, so
  // this is needed again before every Run.
  void Install(qor::test::ProgramHarness& run) const {
    for (const auto& f : demo.files) run.files.AddFile("/" + f.name, f.bytes);
  }
  qordoc::BuildResult demo;
};

TEST_F(DemoInViewer, EveryTextLoadsAsBuilt) {
  for (const auto& f : demo.files) {
    if (!f.name.ends_with(".ZXT")) continue;
    SCOPED_TRACE(f.name);
    qordoc::Hypertext doc;
    qordoc::ParseIndexFile(*demo.Find(qordoc::IndexFileNameFor(f.name)), doc);
    std::vector<Bytes> lines = qordoc::IndexedLines(f.bytes);
    qor::test::ProgramHarness run;
    Install(run);
    run.console.Idle(2);
    // Expectations inside a queued lambda prove nothing if the lambda is not reached. The flag is
    // set as its first step, so a failing ASSERT, which leaves only the lambda, still counts as
    // reached.
    bool checked = false;
    run.console.Check([&] {
      checked = true;
      const qor::Line* line = qor::TheDocument().firstLine;
      // The index decides how many lines are expected: a group beyond the end of the text stands
      // for an empty line. The null test comes first in the body because both the comparisons and
      // the loop's own step read through the pointer.
      for (size_t i = 0; i < doc.groups.size(); ++i, line = line->next) {
        ASSERT_NE(line, nullptr) << "line " << i + 1;
        Bytes want = i < lines.size() ? lines[i] : Bytes();
        const auto& group = doc.groups[i];
        // Underscores under a link are expected as spaces. The span includes its last column:
        // column 3 with extent 4 covers columns 3 to 7. It stops early where the line is shorter.
        for (const auto& link : group.links)
          for (size_t c = link.column; c <= static_cast<size_t>(link.column) + link.extent && c < want.size(); ++c)
            if (want[c] == '_') want[c] = ' ';
        // A line of 80 characters may fill its field without a closing zero, so the length is
        // bounded.
        EXPECT_EQ(Bytes(line->text, strnlen(line->text, 80)), want) << "line " << i + 1;
        EXPECT_EQ(line->sectionBreak, (group.flags & qordoc::kSectionBreak) != 0) << "line " << i + 1;
        EXPECT_EQ(line->highlighted, (group.flags & qordoc::kHighlighted) != 0) << "line " << i + 1;
        size_t count = 0;
        for (const qor::Link* l = line->links; l; l = l->next, ++count) {
          // Guards the index into the built links when the viewer has too many; too few are caught
          // by the count after the loop.
          ASSERT_LT(count, group.links.size());
          const auto& built = group.links[count];
          EXPECT_EQ(l->column, built.column);
          EXPECT_EQ(l->extent, built.extent);
          EXPECT_EQ(Bytes(l->labelName, strnlen(l->labelName, 21)), built.label);
        }
        EXPECT_EQ(count, group.links.size()) << "line " << i + 1;
      }
      EXPECT_EQ(line, nullptr) << "more lines than the index has groups";
    });
    EXPECT_FALSE(run.Run({f.name}));
    EXPECT_TRUE(checked);
  }
}

// The tool's model of how the viewer cuts an indexed text into lines, which
// the check and the dump rely on, against the viewer's own loader.
TEST(QorDocViewerModel, IndexedLinesMatchTheViewersReading) {
  using namespace std::string_literals;
  // The pieces after \x1A are separate literals because a hex escape takes in every hex digit that
  // follows: "\x1Af" would be read as one character. The s suffix keeps the text behind an
  // embedded zero. The runs of 80, 85 and 160 characters meet the 80-column limit exactly, pass it
  // by five, and fill it twice.
  const Bytes cases[] = {
      "a\0b\r\nc\rd\ne\x1A"
      "f\r\ng\r\n"s,
      Bytes(80, 'x') +
          "\x1A"
          "zz\r\nnext\r\n",
      Bytes(80, 'x') +
          "\r\x1A"
          "zz\r\n",
      "a\r\x1A"
      "b\r\n"s,
      Bytes(85, 'y') + "\r\nb\r\n",
      Bytes(160, 'z') + "\r\n",
      "\x1A"
      "after\r\n"s,
      "no line end",
      "",
  };
  for (const Bytes& zxt : cases) {
    SCOPED_TRACE(zxt);
    const std::vector<Bytes> lines = qordoc::IndexedLines(zxt);
    qor::test::ProgramHarness run;
    run.files.AddFile("/T.ZXT", zxt);
    // A header line and five groups of two zero bytes and a CR, so five lines can be walked below
    // even when the text has fewer.
    run.files.AddFile("/T.QDA", "QORDOC Hypertext   1.20\r\n" + "\0\0\r\0\0\r\0\0\r\0\0\r\0\0\r"s);
    run.console.Idle(2);
    bool checked = false;
    run.console.Check([&] {
      checked = true;
      const qor::Line* line = qor::TheDocument().firstLine;
      for (size_t i = 0; i < 5; ++i, line = line->next) {
        ASSERT_NE(line, nullptr);
        const Bytes want = i < lines.size() ? lines[i] : Bytes();
        // The viewer's text is measured up to its first zero, so the expected line is cut there
        // too. Without a zero, find gives npos and the whole line stays.
        EXPECT_EQ(Bytes(line->text, strnlen(line->text, 80)), want.substr(0, want.find('\0'))) << "line " << i + 1;
      }
    });
    EXPECT_FALSE(run.Run({"T.ZXT"}));
    EXPECT_TRUE(checked);
  }
}

TEST_F(DemoInViewer, EveryPictureOpensWithItsHotAreas) {
  const char* pictures[] = {"KARTE.GIF", "SCHIRM.GIF", "STREIFEN.GIF", "PALETTE.GIF"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(pictures[k]);
    qordoc::HotAreaFile areas;
    qordoc::ParseHotAreaFile(*demo.Find(qordoc::IndexFileNameFor(pictures[k])), areas);
    qor::test::ProgramHarness run;
    Install(run);
    run.console.Idle(2);
    // Key 9 is Tab, 13 Enter and 27 Escape. The k-th picture is reached with k tabs, so the array
    // must keep the order of the links in BILDER.ZXT: STREIFEN.GIF, at index 2, takes two tabs and
    // then Enter.
    for (int tab = 0; tab < k; ++tab) run.console.Key(9);
    run.console.Key(13);
    run.console.Idle(2);
    int checked = 0;
    run.console.Check([&] {
      ++checked;
      const qor::PictureState& p = qor::ThePictureState();
      ASSERT_TRUE(p.pictureActive) << run.ScreenDump();
      EXPECT_STREQ(p.pictureFileName, pictures[k]);
      ASSERT_TRUE(p.hotAreasLoaded);
      size_t count = 1;
      // The hot areas form a ring. Counting starts at 1 for the current one and ends on coming
      // back to it, so a ring of three gives 3.
      for (const qor::HotArea* a = p.currentHotArea->next; a != p.currentHotArea; a = a->next) ++count;
      EXPECT_EQ(count, areas.records.size());
    });
    run.console.Key(27);
    run.console.Idle(2);
    run.console.Check([&] {
      ++checked;
      EXPECT_FALSE(qor::ThePictureState().pictureActive);
    });
    EXPECT_FALSE(run.Run({"BILDER.ZXT"}));
    // One check while the picture is open and one after Escape; both must have been reached.
    EXPECT_EQ(checked, 2);
  }
}

}  // namespace
