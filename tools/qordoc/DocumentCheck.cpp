/*
 * Walks from the start texts through all that their links reach, and collects findings and counts
 * on the way. Each text or picture is checked once; its links are then followed, which opens the
 * next file, so the walk goes depth first by recursion. Links from anywhere can reach a section,
 * so the warnings about sections never shown wait until the walk has ended. A finding is placed in
 * the source it was built from when a build is at hand and knows the file, otherwise in the built
 * file itself.
 */
#include "DocumentCheck.h"

#include <algorithm>
#include <map>
#include <set>

#include "GifInspection.h"
#include "HotAreaFiles.h"
#include "TextOutline.h"
#include "base/Cp437.h"
#include "document/LinkTarget.h"
#include "platform/machine/FileService.h"

namespace qordoc {

int CheckResult::Count(Severity severity) const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [&](const Diagnostic& d) { return d.severity == severity; }));
}

namespace {

// A name field as the viewer holds it: cut to its width, ending at a NUL.
Bytes Field(const Bytes& s, size_t width) {
  // Cut first, then searched: a NUL beyond the width plays no part. At width 4, A B NUL C D gives
  // AB.
  Bytes out = s.substr(0, width);
  const size_t nul = out.find('\0');
  return nul == Bytes::npos ? out : out.substr(0, nul);
}

// Names and labels are kept in code page 437 for comparing and turned into UTF-8 only for
// messages.
std::string Shown(const Bytes& s) { return qor::Cp437ToUtf8(s); }

// Where in a file a finding lies.
struct Site {
  // index counts for kLine and kArea and cell for kLine alone; the other kinds name a fixed place
  // or the file as a whole.
  enum Kind { kFile, kLine, kHeader, kArea, kColours } kind = kFile;
  std::string file;  // the DOS name as the document names it
  size_t index = 0;  // 0-based line or area
  int cell = -1;     // 0-based cell of a line, -1 for none
};

Site OnFile(const std::string& file) { return {Site::kFile, file, 0, -1}; }
Site OnLine(const std::string& file, size_t line, int cell = -1) { return {Site::kLine, file, line, cell}; }
Site OnArea(const std::string& file, size_t area) { return {Site::kArea, file, area, -1}; }

// A link or hot area taken out of its record. These are gathered in a list first and followed once
// the file that holds them has been checked.
struct LinkUse {
  uint16_t flags;
  Bytes label;   // as the viewer keeps it
  Bytes target;  // upper-cased, as the viewer keeps it
  Site site;
  bool fromPicture;
};

// indexed stays false when the text or its index cannot be read or the version is refused; outline
// and reached are then empty.
struct TextInfo {
  std::string name;
  bool indexed = false;  // an accepted index was read
  TextOutline outline;
  std::vector<bool> reached;  // per section of the outline
};

// Serves one run, since Run moves the result out. The files and the build are borrowed and have to
// outlive it; built is null when there are no sources.
class Checker {
 public:
  Checker(DocumentFiles& files, const BuildResult* built) : files_(files), built_(built) {}
  CheckResult Run(const std::vector<std::string>& startNames);

 private:
  void Report(Severity severity, const Site& site, const std::string& message);
  void Error(const Site& site, const std::string& message) { Report(Severity::Error, site, message); }
  void Warn(const Site& site, const std::string& message) { Report(Severity::Warning, site, message); }
  TextInfo& Text(const std::string& name);
  void CheckText(const std::string& name, TextInfo& info);
  void CheckPicture(const std::string& name);
  void Follow(const LinkUse& use, TextInfo* here);
  void SectionWarnings(const TextInfo& info);
  static std::string Key(const std::string& name);

