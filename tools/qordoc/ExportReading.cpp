/*
 * Produces small pieces of text for exported pages: a title, escaped strings, links to the
 * neighbouring texts and link colours. TextTitle returns plain UTF-8, not yet escaped.
 * BookNavigation runs its arguments through Html itself, so they must come in unescaped or they
 * would be escaped twice.
 */
#include "ExportReading.h"

#include <cstdio>

#include "base/Cp437.h"
#include "base/TextColours.h"

namespace qordoc {

namespace {

constexpr size_t kTitleSearch = 10;  // lines at the top a title is looked for in

std::string Trimmed(const Bytes& cp437) {
  // The length 3 is needed because the set contains a NUL, which would otherwise end it. A line of
  // only blanks, underscores and NULs counts as empty.
  const size_t first = cp437.find_first_not_of(" _\0", 0, 3);
  if (first == Bytes::npos) return "";
  const size_t last = cp437.find_last_not_of(" _\0", Bytes::npos, 3);
  return qor::Cp437ToUtf8(cp437.substr(first, last - first + 1));
}

// "#" and six hex digits plus the closing NUL fill the eight bytes exactly; colour must be a valid
// index into kVgaTextRgb.
std::string Rgb(int colour) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", qor::kVgaTextRgb[colour][0], qor::kVgaTextRgb[colour][1],
                qor::kVgaTextRgb[colour][2]);
  return buf;
}

}  // namespace

std::string TextTitle(const std::vector<Bytes>& lines, const std::vector<LineGroup>& groups,
                      const std::string& fallback) {
  // A highlighted line wins even if plain text stands above it; only when the first ten lines have
  // none does the second loop take the first line that is not empty.
  for (size_t i = 0; i < lines.size() && i < groups.size() && i < kTitleSearch; ++i)
    if ((groups[i].flags & kHighlighted) && !Trimmed(lines[i]).empty()) return Trimmed(lines[i]);
  for (size_t i = 0; i < lines.size() && i < kTitleSearch; ++i)
    if (!Trimmed(lines[i]).empty()) return Trimmed(lines[i]);
  return fallback;
}

std::string Html(const std::string& utf8) {
  std::string out;
  // One pass over the input, so the "&" of an entity just added is not escaped again.
  for (char c : utf8) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string BookNavigation(const std::string& previousHref, const std::string& previousTitle,
                           const std::string& nextHref, const std::string& nextTitle) {
  if (previousHref.empty() && nextHref.empty()) return "";
  std::string out = "<nav class=\"book\">";
  if (!previousHref.empty())
    out += "<a rel=\"prev\" href=\"" + Html(previousHref) + "\">&larr; " + Html(previousTitle) + "</a>";
  // The dot separates two links, so it is left out at either end of the book.
  if (!previousHref.empty() && !nextHref.empty()) out += " &middot; ";
  if (!nextHref.empty()) out += "<a rel=\"next\" href=\"" + Html(nextHref) + "\">" + Html(nextTitle) + " &rarr;</a>";
  return out + "</nav>\n";
}

std::string ReadingCss() {
  return "nav a, .index a { color: " + Rgb(11) + "; }\nnav a:visited, .index a:visited { color: " + Rgb(13) +
         "; }\nnav.book { margin-top: 1em; }\n";
}

}  // namespace qordoc
