// The search over the stored text, held to a line-by-line model on loaded
// documents: hits never run from one line into the next or past a NUL, the
// bytes a full line drops are not searched, lines with cells of their own,
// deleted lines and section breaks, upper-casing of code page 437.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "document/Loader.h"
#include "document/TextFinder.h"
#include "shell/DocumentLoading.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

std::string Folded(std::string text, bool ignoreCase) {
  if (ignoreCase)
    for (char& c : text) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return text;
}

// The line-by-line rule: the first line from line on in its section whose
// cells up to the first NUL hold the pattern.
TextFound Model(Line* line, const std::string& pattern, bool ignoreCase) {
  TextFound found;
  for (; line && !line->sectionBreak; line = line->next) {
    char cells[kLineCells + 1] = {};
    CopyCells(*line, cells);
    if (Folded(cells, ignoreCase).find(pattern) != std::string::npos) {
      found.line = line;
      return found;
    }
    found.last = line;
    ++found.passed;
  }
  found.atBreak = line != nullptr;
  return found;
}

class TextFinderTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;

  void Load(const std::string& text, const std::string* index) {
    machine.files.AddFile("/T.ZXT", text);
    if (index) machine.files.AddFile("/T.QDA", *index);
    NewEmptyDocument();
    SetTextFile("T.ZXT");
    LoadDocument(PageRedraw::kByCaller);
  }
  static std::vector<Line*> Lines() {
    std::vector<Line*> lines;
    for (Line* l = TheDocument().firstLine; l; l = l->next) lines.push_back(l);
    return lines;
  }
  static void ExpectAsModel(Line* from, const std::string& raw, bool ignoreCase) {
    const std::string pattern = Folded(raw, ignoreCase);
    const TextFound want = Model(from, pattern, ignoreCase);
    const TextFound got = FindText(from, pattern, ignoreCase);
    ASSERT_EQ(got.line, want.line) << "pattern '" << raw << "' ignoreCase " << ignoreCase;
    ASSERT_EQ(got.passed, want.line ? Model(from, pattern, ignoreCase).passed : want.passed);
    if (!want.line) {
      ASSERT_EQ(got.last, want.last);
      ASSERT_EQ(got.atBreak, want.atBreak);
    }
  }
};

TEST_F(TextFinderTest, RandomTextsAsTheLineByLineRule) {
  // A small alphabet, so that hits and near hits are everywhere: umlauts in
  // both cases, NULs inside plain lines, lines from empty to wrapped.
  const char alphabet[] = {'a', 'A', 'b', 'B', '\x84', '\x8E', ' ', '\0', 'c'};
  std::mt19937 random(7);
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const int length = static_cast<int>(random() % 100);
    for (int k = 0; k < length; ++k) text += alphabet[random() % sizeof alphabet];
    text += "\r\n";
  }
  Load(text, nullptr);
  std::vector<Line*> lines = Lines();
  ASSERT_GT(lines.size(), 3000u);
  // Cells of their own, a deleted line and section breaks.
  std::memcpy(lines[1500]->text, "zz\x84QQ", 6);
  std::memcpy(lines[2]->text, "QQ", 3);
  DeleteLine(lines[1700]);
  lines = Lines();
  lines[2900]->sectionBreak = true;
  const std::string upperA = "\x8E";
  const std::vector<std::string> patterns = {
      "a",        "B",   "\x84", upperA + "a", "aA",   "bab",      "QQ",
      "zz\x84QQ", "a b", "Bc ",  "aaaaa",      "cccc", "\x8E\x8E", std::string(80, 'a')};
  for (const std::string& pattern : patterns)
    for (bool ignoreCase : {false, true})
      for (size_t from : {size_t{0}, size_t{1}, size_t{3}, size_t{1499}, size_t{2899}, size_t{2900}, lines.size() - 1})
        ExpectAsModel(lines[from], pattern, ignoreCase);
}

TEST_F(TextFinderTest, BytesOutsideTheCellsAreNeverFound) {
  // Indexed form: a full line's next two bytes are dropped, a NUL ends a
  // line, and a piece that runs into the next line is no hit.
  test::IndexBuilder index;
  for (int i = 0; i < 4; ++i) index.Group(0).End();
  Load(std::string(80, 'x') + "ab" + "cdy\r\n" + "ende\r\n" + "vor\0nach\r\n" + "letzte\r\n", &index.bytes);
  Line* first = TheDocument().firstLine;
  for (const char* absent : {"ab", "xab", "abc", "ycd", "yende", "nach", "\r"})
    EXPECT_EQ(FindText(first, absent, false).line, nullptr) << absent;
  EXPECT_EQ(FindText(first, "cdy", false).line, static_cast<Line*>(first->next));
  EXPECT_EQ(FindText(first, "VOR", true).line, static_cast<Line*>(first->next->next->next));
  EXPECT_EQ(FindText(first, std::string(80, 'x'), false).line, first);
}

}  // namespace
}  // namespace qor
