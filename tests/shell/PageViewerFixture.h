#pragma once
// A built screen over the in-memory machine and a document made line by
// line in the test, for the page viewer, the navigation and the key handling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/Document.h"
#include "platform/TextScreen.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "shell/DocumentLoading.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "support/ProgramHarness.h"

namespace qor::test {

// The text of a screen row (0-based), code page 437 bytes, trailing blanks dropped.
inline std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c) {
    const uint8_t ch = CharAt(c, row);
    s += static_cast<char>(ch == 0 ? ' ' : ch);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text shown on page row r (1..20).
inline std::string PageRow(int r) { return ScreenRow(r + 2); }

class ReadingTest : public ::testing::Test {
 protected:
  ProgramHarness machine;

  void SetUp() override {
    InitNavigation();
    SetDefaultColours();
    BuildScreen();
    NewEmptyDocument();
  }

  // Replaces the document by lines "L1", "L2", ... (count of them).
  void NumberedLines(int count) {
    ResetDocument();
    NewEmptyDocument();
    Line* line = TheDocument().firstLine;
    for (int i = 1; i <= count; ++i) {
      if (i > 1) line = AppendLineAfter(line);
      SetText(line, "L" + std::to_string(i));
    }
    SetTopLine(TheDocument().firstLine);
    RedrawPage();
  }

  static void SetText(Line* line, const std::string& text) {
    std::memset(line->text, 0, kLineCells);
    std::memcpy(line->text, text.data(), text.size() < kLineCells ? text.size() : kLineCells);
  }

  static Line* LineNumber(int n) {  // 1-based
    Line* l = TheDocument().firstLine;
    while (--n > 0 && l) l = l->next;
    return l;
  }

  static Link* AddLink(Line* line, uint16_t flags, const std::string& label, const std::string& target, uint8_t column,
                       uint8_t extent) {
    Link* link = NewLink();
    link->flags = flags;
    std::strncpy(link->labelName, label.c_str(), kLabelSize - 1);
    std::strncpy(link->target, target.c_str(), kTargetSize - 1);
    link->column = column;
    link->extent = extent;
    InsertLinkByColumn(line, link);
    return link;
  }

  static Link* AddReference(Line* line, uint8_t column, uint8_t extent, const std::string& label = "X") {
    return AddLink(line, kLinkReference | kLinkSameDocument, label, "", column, extent);
  }

  static Link* Selected() { return TheLinkCursor().selected ? TheLinkCursor().link : nullptr; }
};

}  // namespace qor::test
