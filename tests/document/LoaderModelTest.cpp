// The loader against the loading rules stated byte by byte (LoadingModel):
// generated file pairs of every shape, small and large enough to cross the
// loader's buffers and blocks, with budgets that stop the load part way;
// loaded at once and slice by slice.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/HypertextFormat.h"
#include "document/LineStore.h"
#include "document/Loader.h"
#include "document/PartedRead.h"
#include "platform/machine/HeapBudget.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/LoadingModel.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

using test::IndexBuilder;
using test::ModelLine;

// Feeds pairs of a text and an optional index to the loader and compares every resulting line with
// what the model computes from the same bytes and the same budget. Hand-made pairs pin single edge
// cases, and seeded generators add random ones, small and large. All of them go through Check,
// which puts the pair into the harness's files, starts a fresh document, sets the heap budget and
// only then loads. The document and the budget are shared state, so each check sets both anew.
struct Pair {
  std::string what;
  std::string text;
  // When false, index is ignored even if it is filled; the large pairs use this to load the same
  // text again as plain.
  bool indexed = true;
  std::string index;
  size_t left = 0;  // heap budget left at the start; 0: plenty
};

// How a test reads the pair: all at once, slice by slice as the idle turns
// do, or some slices and then the rest at once (End during a load).
enum class Reading { kAtOnce, kInSlices, kSlicesThenRest };

struct PartedCase;

class LoaderModelTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;

  // Loads each pair, at once and where asked after some slices, and checks
  // it against the model, whether the parts were taken, and its sections.
  void CheckInParts(const std::vector<PartedCase>& cases);

  void Check(const Pair& pair, bool inSlices) { Check(pair, inSlices ? Reading::kInSlices : Reading::kAtOnce); }
  // Loads the pair and compares with the model.
  void Check(const Pair& pair, Reading reading) {
    static const char* const names[] = {", at once", ", in slices", ", slices then the rest"};
    SCOPED_TRACE(pair.what + names[static_cast<int>(reading)]);
    machine.files.AddFile("/T.ZXT", pair.text);
    machine.files.Remove("/T.QDA");
    if (pair.indexed) machine.files.AddFile("/T.QDA", pair.index);
    ResetDocument();
    NewEmptyDocument();
    const size_t left = pair.left ? pair.left : size_t{1} << 40;
    SetHeapBudget(HeapInUse() + left);
    CheckMemory();
    SetTextFile("T.ZXT");
    if (reading != Reading::kAtOnce) {
      LoadFirstPage();
      for (int turns = 0; LoadInProgress(); ++turns) {
        ASSERT_LT(turns, 100000) << "the load does not end";
        if (reading == Reading::kSlicesThenRest && turns == 3)
          CompleteLoad();
        else
          LoadMore();
      }
    } else {
      LoadDocument(PageRedraw::kByCaller);
    }
    const std::vector<ModelLine> want = test::ModelLoad(pair.text, pair.indexed ? &pair.index : nullptr, left);
    const std::vector<ModelLine> got = test::LoadedLines();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "line " << i + 1 << "\n got  " << test::Describe(got[i]) << "\n want "
                                 << test::Describe(want[i]);
  }
};

// Bytes a text is made of: letters, the underscore of links, and the bytes
// with a meaning (CR, LF, NUL, 0x1A), the last ones rarely.
char TextByte(std::mt19937& random) {
  // The bounds below rise, so the chance of a byte is the distance to the bound before it, in
  // thousandths: LF has 36 - 30 = 6, 0x1A has 47 - 46 = 1. A new case in between takes its share
  // from those after it.
  const unsigned r = static_cast<unsigned>(random() % 1000);
  if (r < 30) return '_';
  if (r < 36) return '\n';
  if (r < 42) return '\r';
  if (r < 46) return '\0';
  if (r < 47) return '\x1A';
  if (r < 80) return static_cast<char>(0x80 + random() % 0x80);
  if (r < 100) return ' ';
  return static_cast<char>('a' + random() % 26);
}

