// The loader on small byte fixtures: text file and link index built here,
// field by field, then loaded through the real file service.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "document/Loader.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/MachineMemory.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

using test::IndexBuilder;

uint64_t DataInUseNow() {
  std::string status;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char buffer[8192];
    status.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  return DataInUseFrom(status);
}

// Runs the real loader over files held in the harness's file service. The helpers read the result
// back from the global document, so a test can load several times and only the last load is
// visible.
class LoaderTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;

  // Registers the files in the root, then loads by name. A null index adds none, but one
  // registered by an earlier call under the same name stays, so a plain load that follows an
  // indexed one needs a fresh name. The empty document is made only when none exists; later calls
  // load over the previous one.
  void Load(const std::string& text, const std::string* index, const std::string& name = "T.ZXT") {
    machine.files.AddFile("/" + name, text);
    if (index) machine.files.AddFile("/" + IndexFileNameFor(name), *index);
    if (!TheDocument().firstLine) NewEmptyDocument();
    SetTextFile(name);
    LoadDocument(PageRedraw::kByCaller);
  }
  void Load(const std::string& text, const IndexBuilder& index) { Load(text, &index.bytes); }

  // The length is bounded by kLineCells because a line that fills all its cells need not end in a
  // NUL.
  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (Line* l = TheDocument().firstLine; l; l = l->next) texts.emplace_back(l->text, strnlen(l->text, kLineCells));
    return texts;
  }
  // Counts from 0 and returns null past the last line; callers check the number of lines first or
  // rely on their fixture.
  static Line* LineAt(int n) {
    Line* l = TheDocument().firstLine;
    while (n-- > 0 && l) l = l->next;
    return l;
  }
};

TEST_F(LoaderTest, ReadsTheDocumentedExample) {
  IndexBuilder index;
  // The extent counts the cells after the first one: column 6 with extent 7 covers columns 6 to
  // 13, the eight characters of "Anhang_A". That range includes the underscore in column 12, which
  // is therefore expected as a blank.
  index.Group(0).Link(0x0003, "Anh1", "", 6, 7).End();
  index.Group(0).Link(0x0000, "Anh1", "", 0, 7).End();
  Load("Siehe Anhang_A.\r\nAnhang A\r\n", index);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Siehe Anhang A.", "Anhang A"}));
  Link* ref = LineAt(0)->links;
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->IsReference());
  EXPECT_TRUE(ref->SameDocument());
  EXPECT_STREQ(ref->labelName, "Anh1");
  EXPECT_EQ(ref->column, 6);
  EXPECT_EQ(ref->extent, 7);
  Link* anchor = LineAt(1)->links;
  ASSERT_NE(anchor, nullptr);
  EXPECT_FALSE(anchor->IsReference());
  EXPECT_EQ(TheDocument().topLine, TheDocument().firstLine);
}

TEST_F(LoaderTest, PlainFormLineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string a200(200, 'a');
  // The 79 characters and the LF fill exactly 80 cells, so the wrap falls right after the LF; the
  // second LF stays inside its line.
  const std::string lf80 = std::string(79, 'x') + "\n" + "y\nz";
  const std::vector<Case> cases = {
      {"200 characters wrap into 80, 80, 40",
       a200 + "\r\n",
       {std::string(80, 'a'), std::string(80, 'a'), std::string(40, 'a')}},
      {"CR LF at the end gives no empty last line", "eins\r\nzwei\r\n", {"eins", "zwei"}},
      {"no CR LF at the end keeps the last line", "eins\r\nzwei", {"eins", "zwei"}},
      {"a lone CR ends a line", "a\rb\r\n", {"a", "b"}},
      {"LF-only ends are characters and wrap", lf80, {std::string(79, 'x') + "\n", "y\nz"}},
      {"exactly 80 characters then CR LF", std::string(80, 'q') + "\r\nr\r\n", {std::string(80, 'q'), "r"}},
      {"0x1A ends the text",
       "oben\r\n\x1A"
       "danach\r\n",
       {"oben"}},
      {"empty file is one empty line", "", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.text, nullptr);
    EXPECT_EQ(Texts(), c.lines);
  }
}

