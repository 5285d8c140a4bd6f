/*
 * Recognises the rows of a Markdown table and lays the table out as lines of source.
 * TableDelimiterRow splits its line with TableCells and gives the alignments, whose number is the
 * number of columns LayOutTable works with. LayOutTable lets ColumnWidths fit the columns to the
 * page and has RowLines write the rows, or hands them to AsList when the total stays too wide.
 * Widths are counted in visible cells, not in bytes.
 */
#include "authoring/MarkdownTables.h"

#include <algorithm>

namespace qordoc {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char kColumnGap[] = " \xE2\x94\x82 ";  // " │ "
constexpr size_t kGapCells = 3;
constexpr size_t kNarrowest = 3;

}  // namespace

std::vector<std::string> TableCells(std::string_view line) {
  std::string_view row = Trimmed(line);
  if (row.starts_with("|")) row.remove_prefix(1);
  if (row.ends_with("|") && !row.ends_with("\\|")) row.remove_suffix(1);
  std::vector<std::string> cells(1);
  bool code = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    // Tested before the code state, so an escaped bar belongs to its cell inside a code span too.
    if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cells.back() += '|';
      ++i;
      continue;
    }
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.emplace_back();
      continue;
    }
    cells.back() += c;
  }
  for (std::string& cell : cells) cell = std::string(Trimmed(cell));
  return cells;
}

bool TableDelimiterRow(std::string_view line, std::vector<Alignment>& alignments) {
  if (line.find('-') == std::string_view::npos) return false;
  const std::string_view row = Trimmed(line);
  // A bare "---" has neither bar nor colon and is no delimiter row.
  if (row.find('|') == std::string_view::npos && row.find(':') == std::string_view::npos) return false;
  // Emptied before the cells are checked, so after false the list may hold part of a row.
  alignments.clear();
  for (const std::string& cell : TableCells(row)) {
    if (cell.empty() || cell.find_first_not_of(":-") != std::string::npos || cell.find('-') == std::string::npos)
      return false;
    const bool left = cell.front() == ':', right = cell.back() == ':';
    // A colon may stand only at the ends: in "-:-" it is at 1, before the last index 2, and the
    // row is refused.
    if (cell.find(':', 1) < cell.size() - 1) return false;
    alignments.push_back(left && right ? Alignment::Centre : right ? Alignment::Right : Alignment::Left);
  }
  return !alignments.empty();
}

namespace {

using Row = std::vector<std::vector<Atom>>;

// Each column as wide as its widest cell, then the widest narrowed until the
// row fits (all at once where one column stands out). The total it comes to.
size_t ColumnWidths(const std::vector<Row>& rows, size_t columns, size_t width, std::vector<size_t>& widths) {
  // Starting at 1 gives a column of empty cells some width. columns must not be 0, since columns -
  // 1 below is unsigned; TableDelimiterRow is true only with at least one.
  widths.assign(columns, 1);
  for (const Row& row : rows)
    for (size_t c = 0; c < columns && c < row.size(); ++c) {
      size_t cells = 0;
      LineSource(row[c], &cells);
      widths[c] = std::max(widths[c], std::min(cells, width));
    }
  size_t total = (columns - 1) * kGapCells;
  for (size_t w : widths) total += w;
  while (total > width) {
    const auto widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= kNarrowest) break;
    size_t second = 0;
    for (auto it = widths.begin(); it != widths.end(); ++it)
      if (it != widest) second = std::max(second, *it);
    // With width 40, columns of 40, 10 and 8 and gaps of 6 make 64, which is 24 too many. The
    // first stands 30 above the second, so it loses all 24 at once and becomes 16. Equal columns
    // lose one cell a turn.
    const size_t step = std::max<size_t>(1, std::min(total - width, *widest > second ? *widest - second : 1));
    const size_t cut = std::min(step, *widest - kNarrowest);
    *widest -= cut;
    total -= cut;
  }
  // Still above width when narrowing had to stop, which sends LayOutTable to AsList.
  return total;
}

// Too many columns for the page: each row a block of "header: cell" lines.
void AsList(const std::vector<Row>& rows, size_t columns, size_t width, std::vector<std::string>& out) {
  for (size_t r = 1; r < rows.size(); ++r) {
    for (size_t c = 0; c < columns && c < rows[r].size(); ++c) {
      std::vector<Atom> atoms = rows[0].size() > c ? rows[0][c] : std::vector<Atom>{};
      if (!atoms.empty()) atoms.back().plain += ":";
      // The first word of a cell has spaceBefore set by the Reader, which parts it from the colon.
      for (const Atom& a : rows[r][c]) atoms.push_back(a);
      bool first = true;
      // Four cells are held back for the deeper indent, that of the lines after the first.
      for (const auto& line : WrapAtoms(atoms, width - 4)) {
        out.push_back(std::string(first ? "  " : "    ") + LineSource(line));
        first = false;
      }
    }
    out.emplace_back();
  }
}

// A row's lines: each cell wrapped in its column and aligned there.
void RowLines(const Row& row, const std::vector<Alignment>& alignments, const std::vector<size_t>& widths,
              std::vector<std::string>& out) {
  const size_t columns = alignments.size();
  std::vector<std::vector<std::vector<Atom>>> cells(columns);
  // At least one line, so a row of empty cells still takes its place.
  size_t height = 1;
  for (size_t c = 0; c < columns; ++c) {
    if (c < row.size()) cells[c] = WrapAtoms(row[c], widths[c]);
    height = std::max(height, cells[c].size());
  }
  for (size_t l = 0; l < height; ++l) {
    std::string line;
    for (size_t c = 0; c < columns; ++c) {
      size_t used = 0;
      const std::string source = l < cells[c].size() ? LineSource(cells[c][l], &used) : "";
      const size_t room = widths[c] > used ? widths[c] - used : 0;
      // Of 5 free cells a centred text gets 2 before it and 3 after.
      const size_t before = alignments[c] == Alignment::Right    ? room
                            : alignments[c] == Alignment::Centre ? room / 2
                                                                 : 0;
      if (c > 0) line += kColumnGap;
      line += std::string(before, ' ') + source + std::string(room - before, ' ');
    }
    while (line.ends_with(' ')) line.pop_back();
    out.push_back(line);
  }
}

}  // namespace

std::vector<std::string> LayOutTable(const std::vector<std::vector<std::vector<Atom>>>& rows,
                                     const std::vector<Alignment>& alignments, size_t width) {
  const size_t columns = alignments.size();
  std::vector<size_t> widths;
  std::vector<std::string> out;
  if (ColumnWidths(rows, columns, width, widths) > width) {
    AsList(rows, columns, width, out);
    return out;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    RowLines(rows[r], alignments, widths, out);
    if (r > 0) continue;
    std::string rule;
    for (size_t c = 0; c < columns; ++c) {
      // Three cells wide like kColumnGap, so the cross stands under the bar.
      if (c > 0) rule += "\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80";  // ─┼─
      for (size_t k = 0; k < widths[c]; ++k) rule += "\xE2\x94\x80";
    }
    out.push_back(rule);
  }
  return out;
}

}  // namespace qordoc