// The parameter lines counts the line ends written here, not the lines a load gives: TextByte adds
// stray CR and LF bytes, and long lines wrap.
std::string Text(std::mt19937& random, size_t lines, bool endMarks) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) {
    // Seven in eight lengths lie between 0 and 81, just past the 80 cells of a line; the others go
    // up to 199 and can wrap twice.
    const size_t length = random() % 8 == 0 ? random() % 200 : random() % 82;
    for (size_t k = 0; k < length; ++k) {
      char c = TextByte(random);
      if (!endMarks && c == '\x1A') c = 'z';
      text += c;
    }
    // One line in twenty ends in a lone CR, one in a lone LF, the rest in CR LF.
    const unsigned end = static_cast<unsigned>(random() % 20);
    text += end == 0 ? "\r" : end == 1 ? "\n" : "\r\n";
  }
  return text;
}

// The length is usually below most, which must not be zero, and one time in eight anything up to
// 255. The x only fills the string until the loop overwrites it.
std::string Field(std::mt19937& random, size_t most) {
  std::string field(random() % 8 == 0 ? random() % 256 : random() % most, 'x');
  for (char& c : field) c = static_cast<char>(random() % 6 == 0 ? 0x80 + random() % 0x80 : 'a' + random() % 26);
  return field;
}

std::string Index(std::mt19937& random, size_t groups, size_t maxLinks, bool endMarks) {
  static const std::string headers[] = {std::string(19, ' ') + "1.10 Probe", std::string(19, '-') + "1.20",
                                        std::string(19, '.') + "1.1"};
  IndexBuilder index(headers[random() % 3]);
  for (size_t g = 0; g < groups; ++g) {
    index.Group(static_cast<uint16_t>(random() % 8 == 0 ? random() : random() % 8));
    const size_t links = maxLinks ? random() % (maxLinks + 1) : 0;
    for (size_t k = 0; k < links; ++k)
      index.Link(static_cast<uint16_t>(random() % 8), Field(random, 22), Field(random, 52),
                 static_cast<uint8_t>(random() % 8 == 0 ? random() : random() % 80),
                 static_cast<uint8_t>(random() % 8 == 0 ? random() : random() % 12));
    char end = '\r';
    // With endMarks, one group in 200 ends in 0x1A and nine take the random branch; without, all
    // ten of those cases take it.
    const unsigned r = static_cast<unsigned>(random() % 200);
    if (r == 0 && endMarks)
      end = '\x1A';
    else if (r < 10)
      end = static_cast<char>(random() % 256 == 'H' ? 0 : random() % 256);
    // An H opens a link record, so as a group end it would be read as one more link. The random
    // byte can also be 0x1A, which is taken out here when end marks are not wanted.
    if (end == 'H' || (!endMarks && end == '\x1A')) end = '\r';
    index.End(end);
  }
  return index.bytes;
}

