// The line store: lines found from their place across chunks, lines put in
// and taken out in the middle, cells read and changed through `text`, links
// packed by the loader and made records when looked at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "document/Loader.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

class LineStoreTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
  const Document& doc = TheDocument();

  // n lines numbered in their first cells, made with AppendLineAfter.
  void Numbered(uint32_t n) {
    ResetDocument();
    NewEmptyDocument();
    Line* line = doc.firstLine;
    Mark(line, 0);
    for (uint32_t i = 1; i < n; ++i) {
      line = AppendLineAfter(line);
      Mark(line, i);
    }
  }
  static void Mark(Line* line, uint32_t n) { std::memcpy(line->text, &n, sizeof n); }
  static uint32_t Number(const Line* line) {
    char cells[kLineCells];
    CopyCells(*line, cells);
    uint32_t n = 0;
    std::memcpy(&n, cells, sizeof n);
    return n;
  }
  // The numbers along next, checking previous on the way.
  std::vector<uint32_t> Walk() {
    std::vector<uint32_t> numbers;
    const Line* before = nullptr;
    for (const Line* l = doc.firstLine; l; l = l->next) {
      EXPECT_EQ(static_cast<const Line*>(l->previous), before);
      numbers.push_back(Number(l));
      before = l;
    }
    return numbers;
  }
};

TEST_F(LineStoreTest, TheComputedMembersLieInTheEntry) {
  Numbered(1);
  Line* line = doc.firstLine;
  const char* start = reinterpret_cast<const char*>(line);
  for (const void* member : {static_cast<const void*>(&line->text), static_cast<const void*>(&line->next),
                             static_cast<const void*>(&line->previous), static_cast<const void*>(&line->links)}) {
    EXPECT_GE(static_cast<const char*>(member), start);
    EXPECT_LT(static_cast<const char*>(member), start + sizeof(Line));
  }
}

// The fields of an entry share its ten bytes: each keeps its value whatever
// the others hold, positions beyond 4 GiB included, and keeps it when the
// entry moves (a line put in before it).
TEST_F(LineStoreTest, EntryFieldsKeepTheirValuesAndMoveWhole) {
  struct Case {
    uint64_t at;
    uint32_t linkRef;
    unsigned count;
    bool flags;
  };
  const Case cases[] = {{0, 0, 0, false},
                        {uint64_t{1} << 32, 0x80000000u, 80, true},
                        {(uint64_t{1} << 32) - 1, 0xFFFFFFFFu, 127, false},
                        {kCellsAtLimit - 1, 0x7FFFFFFFu, 1, true},
                        {0x5A5A5A5A5Aull & (kCellsAtLimit - 1), 0x12345678u, 42, true}};
  Numbered(1);
  Line* first = doc.firstLine;
  std::vector<Line*> entries;
  for (const Case& c : cases) {
    Line* line = AppendEntry();
    line->SetCellsAt(c.at);
    line->SetLinkRef(c.linkRef);
    line->cellCount = c.count & 0x7F;
    line->breakBit = c.flags;
    line->highlighted = !c.flags;
    entries.push_back(line);
  }
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const Line* line = first->next;
    for (const Case& c : cases) {
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->CellsAt(), c.at);
      EXPECT_EQ(line->LinkRef(), c.linkRef);
      EXPECT_EQ(line->cellCount, c.count & 0x7F);
      EXPECT_EQ(line->breakBit, c.flags);
      EXPECT_EQ(line->highlighted, !c.flags);
      line = line->next;
    }
  };
  check("as set");
  static_cast<void>(InsertEntryAfter(first));
  first = first->next;
  check("moved one place on");
  // Cleared again before the store is freed: the values are not real cells or links.
  for (Line* line = first->next; line; line = line->next) {
    line->SetLinkRef(0);
    line->cellCount = 0;
  }
}

TEST_F(LineStoreTest, NeighboursAcrossChunks) {
  const uint32_t n = line_store::kChunkLines + 10;
  Numbered(n);
  std::vector<uint32_t> numbers = Walk();
  ASSERT_EQ(numbers.size(), n);
  for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(numbers[i], i);
  // Backwards from the last line to the first.
  const Line* last = doc.firstLine;
  while (last->next) last = last->next;
  uint32_t count = 0;
  for (const Line* l = last; l; l = l->previous) ++count;
  EXPECT_EQ(count, n);
}

TEST_F(LineStoreTest, InsertAndDeleteInTheMiddle) {
  struct Case {
    const char* what;
    uint32_t lines;
    uint32_t after;  // the new line comes after this one
  };
  const uint32_t full = line_store::kChunkLines;
  for (const Case& c : {Case{"a short document", 5, 1}, Case{"a full chunk", full, 100},
                        Case{"behind the last line of a full chunk", full + 3, full - 1}}) {
    SCOPED_TRACE(c.what);
    Numbered(c.lines);
    Line* at = doc.firstLine;
    for (uint32_t i = 0; i < c.after; ++i) at = at->next;
    Line* top = at->next->next;
    SetTopLine(top);
    Mark(AppendLineAfter(at), 999999);
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < c.lines; ++i) {
      want.push_back(i);
      if (i == c.after) want.push_back(999999);
    }
    EXPECT_EQ(Walk(), want);
    EXPECT_EQ(Number(doc.topLine), c.after + 2) << "the top line moves with its entry";
    // Deleting the new line again gives the document back.
    Line* added = at->next;
    DeleteLine(added);
    want.erase(want.begin() + c.after + 1);
    EXPECT_EQ(Walk(), want);
  }
}