TEST_F(LoaderTest, HeaderVersions) {
  struct Case {
    std::string header;
    bool accepted;
  };
  // Puts the version text at offset 19. "1.10" thus ends at 23 characters, and whatever follows it
  // does not matter.
  const std::string pad(19, '-');
  const std::vector<Case> cases = {
      {pad + "1.10", true},  {pad + "1.20", true}, {pad + "1.10 und mehr Text", true},
      {pad + "1.1", true},    // exactly 22 characters
      {pad + "1.1 ", false},  // a blank after the three characters
      {pad + "1.30", false}, {pad + "1.2", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    IndexBuilder index(c.header);
    index.Group(0).End().Group(0).End();
    Load("eins\r\nzwei\r\n", index);
    // A rejected header does not fall back to plain loading as a missing index does: the text is
    // not shown and one empty line remains.
    if (c.accepted)
      EXPECT_EQ(Texts(), (std::vector<std::string>{"eins", "zwei"}));
    else
      EXPECT_EQ(Texts(), (std::vector<std::string>{""}));
  }
}

TEST_F(LoaderTest, TheIndexSetsTheNumberOfLines) {
  IndexBuilder three;
  // One group stands for one line. Bit 0x0002 must arrive as sectionBreak and 0x0004 as
  // highlighted, each without setting the other.
  three.Group(0).End().Group(0x0002).End().Group(0x0004).End();
  Load("1\r\n2\r\n3\r\n4\r\n5\r\n", three);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FALSE(LineAt(0)->sectionBreak);
  EXPECT_TRUE(LineAt(1)->sectionBreak);
  EXPECT_TRUE(LineAt(2)->highlighted);
  EXPECT_FALSE(LineAt(2)->sectionBreak);

  // With fewer text lines than groups, the third group still gets its line, which stays empty.
  Load("1\r\n2\r\n", three);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", ""}));
}

TEST_F(LoaderTest, IndexedLineRules) {
  IndexBuilder four;
  // Plain loading would take the line count from the text; here four groups are needed to see four
  // lines.
  four.Group(0).End().Group(0).End().Group(0).End().Group(0).End();
  // A full 80-cell line drops its CR LF; a NUL ends a line and what follows
  // begins the next; a lone LF is a character; 0x1A ends the text for good.
  const std::string text = std::string(80, 'v') + "\r\nab" + std::string(1, '\0') + "cd\r\ne\nf\r\n\x1Aweg\r\n";
  // The NUL was added as a one-character std::string, since a literal containing it would be cut
  // off at that point.
  Load(text, four);
  const std::vector<std::string> lines = Texts();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(80, 'v'));
  EXPECT_EQ(lines[1], "ab");
  EXPECT_EQ(lines[2], "cd");
  EXPECT_EQ(lines[3], "e\nf");
}

TEST_F(LoaderTest, UnderscoresWithinALinkBecomeBlanks) {
  struct Case {
    uint8_t extent;
    std::string shown;
  };
  // The link starts at column 6, and the underscores are in columns 10 and 16. Extent 3 ends at
  // column 9 and changes neither, extent 4 just reaches column 10, and extent 11 ends at column 17
  // and changes both.
  for (const Case& c : {Case{3, "Siehe Neue_Datei_X"}, Case{4, "Siehe Neue Datei_X"}, Case{11, "Siehe Neue Datei X"}}) {
    SCOPED_TRACE(static_cast<int>(c.extent));
    IndexBuilder index;
    index.Group(0).Link(0x0001, "", "neue.zxt", 6, c.extent).End();
    Load("Siehe Neue_Datei_X\r\n", index);
    EXPECT_EQ(Texts()[0], c.shown);
  }
}

TEST_F(LoaderTest, TargetsAreUpperCasedLabelsKeepTheirCase) {
  IndexBuilder index;
  index.Group(0)
      .Link(0x0001, "Kapitel", "bild.gif", 0, 3)
      .Link(0x0001, "x", "\x84\x94\x81\x82\x86\x87\x91\xA4z", 5, 1)
      .End();
  Load("abcdefg\r\n", index);
  Link* first = LineAt(0)->links;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->target, "BILD.GIF");
  EXPECT_STREQ(first->labelName, "Kapitel");
  ASSERT_NE(first->next, nullptr);
  // Upper-casing goes beyond ASCII and follows code page 437: 0x84 becomes 0x8E, for example,
  // while the plain z becomes Z.
  EXPECT_STREQ(first->next->target, "\x8E\x99\x9A\x90\x8F\x80\x92\xA5Z");
}