TEST_F(LoaderModelTest, HandMadePairs) {
  const std::vector<Pair> pairs = {
      {"an empty text without index", "", false, ""},
      {"plain lines of every length up to two wraps",
       [] {
         std::string t;
         // Lengths 80 and 160 fill one and two lines exactly, and 170 passes the second wrap. The
         // letter changes with n, so neighbouring lines cannot be confused.
         for (int n = 0; n <= 170; ++n)
           t += std::string(static_cast<size_t>(n), static_cast<char>('a' + n % 26)) + "\r\n";
         return t;
       }(),
       false, ""},
      {"plain: 80 cells then 0x1A, and then nothing", std::string(80, 'x') + "\x1A", false, ""},
      {"plain: 80 cells and the end of the file", std::string(80, 'x'), false, ""},
      {"plain: 79 cells and the end of the file", std::string(79, 'x'), false, ""},
      {"plain: a NUL first in a line", std::string("a\r\n\0b\r\n", 7), false, ""},
      {"indexed: 80 cells, the two bytes after them dropped", std::string(80, 'v') + "xyz\r\nw\r\n", true,
       IndexBuilder().Group(0).End().Group(0).End().Group(0).End().bytes},
      {"indexed: CR then 0x1A",
       "a\r\x1A"
       "b\r\n",
       true, IndexBuilder().Group(0).End().Group(0).End().bytes},
      {"indexed: 0x1A after 80 cells",
       std::string(80, 'v') + "\x1A"
                              "b\r\n",
       true, IndexBuilder().Group(0).End().Group(0).End().bytes},
      {"indexed: only a header", "eins\r\n", true, IndexBuilder().bytes},
      {"indexed: a word cut after one byte", "eins\r\n", true, IndexBuilder().bytes + "\x02"},
      {"indexed: a link record cut in its target", "eins\r\n", true,
       IndexBuilder().Group(0).bytes + std::string("H\x01\x00\x02"
                                                   "ab\x09"
                                                   "abc",
                                                   10)},
      {"indexed: a link without memory, its bytes read as group ends", "e_ns\r\nzwei\r\n", true,
       IndexBuilder().Group(0).Link(1, "a", "b", 0, 3).Link(1, "Hc", "d", 1, 1).End().Group(0).End().bytes, 13312 + 50},
  };
  // Both ways of loading are held to the same model, so they must also agree with each other.
  for (const Pair& pair : pairs)
    for (bool inSlices : {false, true}) Check(pair, inSlices);
}

// The remainders of n mix the conditions: pair 21, for example, has a cut index and a tight budget
// and is loaded in slices, while pair 15 is plain, tight and in slices.
TEST_F(LoaderModelTest, GeneratedPairs) {
  std::mt19937 random(20240611);
  for (int n = 0; n < 300; ++n) {
    Pair pair;
    pair.what = "pair " + std::to_string(n);
    const bool endMarks = n % 4 == 0;
    const size_t lines = random() % 60;
    pair.text = Text(random, lines, endMarks);
    pair.indexed = n % 5 != 0;
    if (pair.indexed) {
      pair.index = Index(random, lines + random() % 5, 4, endMarks);
      // The new size runs from 0 to the full length, so the cut can fall anywhere, even within a
      // header or a link record; the + 1 also keeps the divisor above zero.
      if (n % 7 == 0) pair.index.resize(random() % (pair.index.size() + 1));
    }
    // Leaves 0 to 1560 bytes above the 13312 at which the memory guard trips, so such a load can
    // stop after a few records.
    if (n % 3 == 0) pair.left = 13312 + random() % 40 * 40;
    Check(pair, n % 2 == 1);
  }
}

TEST_F(LoaderModelTest, PairsLargerThanTheBuffersAndBlocks) {
  // Past the first text block (64 KiB), a huge-page block (2 MiB), the
  // index buffer (256 KiB), the first link block, and many slices.
  std::mt19937 random(7);
  struct Size {
    size_t lines;
    size_t maxLinks;
  };
  for (const Size size : {Size{2000, 3}, Size{45000, 2}, Size{20000, 12}}) {
    Pair pair;
    pair.what = std::to_string(size.lines) + " lines";
    pair.text = Text(random, size.lines, false);
    pair.index = Index(random, size.lines, size.maxLinks, false);
    Check(pair, false);
    Check(pair, true);
    pair.indexed = false;
    pair.what += ", plain";
    Check(pair, true);
  }
  // Texts of megabytes are read ahead on another thread when read to their
  // end: at once, and after some slices; cut short by the budget too.
  Pair large;
  large.what = "110000 lines";
  large.text = Text(random, 110000, false);
  large.index = Index(random, 110000, 2, false);
  ASSERT_GT(large.text.size(), size_t{5} << 20);
  for (const Reading reading : {Reading::kAtOnce, Reading::kSlicesThenRest}) {
    Check(large, reading);
    large.indexed = false;
    Check(large, reading);
    large.indexed = true;
  }
  large.left = 13312 + 80000 * (kLineRecordBytes + kLinkRecordBytes);
  Check(large, Reading::kAtOnce);
  // A budget that runs out deep in a large pair, at once and in slices.
  Pair stopped;
  stopped.what = "a budget for about 9000 lines";
  stopped.text = Text(random, 20000, false);
  stopped.index = Index(random, 20000, 1, false);
  stopped.left = 13312 + 9000 * (kLineRecordBytes + kLinkRecordBytes / 2);
  Check(stopped, false);
  Check(stopped, true);
}

