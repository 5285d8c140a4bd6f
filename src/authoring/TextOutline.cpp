/*
 * Builds an outline of a text's anchors and sections in one pass over its lines, then answers
 * questions from it. A label is looked up after the same cut that the stored anchors went through,
 * so both sides agree on what counts as one name. For a label that is not found, the suggestions
 * rank the existing names by edit distance.
 */
#include "authoring/TextOutline.h"

#include <algorithm>

#include "base/UpperCase.h"

namespace qordoc {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(qor::UpperCase(static_cast<uint8_t>(c)));
  return out;
}

// Edit distance, given up above limit.
size_t Distance(const std::string& a, const std::string& b, size_t limit) {
  // Each insertion or deletion changes the length by one, so a gap above limit already rules the
  // pair out. Otherwise the full distance comes back, even when it is above limit.
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      // diagonal holds the previous row's value at j - 1, which the single row has already
      // overwritten; "KAT" against "CAT" comes to 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

Bytes HeldLabel(const Bytes& label) {
  Bytes out = label.substr(0, kLabelLimit);
  const size_t nul = out.find('\0');
  return nul == Bytes::npos ? out : out.substr(0, nul);
}

int TextOutline::SectionOf(size_t line) const {
  for (size_t i = 0; i < sections.size(); ++i)
    if (sections[i].first <= line && line <= sections[i].last) return static_cast<int>(i);
  return -1;
}

TextOutline OutlineOf(const std::vector<LineGroup>& groups, const std::vector<Bytes>& lines) {
  TextOutline outline;
  for (size_t i = 0; i < groups.size(); ++i) {
    const bool isBreak = groups[i].flags & kSectionBreak;
    if (isBreak) {
      outline.sections.push_back({i + 1, i, true});  // empty until a line joins it
    } else if (!outline.sections.empty()) {
      Section& s = outline.sections.back();
      s.last = i;
      // A group without a text counts as empty and leaves the section blank.
      const Bytes text = i < lines.size() ? lines[i].substr(0, lines[i].find('\0')) : Bytes();
      if (text.find_first_not_of(' ') != Bytes::npos) s.blank = false;
    }
    for (const LinkRecord& link : groups[i].links) {
      if (link.flags & kReference) continue;
      const AnchorSite site{HeldLabel(link.label), i, link.column};
      if (isBreak) outline.onBreaks.push_back(site);
      // emplace keeps the site already there, so the first anchor stays the one that is reached.
      if (!outline.anchors.emplace(site.label, site).second) outline.duplicates.push_back(site);
    }
  }
  // A break directly followed by another break or the end leaves no section.
  outline.sections.erase(std::remove_if(outline.sections.begin(), outline.sections.end(),
                                        [](const Section& s) { return s.last < s.first; }),
                         outline.sections.end());
  return outline;
}

int SectionReachedBy(const TextOutline& outline, const Bytes& label) {
  const auto it = outline.anchors.find(HeldLabel(label));
  return it == outline.anchors.end() ? -1 : outline.SectionOf(it->second.line);
}

Bytes SuggestAnchor(const TextOutline& outline, const Bytes& label) {
  std::vector<std::string> names;
  for (const auto& [name, site] : outline.anchors) {
    if (Upper(name) == Upper(label)) return name;
    names.push_back(name);
  }
  Bytes best;
  // One more than the two edits allowed; of equally near names the first in map order stays.
  size_t bestDistance = 3;
  for (const std::string& name : names) {
    const size_t d = Distance(name, label, 2);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

std::string SuggestName(const std::vector<std::string>& names, const std::string& wanted) {
  std::string best;
  size_t bestDistance = 3;
  for (const std::string& name : names) {
    // Names that differ only in case come to 0 here and beat every real edit.
    const size_t d = Distance(Upper(name), Upper(wanted), 2);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

}  // namespace qordoc
