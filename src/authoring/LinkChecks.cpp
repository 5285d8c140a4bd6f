// Where the links of a build lead: the files and programs they name, the
// anchors they reach, and the sections no link leads into.
#include "authoring/BuildFiles.h"
#include "authoring/SourceBuilder.h"
#include "base/Cp437.h"
#include "platform/machine/FileService.h"

namespace qordoc::building {

// Asks whether the target can be found among the existing files; without such files the answer is
// false, so callers have to test for that case themselves.
bool Builder::Exists(const qor::LinkTarget& link) {
  if (!options_.existing) return false;
  FilesInUse use(*options_.existing);
  // The built texts lie in the output directory, where the viewer starts.
  std::string file;
  return qor::ResolveLinkTarget(link, "", file);
}

// The file (or program) a reference names, built here or found beside the
// output; a program also executable. False when it is missing, and so the
// reference is followed no further. A missing file is an error, as in check
// and export: the reader who follows the link meets "Datei nicht gefunden".
bool Builder::CheckLinkedFile(const Reference& r, const qor::LinkTarget& link, const Bytes& path,
                              const std::set<std::string>& builtNames, const std::vector<std::string>& names,
                              const std::string& where) {
  // Decides only the wording and the extra check for executables below.
  const bool program = r.flags & kRunProgram;
  if (path.empty()) {
    // Where the files are looked for it is the missing file it leads to; a
    // build that looks for none (a dump built back) only warns, so that any
    // document the viewer reads builds back to its bytes.
    if (options_.existing)
      ErrorAt(r.at, "the link names no file");
    else
      WarnAt(r.at, "the link names no file");
    return false;
  }
  // Only the base name is compared, so a file built here is found whatever directory the link
  // gives.
  const bool built = builtNames.count(BaseName(path)) != 0;
  if (built || !options_.existing) return true;
  if (!Exists(link)) {
    std::string m = std::string(program ? "the program '" : "the link leads to '") + Shown(path) +
                    "', which is neither built here nor in " + where;
    // The candidates are the built files and those in the output directory.
    const std::string guess = SuggestName(names, Shown(path));
    if (!guess.empty()) m += "; did you mean '" + guess + "'?";
    ErrorAt(r.at, m);
    return false;
  }
  // Batch files are exempt from the check. A program that is not executable only earns a warning,
  // and the link still counts as found.
  if (program && UpperCaseName(path).find(".BAT") == Bytes::npos) {
    FilesInUse use(*options_.existing);
    std::string host;
    if (qor::ResolveDosName(path, host) && !options_.existing->Executable(host))
      WarnAt(r.at, "the program '" + Shown(path) + "' is not executable; the viewer cannot start it");
  }
  return true;
}

// Follows each reference as far as it can be checked: the file, then the text, then the anchor.
// Each stage that fails or does not apply ends with continue, so a missing file does not also
// produce a message about its anchor. The sections that are reached are marked in the map of the
// caller, which TextOutlineWarnings reads afterwards. self is the text holding the references, or
// null for a picture.
void Builder::CheckReferences(const std::vector<Reference>& refs, const TextBlock* self, bool fromPicture,
                              const std::map<std::string, const TextBlock*>& byName,
                              const std::map<const TextBlock*, TextOutline>& outlines,
                              std::map<const TextBlock*, std::vector<bool>>& reached) {
  // The upper-case set serves the lookup; the list keeps the spelling for suggestions.
  std::set<std::string> builtNames;
  std::vector<std::string> names;
  for (const OutputFile& f : result_.files) {
    builtNames.insert(UpperCaseName(f.name));
    names.push_back(f.name);
  }
  if (options_.existing) {
    // The block ends this use before CheckLinkedFile creates its own.
    FilesInUse use(*options_.existing);
    std::vector<qor::DirEntry> entries;
    if (qor::ListDosDirectory("", entries))
      for (const qor::DirEntry& e : entries)
        if (!e.directory) names.push_back(Shown(e.name));
  }
  const std::string where = options_.shownDirectory.empty() ? "the output directory" : options_.shownDirectory;
  for (const Reference& r : refs) {
    ++result_.links;
    const Bytes label = HeldLabel(r.label);
    const qor::LinkTarget link = qor::ClassifyLink(r.flags, label, r.target);
    if (link.kind == qor::LinkKind::kExit) continue;
    // The target is cut at the same limit that HotAreaFault reports.
    const Bytes path = TargetPath(r.target.substr(0, kTargetLimit));
    const bool same = link.kind == qor::LinkKind::kSameText;
    if (link.needsFile && !CheckLinkedFile(r, link, path, builtNames, names, where)) continue;
    // Programs and pictures have no anchors to look for.
    if (link.kind == qor::LinkKind::kProgram || link.kind == qor::LinkKind::kPicture) continue;
    if (same && fromPicture) {
      WarnAt(r.at, "a reference into the same text from a picture leads to an empty page");
      continue;
    }
    const TextBlock* into = self;
    if (!same) {
      const auto it = byName.find(BaseName(path));
      // A text that exists on disk but is not part of this build has no outline, so its anchors go
      // unchecked.
      into = it == byName.end() ? nullptr : it->second;
    }
    if (!into || label.empty()) continue;
    // CheckLinks has to have filled the outlines for all texts, since at() throws for a missing
    // one.
    const TextOutline& outline = outlines.at(into);
    if (!outline.anchors.count(label)) {
      std::string m = "reference to the anchor '" + Shown(label) + "', which " + into->name + " does not have";
      const Bytes guess = SuggestAnchor(outline, label);
      if (!guess.empty()) m += "; did you mean '" + Shown(guess) + "'?";
      WarnAt(r.at, m);
      continue;
    }
    // A negative result means that no section is reached and nothing is marked.
    const int section = SectionReachedBy(outline, label);
    if (section >= 0) reached[into][static_cast<size_t>(section)] = true;
  }
}

// Warns about anchors and sections of one text. It needs the marks from all references of the
// build, not just those of this text.
void Builder::TextOutlineWarnings(const TextBlock& t, const TextOutline& outline, const std::vector<bool>& reached) {
  // A line without a recorded origin is reported at the start of its text block.
  auto origin = [&](size_t line) {
    return line < t.lineOrigins.size() ? t.lineOrigins[line] : Origin{t.file, t.line, 1};
  };
  // Finds the anchor's own place by column and label among the links of its line, skipping
  // references; if none matches, the place of the line is used.
  auto linkOrigin = [&](const AnchorSite& a) {
    if (a.line < t.linkOrigins.size())
      for (size_t k = 0; k < t.doc.groups[a.line].links.size(); ++k) {
        const LinkRecord& l = t.doc.groups[a.line].links[k];
        if (!(l.flags & kReference) && l.column == a.column && HeldLabel(l.label) == a.label)
          return t.linkOrigins[a.line][k];
      }
    return origin(a.line);
  };
  for (const AnchorSite& a : outline.duplicates) {
    const Origin first = linkOrigin(outline.anchors.at(a.label));
    WarnAt(linkOrigin(a), "the anchor '" + Shown(a.label) + "' is defined again; links lead to the first, at " +
                              first.file + ":" + std::to_string(first.line));
  }
  for (const AnchorSite& a : outline.onBreaks)
    WarnAt(linkOrigin(a),
           "the anchor '" + Shown(a.label) + "' lies on a section break: a link to it shows an empty page");
  for (size_t i = 0; i < outline.sections.size(); ++i) {
    const Section& s = outline.sections[i];
    // A blank section loses nothing by not being shown.
    if (s.blank || reached[i]) continue;
    // Chooses between two messages: the section has an anchor that no link uses, or it has no
    // anchor at all.
    bool anchored = false;
    for (const auto& [label, site] : outline.anchors)
      anchored = anchored || outline.SectionOf(site.line) == static_cast<int>(i);
    const Origin end = origin(s.last);
    // Points at the line before the section, which is the break itself.
    WarnAt(origin(s.first - 1),
           std::string("the section after this break (to ") + end.file + ":" + std::to_string(end.line) +
               ") is never shown: " +
               (anchored ? "no link leads to an anchor in it" : "it has no anchor, so no link can lead into it") +
               ", and paging stops at the break");
  }
}

// Works in three passes: outline all texts, check all references, then warn about sections. A link
// in the last text may reach a section of the first, so no section can be judged earlier. The maps
// hold pointers into texts_, which must not grow meanwhile.
void Builder::CheckLinks() {
  // References, anchors and sections, across all texts and hot areas of the build.
  std::map<std::string, const TextBlock*> byName;
  // Where two texts share a base name, the later one is the one links lead to.
  for (const TextBlock& t : texts_) byName[BaseName(t.name)] = &t;
  std::map<const TextBlock*, TextOutline> outlines;
  std::map<const TextBlock*, std::vector<bool>> reached;
  for (const TextBlock& t : texts_) {
    std::vector<Bytes> lines;
    for (const qordoc::TextLine& l : t.doc.lines) lines.push_back(l.bytes);
    outlines[&t] = OutlineOf(t.doc.groups, lines);
    reached[&t].assign(outlines[&t].sections.size(), false);
  }
  for (const TextBlock& t : texts_) CheckReferences(t.references, &t, false, byName, outlines, reached);
  for (const HotAreaBlock& h : hotAreas_) CheckReferences(h.references, nullptr, true, byName, outlines, reached);
  for (const TextBlock& t : texts_) TextOutlineWarnings(t, outlines[&t], reached[&t]);
  ContentsOrder(byName);
}

// Orders the contents breadth-first along the links from the first text, then appends the texts
// not reached in build order. With texts A, B, C and D, where A links to C and C to B, the order
// is A, C, B, D.
void Builder::ContentsOrder(const std::map<std::string, const TextBlock*>& byName) {
  std::set<const TextBlock*> met;
  std::vector<const TextBlock*> queue;
  if (!texts_.empty()) {
    queue.push_back(&texts_.front());
    met.insert(&texts_.front());
  }
  // The queue grows during the loop, hence the index. The inner loop walks a list owned by the
  // text, which a growing queue does not move.
  for (size_t next = 0; next < queue.size(); ++next)
    for (const Reference& r : queue[next]->references) {
      if (r.flags & (kRunProgram | kSameDocument)) continue;
      const auto it = byName.find(BaseName(TargetPath(r.target)));
      // insert also tells whether the text is new, so links in a circle come to an end.
      if (it != byName.end() && met.insert(it->second).second) queue.push_back(it->second);
    }
  for (const TextBlock& t : texts_)
    if (met.insert(&t).second) queue.push_back(&t);
  for (const TextBlock* t : queue) result_.contents.push_back(t->name);
}

}  // namespace qordoc::building