// Pairs large enough to be read in parts on several threads. Each is held
// to the model, and the parts must have been taken (where the budget leaves
// too little, the loader reads alone, which the model holds it to as well).
struct PartedCase {
  std::string what;
  std::string text, index;
  bool inParts = true;
  bool alsoAfterSlices = false;
  bool indexed = true;
};

// The random pair of 200000 lines that the cases vary.
const Pair& LargeRandomPair() {
  static const Pair pair = [] {
    std::mt19937 random(29);
    Pair p;
    p.text = Text(random, 200000, false);
    p.index = Index(random, 200000, 9, false);
    return p;
  }();
  return pair;
}

// Where a part's first CR is one of the two bytes dropped after 80 cells,
// its guess is one byte late, and the part before meets it a line later.
std::string TextOfDroppedCRs(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += i % 2 ? std::string(80, static_cast<char>('a' + i % 26)) + "x\r" : std::string("kurz\r\n");
  return text;
}

void LoaderModelTest::CheckInParts(const std::vector<PartedCase>& cases) {
  for (const PartedCase& c : cases) {
    Pair pair;
    pair.what = c.what;
    pair.text = c.text;
    pair.index = c.index;
    pair.indexed = c.indexed;
    for (const Reading reading : {Reading::kAtOnce, Reading::kSlicesThenRest}) {
      if (reading == Reading::kSlicesThenRest && !c.alsoAfterSlices) continue;
      Check(pair, reading);
      EXPECT_EQ(LinesReadInParts() > 0, c.inParts) << c.what;
    }
    // Every section ends where its next break is, as End finds it from
    // the breaks each chunk counts.
    Line* sectionFirst = TheDocument().firstLine;
    for (Line* line = sectionFirst; line; line = NextLine(line)) {
      Line* next = NextLine(line);
      if (next && !next->sectionBreak) continue;
      ASSERT_EQ(LastInSection(sectionFirst), line) << c.what;
      sectionFirst = next;
    }
  }
}

// The parts' first lines are guessed in texts full of lone CRs, NULs and
// long lines, and in indexes whose groups end in any byte; runs too long to
// stay in the file, underscores in links, more lines than a chunk holds;
// plain texts too.
TEST_F(LoaderModelTest, LargePairsReadInPartsGiveWhatTheLoaderReadsAlone) {
  const Pair& large = LargeRandomPair();
  ASSERT_GT(large.text.size(), size_t{9} << 20);
  // Labels that read as empty groups: a part that begins in one guesses a
  // group start there, and its groups meet the true ones at the group end
  // after the two-byte target.
  IndexBuilder lookalike;
  std::string groupsInALabel;
  for (int n = 0; n < 20; ++n) groupsInALabel += std::string("\0\0\r", 3);
  for (size_t g = 0; g < 200000; ++g) {
    lookalike.Group(static_cast<uint16_t>(g % 3 * 2));
    if (g % 4) lookalike.Link(1, groupsInALabel, "ZI", 3, 5);
    lookalike.End();
  }
  // More lines than a chunk of entries holds, with a break in each chunk.
  std::string shortLines;
  IndexBuilder rareBreaks;
  for (size_t n = 0; n < 230000; ++n) {
    shortLines += std::string(38, static_cast<char>('a' + n % 26)) + "\r\n";
    rareBreaks.Group(n == 7 || n == 220000 ? kLineSectionBreak
                     : n % 5 == 0          ? kLineHighlighted
                                           : 0)
        .Link(1, "Marke", "ZIEL.ZXT", 2, 4)
        .End();
  }
  CheckInParts({
      {"200000 lines", large.text, large.index, true, true},
      {"a CR dropped after every other line", TextOfDroppedCRs(large.text.size()), large.index, true, true},
      {"labels that read as groups", large.text, lookalike.bytes},
      {"230000 lines of 40 bytes", shortLines, rareBreaks.bytes},
      {"200000 lines, plain", large.text, "", true, true, false},
      {"a CR dropped after every other line, plain", TextOfDroppedCRs(large.text.size()), "", true, false, false},
  });
}