TEST_F(LoaderTest, LinksOfOneColumnKeepTheFileOrder) {
  IndexBuilder index;
  // Sorting by column must be stable: b and e share column 2, a and c share column 5, and d is at
  // 9, which gives "beacd".
  index.Group(0)
      .Link(1, "a", "", 5, 0)
      .Link(1, "b", "", 2, 0)
      .Link(1, "c", "", 5, 0)
      .Link(1, "d", "", 9, 0)
      .Link(1, "e", "", 2, 0)
      .End();
  Load("0123456789\r\n", index);
  std::string order;
  for (Link* l = LineAt(0)->links; l; l = l->next) order += l->labelName;
  EXPECT_EQ(order, "beacd");
}

TEST_F(LoaderTest, OverLongFieldsAreConsumedAndClipped) {
  IndexBuilder index;
  const std::string label(30, 'L');
  const std::string target(60, 't');
  index.Group(0).Link(1, label, target, 70, 200).End();   // column + extent wraps in 8 bits
  // 75 + 40 = 115 lies beyond the line, so only the five cells 75 to 79 turn into blanks.
  index.Group(0).Link(1, "zwei", "z.zxt", 75, 40).End();  // past column 79
  index.Group(0x0004).End();
  const std::string line1 = std::string(79, '_') + "_";
  Load(line1 + "\r\n" + std::string(80, '_') + "\r\ndrei\r\n", index);
  const std::vector<std::string> lines = Texts();
  // Clipping must still read the whole field from the file. If the surplus label or target bytes
  // were left unread, the next group would start in the middle of them.
  ASSERT_EQ(lines.size(), 3u) << "the file must stay in step";
  Link* first = LineAt(0)->links;
  ASSERT_NE(first, nullptr);
  // Compared by size rather than as a C string, because a clipped name fills its field with no
  // room for a NUL.
  EXPECT_EQ(std::string(first->labelName, kLabelSize), std::string(kLabelSize, 'L'));
  EXPECT_EQ(std::string(first->target, kTargetSize), std::string(kTargetSize, 'T'));
  // 70 + 200 = 270, which is 14 in 8 bits: no cell from 70 to 14 exists.
  EXPECT_EQ(lines[0], std::string(80, '_'));
  EXPECT_EQ(lines[1], std::string(75, '_') + std::string(5, ' '));
  EXPECT_STREQ(LineAt(1)->links->labelName, "zwei");
  EXPECT_TRUE(LineAt(2)->highlighted);
}

// A line's links as text: label, target, flags, column and extent of each in
// chain order.
std::string LinksOf(Line* line) {
  std::string all;
  for (const Link* l = line->links; l; l = l->next)
    all += std::string(l->labelName, strnlen(l->labelName, kLabelSize)) + "|" +
           std::string(l->target, strnlen(l->target, kTargetSize)) + "|" + std::to_string(l->flags) + "|" +
           std::to_string(l->column) + "|" + std::to_string(l->extent) + ";";
  return all;
}

// Groups of one to eight links: up to seven are read from the index file
// when looked at, more stay packed in memory; both give the same records.
IndexBuilder GroupsOfLinks(std::vector<std::string>& want) {
  IndexBuilder index;
  want.clear();
  for (int count : {1, 7, 8, 2}) {
    index.Group(0);
    std::string links;
    std::vector<std::string> byColumn(80);
    for (int i = 0; i < count; ++i) {
      const std::string label = "M" + std::to_string(count) + "_" + std::to_string(i) + std::string(i * 4, 'x');
      const std::string target = "ziel" + std::to_string(i) + std::string(i * 9, 'z') + ".zxt";
      const auto column = static_cast<uint8_t>(60 - 10 * (i % 4));  // not in order, some alike
      const auto flags = static_cast<uint16_t>(i % 2 ? 3 : 0);
      index.Link(flags, label, target, column, static_cast<uint8_t>(i));
      std::string upper;
      for (char c : target.substr(0, kTargetSize)) upper += static_cast<char>(std::toupper(c));
      byColumn[column] += label.substr(0, kLabelSize) + "|" + upper + "|" + std::to_string(flags) + "|" +
                          std::to_string(column) + "|" + std::to_string(i) + ";";
    }
    for (const std::string& c : byColumn) links += c;
    want.push_back(links);
    index.End();
  }
  return index;
}

TEST_F(LoaderTest, LinksReadFromTheIndexFileAreThoseThePackedRunsGive) {
  std::vector<std::string> want;
  const IndexBuilder index = GroupsOfLinks(want);
  Load("eins\r\nzwei\r\ndrei\r\nvier\r\n", index);
  for (int line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(LinkCountOf(*LineAt(line)), static_cast<size_t>(std::count(want[line].begin(), want[line].end(), ';')));
    EXPECT_EQ(LinksOf(LineAt(line)), want[line]);
  }
  EXPECT_FALSE(TakeTextFault());
}

