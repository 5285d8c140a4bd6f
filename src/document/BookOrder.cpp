/*
 * Builds a book's reading order from its texts and converts it to and from the side file's bytes.
 * ContentsOf turns one text's references into places; BookOrderOf picks the text to start from and
 * lets OrderBuilder follow the tables depth first. Text names are compared without regard to case,
 * labels exactly.
 */
#include "document/BookOrder.h"

#include <set>

#include "document/Document.h"

namespace qor {

namespace {

constexpr std::string_view kSummaryText = "SUMMARY.ZXT";
constexpr std::string_view kContentsLine = "Inhalt:";

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

constexpr std::string_view kExitLabel = "&Ende";

// A reference to a place of a book: into the same text or to another text
// (not the one that ends the program).
bool LeadsToText(const BookReference& r) {
  if (r.runProgram || r.label == kExitLabel) return false;
  // Without a label such a reference would only name the text it stands in.
  if (r.sameDocument) return !r.label.empty();
  const std::string path = r.target.substr(0, r.target.find(' '));
  return !path.empty() && path.find(".GIF") == std::string::npos;
}

BookPlace PlaceOf(const BookText& text, const BookReference& r) {
  if (r.sameDocument) return {text.name, r.label};
  return {r.target.substr(0, r.target.find(' ')), r.label};
}

// Changes a to z only; other bytes, such as code page 437 umlauts, stay as they are.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The result points into texts, so it holds only while that vector is unchanged.
const BookText* TextNamed(const std::vector<BookText>& texts, std::string_view name) {
  for (const BookText& t : texts)
    if (Upper(t.name) == Upper(name)) return &t;
  return nullptr;
}

struct OrderBuilder {
  const std::vector<BookText>& texts;
  BookOrder order;
  std::set<std::pair<std::string, std::string>> seen;
  std::set<std::string> expanded;

  void Add(const BookPlace& place) {
    if (seen.insert({Upper(place.text), place.label}).second) order.push_back(place);
  }
  void Expand(const BookText& text) {
    // Marked before its table is walked, so two texts that list each other do not recurse for
    // ever.
    if (!expanded.insert(Upper(text.name)).second) return;
    for (const BookPlace& place : ContentsOf(text)) {
      Add(place);
      // Only a place at a text's start brings in that text's own table. If S lists A and B, and A
      // lists C, the order is S, A, C, B.
      if (!place.label.empty()) continue;
      if (const BookText* listed = TextNamed(texts, place.text)) Expand(*listed);
    }
  }
};

}  // namespace

bool ParseBookOrder(std::string_view bytes, BookOrder& order) {
  // Collected apart, so the caller's order stays untouched when the header is wrong.
  BookOrder out;
  bool header = true;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header) {
      if (line != kBookOrderHeader) return false;
      header = false;
      continue;
    }
    if (line.empty()) continue;
    // Only the first blank divides the line: "EINS.ZXT Teil 2" gives the label "Teil 2".
    const size_t blank = line.find(' ');
    BookPlace place{std::string(line.substr(0, blank)),
                    blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1))};
    if (place.text.empty() || place.text.size() > kTargetSize || place.label.size() > kLabelSize) continue;
    out.push_back(std::move(place));
  }
  // Reached with header still set only when there were no bytes at all.
  if (header) return false;
  order = std::move(out);
  return true;
}

std::string FormatBookOrder(const BookOrder& order) {
  std::string out = std::string(kBookOrderHeader) + "\r\n";
  for (const BookPlace& place : order) {
    out += place.text;
    if (!place.label.empty()) out += " " + place.label;
    out += "\r\n";
  }
  return out;
}

BookOrder ContentsOf(const BookText& text) {
  BookOrder out;
  // The backslash keeps whole names apart: "TEIL\SUMMARY.ZXT" counts, "MYSUMMARY.ZXT" does not.
  const bool summary =
      Upper(text.name) == kSummaryText || (text.name.size() > kSummaryText.size() &&
                                           Upper(text.name).ends_with(std::string("\\") + std::string(kSummaryText)));
  if (summary) {
    for (const BookReference& r : text.references)
      if (LeadsToText(r)) out.push_back(PlaceOf(text, r));
    return out;
  }
  size_t heading = 0;
  while (heading < text.lines.size() && Trimmed(text.lines[heading]) != kContentsLine) ++heading;
  if (heading == text.lines.size()) return out;
  size_t line = heading + 1;
  while (line < text.lines.size() && Trimmed(text.lines[line]).empty()) ++line;
  for (; line < text.lines.size(); ++line) {
    bool any = false;
    for (const BookReference& r : text.references)
      if (r.line == line && LeadsToText(r)) {
        out.push_back(PlaceOf(text, r));
        any = true;
      }
    if (!any) break;
  }
  return out;
}

BookOrder BookOrderOf(const std::vector<BookText>& texts) {
  const BookText* start = TextNamed(texts, kSummaryText);
  if (!start || ContentsOf(*start).empty()) {
    start = nullptr;
    for (const BookText& t : texts)
      if (!ContentsOf(t).empty()) {
        start = &t;
        break;
      }
  }
  if (!start) return {};
  OrderBuilder builder{texts, {}, {}, {}};
  // Added first, so a table that links back to its own text's start cannot place it again later.
  builder.Add({start->name, ""});
  builder.Expand(*start);
  return builder.order;
}

}  // namespace qor