  DocumentFiles& files_;
  const BuildResult* built_;
  CheckResult result_;
  // References to entries are held while the recursion adds further texts; a std::map keeps them
  // valid.
  std::map<std::string, TextInfo> texts_;
  // The keys in the order the texts were first met, so that the section warnings come in that
  // order and not sorted by key.
  std::vector<std::string> textOrder_;
  std::set<std::string> pictures_;
};

// Gives two spellings of one file the same key when they resolve to the same host path; a name
// that does not resolve is compared in upper case.
std::string Checker::Key(const std::string& name) {
  std::string host;
  return qor::ResolveDosName(name, host) ? host : UpperCaseName(name);
}

// Finds the place to show for a finding: a position in the source for a file of the build,
// otherwise a 1-based line and column in the built file, or 0 and 0 when it concerns the whole
// file or a hot area.
void Checker::Report(Severity severity, const Site& site, const std::string& message) {
  std::string text = message;
  if (site.kind == Site::kArea) text = "area " + std::to_string(site.index + 1) + ": " + message;
  if (site.kind == Site::kColours) text = "colours: " + message;
  const std::string shown = ShownPath(site.file);
  // Only a plain name is looked up in the build; one with a directory in it lies elsewhere.
  const OutputFile* f = built_ && shown.find('/') == std::string::npos ? built_->FindFile(shown) : nullptr;
  if (f) {
    // Begins with the origin of the whole block and narrows it to the line or area, then to the
    // link. A step whose index is out of range is left out, so a finding past the last line still
    // gets the block's position.
    Origin at = f->block;
    if ((site.kind == Site::kLine || site.kind == Site::kArea) && site.index < f->lines.size()) {
      at = f->lines[site.index];
      if (site.kind == Site::kLine && site.index < f->links.size()) {
        Bytes qda;
        // The link at the cell, if any, has its own column in the source.
        const OutputFile* index = built_->FindFile(IndexFileNameFor(f->name));
        if (index && site.cell >= 0) {
          Hypertext doc;
          ParseIndexFile(index->bytes, doc);
          // The links of a line stand in the same order in the index and in the build's origins,
          // so k serves both. When no link starts at the cell, the line's origin stays.
          if (site.index < doc.groups.size())
            for (size_t k = 0; k < doc.groups[site.index].links.size() && k < f->links[site.index].size(); ++k)
              if (doc.groups[site.index].links[k].column == site.cell) {
                at = f->links[site.index][k];
                break;
              }
        }
      }
    }
    result_.diagnostics.push_back({severity, at.file, at.line, at.column, text});
    return;
  }
  int line = 0, column = 0;
  if (site.kind == Site::kLine) {
    line = static_cast<int>(site.index) + 1;
    column = site.cell < 0 ? 1 : site.cell + 1;
  } else if (site.kind == Site::kHeader) {
    line = 1;
    // The version starts at byte 19 of the header, which is column 20.
    column = 20;
  }
  result_.diagnostics.push_back({severity, shown, line, column, text});
}

CheckResult Checker::Run(const std::vector<std::string>& startNames) {
  FilesInUse use(files_);
  for (const std::string& start : startNames) {
    // As the viewer takes a name from its command line.
    const std::string name = qor::StartupTextName(start);
    if (!qor::FileExists(name)) {
      // A missing start is an error, but the other starts are still checked.
      Error(OnFile(name), "file not found: the text does not exist");
      continue;
    }
    Text(name);
  }
  for (const std::string& key : textOrder_) SectionWarnings(texts_[key]);
  // A member is not moved by a plain return; without the move all diagnostics would be copied.
  return std::move(result_);
}

TextInfo& Checker::Text(const std::string& name) {
  const std::string key = Key(name);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  // The entry is stored before the text is checked. Texts that link in a ring, A to B and back to
  // A, then find it and stop instead of recursing without end. CheckText fills in the outline
  // before it follows links, so A can already be asked for its anchors at that point.
  TextInfo& info = texts_[key];
  info.name = name;
  textOrder_.push_back(key);
  CheckText(name, info);
  return info;
}

void Checker::CheckText(const std::string& name, TextInfo& info) {
  Bytes zxt, qda;
  // An unreadable text is not counted and stays in the map as one without an index.
  if (!ReadDocumentFile(name, zxt)) return;
  ++result_.texts;
  const std::string indexName = IndexFileNameFor(name);
  if (!ReadDocumentFile(indexName, qda)) return;  // shown as plain text: nothing indexed to check
  Hypertext doc;
  ParseTextFile(zxt, doc);
  ParseIndexFile(qda, doc);
  if (!HeaderVersionAccepted(doc.header)) {
    // substr throws when it starts past the end, so a short header gives an empty version instead.
    const Bytes version = doc.header.size() > 19 ? Field(doc.header.substr(19, 4), 4) : Bytes();
    Error({Site::kHeader, indexName, 0, -1},
          "the viewer does not accept this version ('" + Shown(version.substr(0, version.find_first_of("\r\n"))) +
              "'; it takes 1.10, 1.20 or 1.1 ending the line) and shows an empty page");
    return;
  }
  info.indexed = true;
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (doc.lines[i].bytes.size() > kLineCells)
      Error(OnLine(name, i, static_cast<int>(kLineCells)),
            "longer than 80 cells; the viewer reads the following lines out of step");
  // The lines the viewer keeps: one per complete group, up to a group that
  // ends the file with 0x1A (whose line is dropped).
  size_t shown = 0;
  // Keeps bytes left after a 0x1A from being reported as an unfinished group as well.
  bool stopped = false;
  for (const LineGroup& g : doc.groups) {
    if (g.end == 0x1A) {
      Error(OnLine(name, shown),
            "the index group of this line ends with 0x1A; the viewer stops there and drops the line");
      stopped = true;
      break;
    }
    ++shown;
  }
  if (!stopped && !doc.tail.empty())
    Error(OnLine(name, doc.groups.size()), "the index ends in the middle of this line's group; the line is not loaded");
  const std::vector<Bytes> lines = IndexedLines(zxt);
  if (lines.size() > shown)
    Error(OnLine(name, shown), "text lines " + std::to_string(shown + 1) + " to " + std::to_string(lines.size()) +
                                   " are not shown: the index describes " + std::to_string(shown) + " lines");
  const std::vector<LineGroup> groups(doc.groups.begin(), doc.groups.begin() + static_cast<long>(shown));
  info.outline = OutlineOf(groups, lines);
  // Has to be sized before any link is followed, because Follow sets these flags by section
  // number.
  info.reached.assign(info.outline.sections.size(), false);
  for (const AnchorSite& a : info.outline.duplicates) {
    // at() relies on each duplicate's label having its first definition in anchors.
    const AnchorSite& first = info.outline.anchors.at(a.label);
    Warn(OnLine(name, a.line, a.column), "the anchor '" + Shown(a.label) +
                                             "' is defined again; links lead to the first, on line " +
                                             std::to_string(first.line + 1));
  }
  for (const AnchorSite& a : info.outline.onBreaks)
    Warn(OnLine(name, a.line, a.column),
         "the anchor '" + Shown(a.label) + "' lies on a section break: a link to it shows an empty page");
  std::vector<LinkUse> uses;
  for (size_t i = 0; i < shown; ++i) {
    // The index may describe more lines than the text has; those count as empty, so their links
    // are measured against length 0.
    const Bytes text = i < lines.size() ? Field(lines[i], kLineCells) : Bytes();
    for (const LinkRecord& link : groups[i].links) {
      const std::string fault = LinkFault(link, text.size());
      if (!fault.empty()) Error(OnLine(name, i, link.column), Shown(fault));
      // A record with a fault is followed all the same if it is a reference, so one run shows both
      // the fault and a missing target. The label keeps its case, while the target is put in upper
      // case.
      if (link.flags & kReference)
        uses.push_back({link.flags, Field(link.label, kLabelLimit), UpperCaseName(Field(link.target, kTargetLimit)),
                        OnLine(name, i, link.column), false});
    }
  }
  // Followed after the loop, so that this text's own faults come before those of the files it
  // leads to.
  for (const LinkUse& use : uses) Follow(use, &info);
}

// Checks where one link leads and goes on into it. here is the text that holds the link, or null
// when a picture does. Every link is counted, also one that exits or leads nowhere.
void Checker::Follow(const LinkUse& use, TextInfo* here) {
  ++result_.links;
  const qor::LinkTarget target = qor::ClassifyLink(use.flags, use.label, use.target);
  if (target.kind == qor::LinkKind::kExit) return;
  const Bytes& path = target.path;
  std::string found = path;
  if (target.needsFile) {
    if (path.empty()) {
      Error(use.site, "file not found: the link names no file");
      return;
    }
    // Found as the viewer finds it: from the current directory, then beside
    // the text or picture that holds the link.
    if (!qor::ResolveLinkTarget(target, use.site.file, found)) {
      std::string m = "file not found: " + Shown(path);
      std::vector<qor::DirEntry> entries;
      std::vector<std::string> names;
      // The guess comes from one directory's listing, so it is tried only for a name without drive
      // or directory. If the listing fails, the error goes out without a guess.
      if (path.find_first_of("\\/:") == Bytes::npos && qor::ListDosDirectory("", entries))
        for (const qor::DirEntry& e : entries)
          if (!e.directory) names.push_back(Shown(e.name));
      const std::string guess = SuggestName(names, Shown(path));
      if (!guess.empty()) m += "; did you mean '" + guess + "'?";
      Error(use.site, m);
      return;
    }
  }
  if (target.kind == qor::LinkKind::kPicture) {
    CheckPicture(found);
    return;
  }
  if (target.kind == qor::LinkKind::kProgram) {
    // The walk ends at a program: whether it can be run is all that is checked.
    if (!ProgramRunnable(files_, found))
      Error(use.site, Shown(path) + " is not executable; the program cannot be started");
    return;
  }
  const bool same = target.kind == qor::LinkKind::kSameText;
  if (same && use.fromPicture) {
    Warn(use.site, "a reference into the same text from a picture leads to an empty page");
    return;
  }
  // here is null only for a picture's hot areas, and those returned above when same.
  // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
  TextInfo& into = same ? *here : Text(found);
  // Without a label there is no anchor to look up and no section to mark. A text without an index
  // has neither, so a label given for it can only be warned about.
  if (use.label.empty() || !into.indexed) {
    if (!use.label.empty())
      Warn(use.site, "the anchor '" + Shown(use.label) + "' does not exist in " + ShownPath(into.name) +
                         ", which has no index; the text is shown from its first line");
    return;
  }
  const int section = SectionReachedBy(into.outline, use.label);
  // Marked before the anchor itself is looked up, because SectionReachedBy alone decides which
  // section a label leads to; a negative result marks none.
  if (section >= 0) into.reached[static_cast<size_t>(section)] = true;
  if (into.outline.anchors.count(use.label)) return;
  std::string m = "the anchor '" + Shown(use.label) + "' does not exist in " + ShownPath(into.name) +
                  "; the text is shown from its first line";
  // An empty guess means nothing came close, and the warning then goes without one.
  const Bytes guess = SuggestAnchor(into.outline, use.label);
  if (!guess.empty()) m += "; did you mean '" + Shown(guess) + "'?";
  Warn(use.site, m);
}

void Checker::SectionWarnings(const TextInfo& info) {
  for (size_t i = 0; i < info.outline.sections.size(); ++i) {
    const Section& s = info.outline.sections[i];
    // Blank sections are passed over, since nothing is lost when they are not shown.
    if (s.blank || info.reached[i]) continue;
    // Affects only the wording: whether a link is missing to an anchor that exists, or there is no
    // anchor to link to.
    bool anchored = false;
    for (const auto& [label, site] : info.outline.anchors)
      anchored = anchored || info.outline.SectionOf(site.line) == static_cast<int>(i);
    Warn(OnLine(info.name, s.first - 1),
         "the section after this break (lines " + std::to_string(s.first + 1) + " to " + std::to_string(s.last + 1) +
             ") is never shown: " +
             (anchored ? "no link leads to an anchor in it" : "it has no anchor, so no link can lead into it") +
             ", and paging stops at the break");
  }
}

void Checker::CheckPicture(const std::string& name) {
  // Entered before anything is checked, so a picture is counted once and pictures that lead back
  // to each other end the recursion.
  if (!pictures_.insert(Key(name)).second) return;
  ++result_.pictures;
  const GifReport report = InspectPicture(name);
  // A refused picture ends the check here, as its hot areas never come into play. After a damaged
  // or incomplete one the hot areas are still looked at.
  switch (report.verdict) {
    case GifVerdict::Fine: break;
    case GifVerdict::HeaderFault:
    case GifVerdict::Unsupported: Error(OnFile(name), "the viewer refuses the picture: " + report.reason); return;
    case GifVerdict::Damaged: Error(OnFile(name), report.reason + "; the viewer ends with a fatal message"); break;
    case GifVerdict::Incomplete: Warn(OnFile(name), report.reason + "; the rest stays black"); break;
  }
  const std::string areasName = IndexFileNameFor(name).substr(0, kTargetLimit);
  Bytes file;
  // A picture need not have a hot-area file, so a missing one is no finding.
  if (!ReadDocumentFile(areasName, file)) return;
  HotAreaFile areas;
  ParseHotAreaFile(file, areas);
  if (areas.magic != Bytes("M\x01", 2)) {
    Error(OnFile(areasName), "wrong magic; the viewer refuses the picture");
    return;
  }
  // The list is complete when its last record carries '#' and the colours follow; the empty test
  // comes first because back() needs a record. The finding names the area after the last one read:
  // with 3 records, area 4. Areas read so far are still checked.
  if (areas.records.empty() || areas.records.back().continuation != '#' || !areas.hasColours)
    Error(OnArea(areasName, areas.records.size()),
          "the hot-area file ends in the middle of this area or before its colours");
  // The colour and placement checks below depend on the mode, so with mode 0 the check ends here
  // and the areas' links are not followed.
  if (report.mode == 0) return;
  // Colour numbers start at 0, so 16 passes in mode 19 and is one too high in any other.
  const unsigned colours = report.mode == 19 ? 256 : 16;
  for (int i = 0; i < 3; ++i)
    if (areas.colours[i] >= colours)
      Warn({Site::kColours, areasName, 0, -1}, "colour " + std::to_string(areas.colours[i]) + " is not below the " +
                                                   std::to_string(colours) + " colours of the picture's mode");
  std::vector<LinkUse> uses;
  for (size_t i = 0; i < areas.records.size(); ++i) {
    const HotAreaRecord& r = areas.records[i];
    const std::string fault = HotAreaFault(r);
    if (!fault.empty()) Error(OnArea(areasName, i), Shown(fault));
    // A fault in the record is an error, a bad placement a warning; neither keeps the area's link
    // from being followed.
    const std::string placement = PlacementFault(r, report.mode);
    if (!placement.empty()) Warn(OnArea(areasName, i), placement);
    if (r.flags & kReference)
      uses.push_back({r.flags, Field(r.label, kLabelLimit), UpperCaseName(Field(r.target, kTargetLimit)),
                      OnArea(areasName, i), true});
  }
  // No text holds these links, hence the null; Follow ends a same-text reference from a picture
  // before it would need one.
  for (const LinkUse& use : uses) Follow(use, nullptr);
}

}  // namespace

CheckResult CheckDocuments(DocumentFiles& files, const std::vector<std::string>& startNames, const BuildResult* built) {
  return Checker(files, built).Run(startNames);
}

std::vector<Finding> CheckDocument(DocumentFiles& files, const std::string& startName) {
  // Keeps the findings alone; the counts of texts, pictures and links are dropped.
  return CheckDocuments(files, {startName}).diagnostics;
}

}  // namespace qordoc
