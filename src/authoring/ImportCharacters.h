// The characters of an imported text: UTF-8 in the forms code page 437 has
// (others transliterated, each counted and its first use in a file noted),
// tabs expanded, the source syntax's own characters escaped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/SourceBuild.h"

namespace qordoc {

inline constexpr size_t kPageWidth = 80;

// What the import of all files says to the author.
struct ImportMessages {
  std::vector<Diagnostic> warnings;
  std::vector<Diagnostic> transliterations;  // each character's first use in each file
  size_t transliterated = 0;                 // every use
};

// One imported file: where it is read.
struct FileImport {
  std::string file;
  int line = 0;
  ImportMessages* messages = nullptr;
  std::map<std::string, bool> noted;  // characters (and faults) already noted in this file
  void Warn(const std::string& m, int column = 1) const {
    messages->warnings.push_back({Severity::Warning, file, line, column, m});
  }
};

// Characters typed for glyphs code page 437 lacks, in the forms it has
// ("EUR" for the euro sign), or null.
const char* Transliteration(char32_t c);

// text with every character in its code page 437 form or transliterated;
// tabs and line ends become blanks, other control characters vanish.
// column: the 1-based column text starts at in its line (for the notes).
std::string Clean(FileImport& f, std::string_view text, int column = 1);

size_t Cells(std::string_view utf8);
// The byte offset after the first `cells` characters (or the size).
size_t BytesOfCells(std::string_view utf8, size_t cells);
// Source form of plain characters: the syntax's own characters escaped.
std::string Escaped(std::string_view utf8);
// Tabs expanded to the next multiple of eight cells.
std::string ExpandTabs(std::string_view line);
std::string Lower(std::string s);

}  // namespace qordoc