// The index cut short after the load, or cut and made long again (its tail
// now zeros): the links it no longer holds are not shown, the fault is said,
// the runs kept in memory stay whole.
TEST_F(LoaderTest, AnIndexChangedAfterTheLoadGivesOnlyWhatItStillHolds) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "cut and extended" : "cut short");
    std::vector<std::string> want;
    const IndexBuilder index = GroupsOfLinks(want);
    Load("eins\r\nzwei\r\ndrei\r\nvier\r\n", index);
    static_cast<void>(TakeTextFault());
    // Inside the second line's run, after its first records.
    const size_t cut = index.bytes.find("M7_3");
    ASSERT_TRUE(machine.files.Truncate("/T.QDA", cut));
    if (extended) {
      ASSERT_TRUE(machine.files.Truncate("/T.QDA", index.bytes.size()));
    }
    EXPECT_EQ(LinksOf(LineAt(0)), want[0]);
    const std::string second = LinksOf(LineAt(1));
    EXPECT_LT(second.size(), want[1].size());
    EXPECT_EQ(second.find("M7_3"), std::string::npos);
    EXPECT_TRUE(TakeTextFault());
    EXPECT_EQ(LinksOf(LineAt(2)), want[2]) << "eight links stay packed in memory";
    EXPECT_EQ(LinksOf(LineAt(3)), "");
    FreeDocumentLines();
    NewEmptyDocument();
  }
}

TEST_F(LoaderTest, AnIndexEndingInsideAGroupDropsThatLine) {
  IndexBuilder index;
  index.Group(0).End().Group(0).End();
  // The explicit size 8 is needed because the bytes begin with NULs. The literal is split before
  // "ab" since both letters are hex digits and would otherwise join the \x03 escape. That 3
  // announces a three-character label of which only two bytes follow.
  index.bytes += std::string(
      "\x00\x00H\x01\x00\x03"
      "ab",
      8);  // group 3 cut inside its label
  Load("1\r\n2\r\n3\r\n", index);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2"}));

  IndexBuilder ended;
  // 0x1A as a group end ends the file before a spare line is appended, so
  // the removal after the loop takes that group's own line.
  ended.Group(0).End().Group(0).End('\x1A').Group(0).End();
  Load("1\r\n2\r\n3\r\n", ended);
  // Group 1 keeps its line, group 2 loses its own, and group 3 is never read.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1"}));

  // Of the end bytes tried here, only 0x1A stops the reading; 0, 'Z' and 0xFF close their group
  // like the usual one.
  IndexBuilder otherEnds;
  otherEnds.Group(0).End('\0').Group(0).End('Z').Group(0).End('\xFF');
  Load("1\r\n2\r\n3\r\n", otherEnds);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(LoaderTest, MissingFiles) {
  IndexBuilder index;
  index.Group(0).End();
  Load("vorher\r\n", index);
  Line* before = TheDocument().firstLine;

  // A missing text leaves the document as it was.
  SetTextFile("FEHLT.ZXT");
  LoadDocument(PageRedraw::kByCaller);
  // Comparing the pointer shows that the line itself was kept, not rebuilt with equal text.
  EXPECT_EQ(TheDocument().firstLine, before);
  // Having no file name at all must leave the document alone too.
  ClearTextFile();
  LoadDocument(PageRedraw::kByCaller);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"vorher"}));

  // A missing index loads the text plain.
  Load("a_b\r\nc\r\n", nullptr, "OHNE.ZXT");
  // The underscore stays, as no link covers it.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a_b", "c"}));
  EXPECT_EQ(LineAt(0)->links, nullptr);
}

TEST_F(LoaderTest, NamesResolveWithoutRegardToCase) {
  machine.files.AddDirectory("/texte");
  machine.files.AddFile("/texte/kapitel2.zxt", "zwei\r\n");
  // Set by hand rather than through Load, which would register the file under the very spelling it
  // asks for. Here the case differs and a backslash separates the directory.
  SetTextFile("TEXTE\\KAPITEL2.ZXT");
  NewEmptyDocument();
  LoadDocument(PageRedraw::kByCaller);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"zwei"}));
}

TEST_F(LoaderTest, LowMemoryStopsTheLoad) {
  std::string text;
  IndexBuilder index;
  for (int i = 0; i < 500; ++i) {
    text += "zeile\r\n";
    index.Group(0).Link(1, "x", "", 0, 2).End();
  }
  NewEmptyDocument();
  // Room for the empty page and a few records above the 13,312-byte guard.
  SetHeapBudget(HeapInUse() + 13312 + 320);
  Load(text, index);
  const size_t lines = Texts().size();
  EXPECT_GT(lines, 1u);
  EXPECT_LT(lines, 20u);
}