// The section's ends as the chain gives them, line by line.
Line* WalkToLast(Line* line) {
  while (Line* next = line->next) {
    if (next->sectionBreak) break;
    line = next;
  }
  return line;
}
Line* WalkToFirst(Line* line) {
  while (Line* previous = line->previous) {
    if (previous->sectionBreak) break;
    line = previous;
  }
  return line;
}

TEST_F(LineStoreTest, SectionEndsAcrossChunksFollowTheBreaksAsTheyChange) {
  const uint32_t full = line_store::kChunkLines;
  Numbered(2 * full + 1000);
  const auto lineAt = [this](uint32_t n) {
    Line* l = doc.firstLine;
    while (n-- > 0) l = l->next;
    return l;
  };
  const auto check = [this](const char* what) {
    SCOPED_TRACE(what);
    uint32_t index = 0;
    for (Line* l = doc.firstLine; l; l = l->next, ++index) {
      // Every line near a chunk's edge or a break, and every 4,999th.
      const bool near = index % 4999 == 0 || l->sectionBreak || !l->next || (l->next && l->next->sectionBreak) ||
                        index % line_store::kChunkLines < 2 ||
                        index % line_store::kChunkLines > line_store::kChunkLines - 3;
      if (!near) continue;
      ASSERT_EQ(LastInSection(l), WalkToLast(l)) << "last from line " << index;
      ASSERT_EQ(FirstInSection(l), WalkToFirst(l)) << "first from line " << index;
    }
  };
  check("no break: the document's ends");
  for (uint32_t n : {5u, full - 1, full, full + 7, 2 * full + 500}) lineAt(n)->sectionBreak = true;
  check("breaks at a chunk's edges and inside chunks");
  Mark(AppendLineAfter(lineAt(full - 3)), 999999);  // splits the full first chunk
  lineAt(full + 1)->sectionBreak = false;           // the break that was line full
  DeleteLine(lineAt(5));                            // the break that was line 5
  lineAt(2 * full + 400)->sectionBreak = true;
  check("after a split chunk, a break cleared, a break deleted, a break added");
}

TEST_F(LineStoreTest, CellsThroughTextAndThroughTheStore) {
  machine.files.AddFile("/Z.ZXT", std::string("kurz\r\n") + std::string(80, 'w') + "\r\n");
  SetTextFile("Z.ZXT");
  LoadDocument(PageRedraw::kByCaller);
  Line* first = doc.firstLine;
  EXPECT_EQ(StoredCells(*first), "kurz");
  // Read as an array, the cells after the text are zero.
  EXPECT_EQ(static_cast<const Line*>(first)->text[4], 0);
  EXPECT_EQ(first->text[79], 0);
  EXPECT_EQ(std::string(first->text, 5), std::string("kurz\0", 5));
  // Changed in place, the line keeps its own cells; the next is untouched.
  first->text[4] = '!';
  std::memset(first->text + 5, 'x', 2);
  char cells[kLineCells];
  CopyCells(*first, cells);
  EXPECT_EQ(std::string(cells, 8), std::string("kurz!xx\0", 8));
  EXPECT_EQ(StoredCells(*first->next), std::string(80, 'w'));
}

TEST_F(LineStoreTest, PackedLinksBecomeRecordsWhenLookedAt) {
  test::IndexBuilder index;
  index.Group(0).Link(kLinkReference, "ref", "ziel.zxt", 4, 2).Link(0, "Anker", "", 1, 1).End();
  index.Group(0).End();
  machine.files.AddFile("/P.ZXT", "a_b_c_d_e\r\nzwei\r\n");
  machine.files.AddFile("/P.QDA", index.bytes);
  SetTextFile("P.ZXT");
  LoadDocument(PageRedraw::kByCaller);
  Line* first = doc.firstLine;
  EXPECT_EQ(LinkCountOf(*first), 2u);
  EXPECT_TRUE(HoldsAnchor(*first, "Anker"));
  EXPECT_FALSE(HoldsAnchor(*first, "ref")) << "a reference is no anchor";
  EXPECT_FALSE(HoldsAnchor(*first->next, "Anker"));
  Link* chain = first->links;
  ASSERT_NE(chain, nullptr);
  EXPECT_STREQ(chain->labelName, "Anker");
  ASSERT_NE(chain->next, nullptr);
  EXPECT_STREQ(chain->next->target, "ZIEL.ZXT");
  EXPECT_EQ(static_cast<Link*>(first->links), chain) << "made once, then kept";
  EXPECT_TRUE(HoldsAnchor(*first, "Anker"));
  EXPECT_EQ(StoredCells(*first), "a b_c d_e") << "the underscores the two links cover";
}

}  // namespace
}  // namespace qor
