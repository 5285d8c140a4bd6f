// Markdown tables (a header row, a delimiter row such as |---|:---:|, rows)
// laid out as aligned columns within the page, one row per line; a table
// too wide for the page is wrapped inside its cells, never cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/MarkdownInline.h"

namespace qordoc {

enum class Alignment { Left, Right, Centre };

// The alignments of a delimiter row, or false when line is none.
bool TableDelimiterRow(std::string_view line, std::vector<Alignment>& alignments);
// The cells of a table row, split at '|' (not escaped, not in code).
std::vector<std::string> TableCells(std::string_view line);
// The lines of source of a table whose first row is its header.
std::vector<std::string> LayOutTable(const std::vector<std::vector<std::vector<Atom>>>& rows,
                                     const std::vector<Alignment>& alignments, size_t width);

}  // namespace qordoc
