// The links of a loaded line come in the order InsertLinkByColumn gives
// them, one at a time in file order, however many a line has and however
// their columns run; the loader gets there without walking the chain for
// every link.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/Loader.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

using test::IndexBuilder;

class LinkOrderTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;

  // Loads one line whose links have these columns (labels number them in
  // file order) and gives the labels in chain order.
  std::vector<std::string> Loaded(const std::vector<int>& columns) {
    IndexBuilder index;
    index.Group(0);
    for (size_t i = 0; i < columns.size(); ++i)
      index.Link(kLinkReference, std::to_string(i), "", static_cast<uint8_t>(columns[i]), 0);
    index.End();
    machine.files.AddFile("/L.ZXT", "eine Zeile\r\n");
    machine.files.AddFile("/L.QDA", index.bytes);
    SetTextFile("L.ZXT");
    LoadDocument(PageRedraw::kByCaller);
    return Labels(TheDocument().firstLine);
  }

  // The same links put one at a time into a fresh line by the rule itself.
  std::vector<std::string> ByTheRule(const std::vector<int>& columns) {
    ResetDocument();
    NewEmptyDocument();
    Line* line = TheDocument().firstLine;
    for (size_t i = 0; i < columns.size(); ++i) {
      Link* link = NewLink();
      const std::string label = std::to_string(i);
      label.copy(link->labelName, kLabelSize - 1);
      link->column = static_cast<uint8_t>(columns[i]);
      InsertLinkByColumn(line, link);
    }
    return Labels(line);
  }

  static std::vector<std::string> Labels(Line* line) {
    std::vector<std::string> labels;
    for (Link* l = line->links; l; l = l->next) labels.emplace_back(l->labelName);
    return labels;
  }
};

std::vector<int> Columns(int from, int to, int step) {
  std::vector<int> columns;
  for (int c = from; step > 0 ? c <= to : c >= to; c += step) columns.push_back(c);
  return columns;
}

TEST_F(LinkOrderTest, TheRuleOfInsertLinkByColumn) {
  std::mt19937 random(42);
  std::vector<int> shuffled(3000);
  for (int& c : shuffled) c = static_cast<int>(random() % 256);
  std::vector<int> fewColumns(2000);
  for (int& c : fewColumns) c = static_cast<int>(random() % 3);
  std::vector<int> ascendingThenLow = Columns(0, 79, 1);
  ascendingThenLow.push_back(3);
  struct Case {
    const char* what;
    std::vector<int> columns;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"the example: 5 2 5 9 2", {5, 2, 5, 9, 2}},
      {"ascending", Columns(0, 79, 1)},
      {"descending", Columns(79, 0, -1)},
      {"all in one column", std::vector<int>(200, 7)},
      {"alternating high and low", {70, 1, 69, 2, 68, 3, 70, 1, 0, 79}},
      {"ascending, then one lower at the end", ascendingThenLow},
      {"columns past the line, all 8 bits", {255, 0, 200, 80, 255, 0, 128}},
      {"3,000 links over all 256 columns", shuffled},
      {"2,000 links over three columns", fewColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Loaded(c.columns), ByTheRule(c.columns));
  }
}

TEST_F(LinkOrderTest, ALineWithAQuarterOfAMillionLinks) {
  // Too many to put one at a time in a test; the rule is a stable sort by
  // column, as the table above shows.
  std::mt19937 random(9);
  std::vector<int> columns(250000);
  for (int& c : columns) c = static_cast<int>(random() % 80);
  std::vector<size_t> order(columns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return columns[a] < columns[b]; });
  std::vector<std::string> want;
  for (size_t i : order) want.push_back(std::to_string(i));
  EXPECT_EQ(Loaded(columns), want);
}

}  // namespace
}  // namespace qor
