#include "DocumentCheck.h"

#include <map>
#include <set>

#include "Cp437.h"
#include "GifInspection.h"
#include "HotAreaFiles.h"

namespace qordoc {

std::string Finding::Text() const {
  std::string out = file + ": ";
  if (!where.empty()) out += where + ": ";
  return out + message;
}

namespace {

// A name field as the viewer holds it: cut to its width, ending at a NUL.
Bytes Field(const Bytes& s, size_t width) {
  Bytes out = s.substr(0, width);
  const size_t nul = out.find('\0');
  return nul == Bytes::npos ? out : out.substr(0, nul);
}

// Shown in messages: code page 437 bytes as UTF-8.
std::string Shown(const Bytes& s) {
  std::string out;
  for (char c : s) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

struct LinkUse {
  uint16_t flags;
  Bytes label;   // as the viewer keeps it
  Bytes target;  // upper-cased, as the viewer keeps it
  std::string file;
  std::string where;
  bool fromPicture;
};

struct TextInfo {
  bool loaded = false;  // the file exists
  bool indexed = false;  // an accepted index was read
  std::set<Bytes> anchors;
};

class Checker {
 public:
  explicit Checker(FileSource& files) : files_(files) {}
  std::vector<Finding> Run(const std::string& startName);

 private:
  void Report(const std::string& file, const std::string& where, const std::string& message) {
    findings_.push_back({file, where, message});
  }
  const TextInfo& Text(const std::string& name);
  void CheckText(const std::string& name, TextInfo& info);
  void CheckPicture(const std::string& name);
  void Follow(const LinkUse& use, const TextInfo* here);

  FileSource& files_;
  std::vector<Finding> findings_;
  std::map<std::string, TextInfo> texts_;
  std::set<std::string> pictures_;
};

std::vector<Finding> Checker::Run(const std::string& startName) {
  std::string name = startName;
  if (name.find('.') == std::string::npos) name += ".TXT";
  if (!files_.Exists(name)) {
    Report(name, "", "Datei nicht gefunden: the text does not exist");
    return findings_;
  }
  Text(name);
  return findings_;
}

const TextInfo& Checker::Text(const std::string& name) {
  const std::string key = UpperCaseName(name);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  TextInfo& info = texts_[key];
  CheckText(name, info);
  return info;
}

void Checker::CheckText(const std::string& name, TextInfo& info) {
  Bytes zxt, qda;
  if (!files_.Read(name, zxt)) return;
  info.loaded = true;
  const std::string indexName = IndexFileNameFor(name);
  if (!files_.Read(indexName, qda)) return;  // shown as plain text: nothing indexed to check
  Hypertext doc;
  ParseTextFile(zxt, doc);
  ParseIndexFile(qda, doc);
  if (!HeaderVersionAccepted(doc.header)) {
    Report(indexName, "header", "the viewer does not accept this version and shows an empty page");
    return;
  }
  info.indexed = true;
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (doc.lines[i].bytes.size() > kLineCells)
      Report(name, "line " + std::to_string(i + 1),
             "longer than 80 cells; the viewer reads the following lines out of step");
  // The lines the viewer keeps: one per complete group, up to a group that
  // ends the file with 0x1A (whose line is dropped).
  size_t shown = 0;
  bool stopped = false;
  for (const LineGroup& g : doc.groups) {
    if (g.end == 0x1A) {
      Report(indexName, "line group " + std::to_string(shown + 1),
             "ends with 0x1A; the viewer stops there and drops that line");
      stopped = true;
      break;
    }
    ++shown;
  }
  if (!stopped && !doc.tail.empty())
    Report(indexName, "line group " + std::to_string(doc.groups.size() + 1),
           "the index ends in the middle of this group; its line is not loaded");
  const std::vector<Bytes> lines = IndexedLines(zxt);
  if (lines.size() > shown)
    Report(name, "line " + std::to_string(shown + 1),
           "text lines " + std::to_string(shown + 1) + " to " + std::to_string(lines.size()) +
               " are not shown: the index describes " + std::to_string(shown) + " lines");
  std::vector<LinkUse> uses;
  for (size_t i = 0; i < shown; ++i) {
    const Bytes text = i < lines.size() ? Field(lines[i], kLineCells) : Bytes();
    const std::string where = "line " + std::to_string(i + 1);
    for (const LinkRecord& link : doc.groups[i].links) {
      const std::string fault = LinkFault(link, text.size());
      if (!fault.empty()) Report(indexName, where, Shown(fault));
      const Bytes label = Field(link.label, kLabelLimit);
      if (!(link.flags & kReference)) {
        info.anchors.insert(label);
        continue;
      }
      uses.push_back({link.flags, label, UpperCaseName(Field(link.target, kTargetLimit)), name, where, false});
    }
  }
  for (const LinkUse& use : uses) Follow(use, &info);
}

void Checker::Follow(const LinkUse& use, const TextInfo* here) {
  if (use.label == "&Ende") return;
  const Bytes path = use.target.substr(0, use.target.find(' '));
  const bool same = use.flags & kSameDocument;
  const bool program = use.flags & kRunProgram;
  if (program || !same) {
    if (path.empty()) {
      Report(use.file, use.where, "Datei nicht gefunden: the link names no file");
      return;
    }
    if (!files_.Exists(path)) {
      Report(use.file, use.where, "Datei nicht gefunden: " + Shown(path));
      return;
    }
  }
  if (!same && path.find(".GIF") != Bytes::npos) {
    CheckPicture(path);
    return;
  }
  if (program) {
    if (!files_.Runnable(path))
      Report(use.file, use.where, Shown(path) + " is not executable: \"Konnte das Programm nicht starten\"");
    return;
  }
  if (same && use.fromPicture) {
    Report(use.file, use.where, "a reference into the same text from a picture leads to an empty page");
    return;
  }
  const TextInfo& into = same ? *here : Text(path);
  if (use.label.empty() || into.anchors.count(use.label)) return;
  Report(use.file, use.where,
         "the anchor '" + Shown(use.label) + "' does not exist in " + (same ? use.file : Shown(path)) +
             "; the text is shown from its first line");
}

void Checker::CheckPicture(const std::string& name) {
  if (!pictures_.insert(UpperCaseName(name)).second) return;
  Bytes gif;
  if (!files_.Read(name, gif)) return;
  const GifReport report = InspectGif(gif);
  switch (report.verdict) {
    case GifVerdict::Fine: break;
    case GifVerdict::HeaderFault:
    case GifVerdict::Unsupported: Report(name, "", "the viewer refuses the picture: " + report.reason); return;
    case GifVerdict::Damaged:
      Report(name, "", report.reason + "; the viewer ends with a fatal message");
      break;
    case GifVerdict::Incomplete: Report(name, "", report.reason + "; the rest stays black"); break;
  }
  const std::string areasName = IndexFileNameFor(name).substr(0, kTargetLimit);
  Bytes file;
  if (!files_.Read(areasName, file)) return;
  HotAreaFile areas;
  ParseHotAreaFile(file, areas);
  if (areas.magic != Bytes("M\x01", 2)) {
    Report(areasName, "", "wrong magic; the viewer refuses the picture");
    return;
  }
  if (areas.records.empty() || areas.records.back().continuation != '#' || !areas.hasColours)
    Report(areasName, "area " + std::to_string(areas.records.size() + 1),
           "the hot-area file ends in the middle of this area or before its colours");
  if (report.mode == 0) return;
  const unsigned colours = report.mode == 19 ? 256 : 16;
  for (int i = 0; i < 3; ++i)
    if (areas.colours[i] >= colours)
      Report(areasName, "colours",
             "colour " + std::to_string(areas.colours[i]) + " is not below the " + std::to_string(colours) +
                 " colours of the picture's mode");
  std::vector<LinkUse> uses;
  for (size_t i = 0; i < areas.records.size(); ++i) {
    const HotAreaRecord& r = areas.records[i];
    const std::string where = "area " + std::to_string(i + 1);
    const std::string fault = HotAreaFault(r);
    if (!fault.empty()) Report(areasName, where, Shown(fault));
    const std::string placement = PlacementFault(r, report.mode);
    if (!placement.empty()) Report(areasName, where, placement);
    if (r.flags & kReference)
      uses.push_back({r.flags, Field(r.label, kLabelLimit), UpperCaseName(Field(r.target, kTargetLimit)), areasName, where, true});
  }
  for (const LinkUse& use : uses) Follow(use, nullptr);
}

}  // namespace

std::vector<Finding> CheckDocument(FileSource& files, const std::string& startName) {
  return Checker(files).Run(startName);
}

}  // namespace qordoc
