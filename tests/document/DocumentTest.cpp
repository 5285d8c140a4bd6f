// The document store: chaining, deleting and link order.
#include <gtest/gtest.h>

#include "document/Document.h"
#include "platform/machine/HeapBudget.h"
#include "shell/DocumentLoading.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

class DocumentTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
  const Document& doc = TheDocument();

  // A document of n lines whose first text byte is 'A', 'B', ...
  void Make(int n) {
    ResetDocument();
    NewEmptyDocument();
    Line* l = doc.firstLine;
    l->text[0] = 'A';
    for (int i = 1; i < n; ++i) {
      l = AppendLineAfter(l);
      l->text[0] = static_cast<char>('A' + i);
    }
  }
  std::string Chain() {
    std::string s;
    Line* prev = nullptr;
    for (Line* l = doc.firstLine; l; l = l->next) {
      EXPECT_EQ(l->previous, prev) << "broken back link at " << l->text[0];
      s += l->text[0] ? l->text[0] : '.';
      prev = l;
    }
    return s;
  }
};

TEST_F(DocumentTest, DeleteLineCases) {
  // The only line is emptied, not removed; highlighted survives, sectionBreak does not.
  Make(1);
  Line* only = doc.firstLine;
  only->sectionBreak = only->highlighted = true;
  only->links = NewLink();
  EXPECT_EQ(DeleteLine(only), nullptr);
  EXPECT_EQ(doc.firstLine, only);
  EXPECT_EQ(doc.topLine, only);
  EXPECT_EQ(only->text[0], 0);
  EXPECT_EQ(only->links, nullptr);
  EXPECT_FALSE(only->sectionBreak);
  EXPECT_TRUE(only->highlighted);

  // The last line of a longer document goes; the new last line ends the chain.
  Make(3);
  EXPECT_EQ(DeleteLine(doc.firstLine->next->next), nullptr);
  EXPECT_EQ(Chain(), "AB");
  EXPECT_EQ(doc.firstLine->next->next, nullptr);

  // topLine with a successor moves to the successor.
  Make(3);
  SetTopLine(doc.firstLine->next);
  Line* c = doc.topLine->next;
  EXPECT_EQ(DeleteLine(doc.topLine), c);
  EXPECT_EQ(doc.topLine, c);
  EXPECT_EQ(Chain(), "AC");

  // firstLine with a successor: both firstLine and topLine follow.
  Make(2);
  Line* b = doc.firstLine->next;
  DeleteLine(doc.firstLine);
  EXPECT_EQ(doc.firstLine, b);
  EXPECT_EQ(doc.topLine, b);
  EXPECT_EQ(b->previous, nullptr);

  // A last line that is topLine but not firstLine stays, emptied.
  Make(2);
  SetTopLine(doc.firstLine->next);
  EXPECT_EQ(DeleteLine(doc.topLine), nullptr);
  EXPECT_EQ(Chain(), "A.");
}

TEST_F(DocumentTest, AppendLineAfterInsertsBeforeTheSuccessor) {
  Make(2);
  Line* x = AppendLineAfter(doc.firstLine);
  x->text[0] = 'X';
  EXPECT_EQ(Chain(), "AXB");
}

TEST_F(DocumentTest, InsertLinkByColumnKeepsEqualColumnsInOrder) {
  Make(1);
  int serial = 0;
  for (uint8_t column : std::initializer_list<uint8_t>{5, 2, 5, 9, 2}) {
    Link* link = NewLink();
    link->column = column;
    link->extent = static_cast<uint8_t>(serial++);
    InsertLinkByColumn(doc.firstLine, link);
  }
  std::vector<std::pair<int, int>> order;
  for (Link* l = doc.firstLine->links; l; l = l->next) order.emplace_back(l->column, l->extent);
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2, 1}, {2, 4}, {5, 0}, {5, 2}, {9, 3}}));
}

TEST_F(DocumentTest, RecordsAreCountedAgainstTheHeap) {
  Make(1);
  const size_t base = HeapInUse();
  for (int i = 0; i < 50; ++i) AppendLineAfter(doc.firstLine)->links = NewLink();
  EXPECT_GT(HeapInUse(), base);
  FreeDocument();
  EXPECT_EQ(HeapInUse(), base) << "FreeDocument must give every record back";
  SetHeapBudget(HeapInUse() + 13312);
  CheckMemory();
  EXPECT_TRUE(doc.memoryOk);
  AppendLineAfter(doc.firstLine);  // one more record: the guard must now trip
  EXPECT_FALSE(doc.memoryOk);
}

}  // namespace
}  // namespace qor