// A data-size limit (`ulimit -d`) counts as the memory that is left: the
// load stops with the lines read so far, the program goes on. The text's
// lines cost more than the limit allows, so a budget that ignores it ends
// the program when the kernel refuses memory.
TEST_F(LoaderTest, ADataSizeLimitStopsTheLoadAndKeepsTheLines) {
  constexpr int kLines = 600000;
  const std::string line = std::string(78, 'x') + "\r\n";
  std::string text;
  text.reserve(line.size() * kLines);
  for (int i = 0; i < kLines; ++i) text += line;
  machine.files.AddFile("/BIG.TXT", text);
  text.clear();
  text.shrink_to_fit();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("QOR_HEAP_BUDGET");
    ResetHeapBudget();
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    limit.rlim_cur = DataInUseNow() + (uint64_t{40} << 20);
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(3);
    NewEmptyDocument();
    SetTextFile("BIG.TXT");
    LoadDocument(PageRedraw::kByCaller);
    size_t lines = 0;
    for (Line* l = TheDocument().firstLine; l; l = l->next) ++lines;
    _exit(!TheDocument().memoryOk && lines > 1000 && lines < kLines ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the program ended; 2: the load did not stop; 3: no limit could be set";
}

// The look through the index for an anchor while a load is under way:
// yes wherever the index could hold it, no only where it cannot.
TEST_F(LoaderTest, TheIndexIsLookedThroughForAnAnchorBeforeTheTextIsRead) {
  IndexBuilder index;
  std::string text;
  const std::string longLabel(30, 'L');
  for (int i = 0; i < 300; ++i) {
    index.Group(0);
    if (i == 5) index.Link(kLinkReference, "NurVerweis", "", 0, 3);
    if (i == 250) index.Link(0, "Hinten", "", 0, 3);
    if (i == 260) index.Link(0, longLabel, "", 0, 3);
    if (i == 270) index.Link(0, std::string("Mit\0Null", 8), "", 0, 3);
    index.End();
    text += "zeile\r\n";
  }
  machine.files.AddFile("/T.ZXT", text);
  machine.files.AddFile("/T.QDA", index.bytes);
  NewEmptyDocument();
  SetTextFile("T.ZXT");
  ASSERT_EQ(ReadFirstLines(2), LoadOutcome::kLoaded);
  ASSERT_TRUE(LoadInProgress());
  struct Case {
    std::string label;
    bool may;
  };
  for (const Case& c : {Case{"Hinten", true}, Case{"NurVerweis", false}, Case{"Nirgends", false}, Case{"Hint", false},
                        Case{longLabel.substr(0, kLabelSize), true}, Case{"Mit", true}, Case{"", false}}) {
    char field[kLabelSize + 1] = {};
    std::memcpy(field, c.label.data(), std::min(c.label.size(), size_t{kLabelSize}));
    EXPECT_EQ(IndexMayHoldAnchor(field), c.may) << c.label;
  }
  CompleteLoad();
}

TEST(IndexFileNameFor, FirstDotOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* index;
  };
  // Dots in directory names do not count, and in the last component the first dot decides: "a.b.c"
  // gives "a.QDA", not "a.b.QDA". Without a dot there, or with an empty last component as in
  // "D.1\", the extension is appended.
  for (const Case& c :
       {Case{"C:\\A.B\\TEXT.ZXT", "C:\\A.B\\TEXT.QDA"}, Case{"TEXT.ZXT", "TEXT.QDA"}, Case{"HILFE", "HILFE.QDA"},
        Case{"", ".QDA"}, Case{"a.b.c", "a.QDA"}, Case{"v1.2/HILFE", "v1.2/HILFE.QDA"},
        Case{"tmp.Xy3/doc/a.b.zxt", "tmp.Xy3/doc/a.QDA"}, Case{"C:A.ZXT", "C:A.QDA"}, Case{"D.1\\", "D.1\\.QDA"}}) {
    EXPECT_EQ(IndexFileNameFor(c.name), c.index) << c.name;
  }
  // An over-long name is cut to kFileNameSize - 1 characters instead of growing with the
  // extension.
  EXPECT_EQ(IndexFileNameFor(std::string(300, 'x')).size(), kFileNameSize - 1);
}

}  // namespace
}  // namespace qor
