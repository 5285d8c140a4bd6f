// What a text offers to the links that lead into it, as the viewer reads
// it: its anchors (a link reaches the first of each name), the anchors it
// defines twice, and its sections, each after a section-break line and each
// shown only from an anchor inside it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

struct AnchorSite {
  Bytes label;      // as the viewer holds it: 21 characters, up to a NUL
  size_t line = 0;  // 0-based line (group) of the text
  uint8_t column = 0;
};

// Lines first..last (0-based, inclusive) after a section break, up to the
// next break or the end.
struct Section {
  size_t first = 0, last = 0;
  bool blank = true;  // nothing but blanks: nothing to miss
};

struct TextOutline {
  std::map<Bytes, AnchorSite> anchors;  // the first anchor of each name
  std::vector<AnchorSite> duplicates;   // later anchors of a name already defined
  std::vector<AnchorSite> onBreaks;     // anchors on a break line: a link to them shows an empty page
  std::vector<Section> sections;        // the part before the first break is not among them
  // The index of the section holding a line, or -1 (the first part or a break line).
  int SectionOf(size_t line) const;
};

// lines: the text of each group as the viewer shows it (may be shorter than the groups).
TextOutline OutlineOf(const std::vector<LineGroup>& groups, const std::vector<Bytes>& lines);

// A label field as the viewer holds it: cut to 21 characters, ending at a NUL.
Bytes HeldLabel(const Bytes& label);

// The anchor the author probably meant by a label the text does not have:
// the one that differs only in case, else the nearest within two edits; "" when none.
Bytes SuggestAnchor(const TextOutline& outline, const Bytes& label);
// The same over any set of names, compared after upper-casing (file names).
std::string SuggestName(const std::vector<std::string>& names, const std::string& wanted);

// The section a link to the label shows, or -1 (none, or the first part).
int SectionReachedBy(const TextOutline& outline, const Bytes& label);

}  // namespace qordoc