// An end mark in the middle of either file, or a file that ends there: the
// parts stop before it, and the loader reads the end by its rules.
TEST_F(LoaderModelTest, LargePairsReadInPartsStopBeforeAnEndInTheMiddle) {
  const Pair& large = LargeRandomPair();
  const size_t middle = large.text.size() / 2;
  const size_t indexMiddle = large.index.find('\r', large.index.size() / 2);
  std::string textMarked = large.text;
  textMarked[middle] = '\x1A';
  std::string indexMarked = large.index;
  indexMarked[indexMiddle] = '\x1A';
  std::string droppedMarked = TextOfDroppedCRs(large.text.size());
  droppedMarked[droppedMarked.size() * 3 / 8] = '\x1A';
  CheckInParts({
      {"an end of text in the middle of the text", textMarked, large.index},
      {"an end of text among dropped CRs", droppedMarked, large.index},
      {"an end of the index in its middle", large.text, indexMarked},
      {"an index of half the groups", large.text, large.index.substr(0, indexMiddle + 1)},
      {"a text of half the lines", large.text.substr(0, middle), large.index},
      {"an end of text in the middle of a plain text", textMarked, "", true, false, false},
  });
  // A budget for fewer records than the parts would make: read alone.
  Pair budget{"a budget for 150000 lines", large.text, true, large.index,
              13312 + 150000 * (kLineRecordBytes + kLinkRecordBytes)};
  Check(budget, Reading::kAtOnce);
  EXPECT_EQ(LinesReadInParts(), 0u);
}

// A large text cut short after its first page, then read to its end ahead
// of the scan: the lines end where the file now ends, and the cut is noted.
TEST_F(LoaderModelTest, ATextCutShortBeforeItIsReadAheadEndsWhereTheFileNowEnds) {
  std::mt19937 random(11);
  const std::string text = Text(random, 200000, false);
  const std::string index = Index(random, 200000, 1, false);
  // Before the parts that a read on several threads would take, and among them.
  for (const size_t cut : {(size_t{1} << 20) + 17, (size_t{5} << 20) + 3})
    for (const bool indexed : {true, false}) {
      SCOPED_TRACE(std::string(indexed ? "indexed" : "plain") + " cut at " + std::to_string(cut));
      machine.files.AddFile("/T.ZXT", text);
      machine.files.Remove("/T.QDA");
      if (indexed) machine.files.AddFile("/T.QDA", index);
      ResetDocument();
      NewEmptyDocument();
      SetTextFile("T.ZXT");
      LoadFirstPage();
      ASSERT_TRUE(LoadInProgress());
      ASSERT_TRUE(machine.files.Truncate("/T.ZXT", cut));
      CompleteLoad();
      EXPECT_TRUE(TakeTextFault());
      const std::string shorter = text.substr(0, cut);
      const std::vector<ModelLine> want = test::ModelLoad(shorter, indexed ? &index : nullptr, size_t{1} << 40);
      const std::vector<ModelLine> got = test::LoadedLines();
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace qor
