// Builds the files a source describes: hypertexts, hot-area files, pictures.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "ConfigurationFiles.h"
#include "DocumentFiles.h"
#include "GifEncoder.h"
#include "HotAreaFiles.h"
#include "PictureDrawing.h"
#include "QorDoc.h"
#include "SourceSyntax.h"
#include "TextOutline.h"
#include "base/Cp437.h"
#include "document/LinkTarget.h"
#include "platform/machine/FileService.h"

namespace qordoc {

// Turns directive-and-text sources into the bytes of hypertexts, their index files, hot-area
// files, pictures and colour or settings files, collecting diagnostics instead of stopping at the
// first fault. Each source line is handed on by the kind of block that is open, and the handlers
// append to the last block of that kind. Encoding waits until the sources have been read; Finish
// then writes the blocks and only afterwards checks references, because a link may lead to a text
// declared later. The current file, line and column are shared state from which the reporting
// helpers take their position, so they must be set before a handler runs.
std::string Diagnostic::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  if (line > 0 && column > 0) out += ":" + std::to_string(column);
  out += severity == Severity::Error ? ": error: " : ": warning: ";
  return out + message;
}

// Warnings do not fail a build, so a result can be Ok and still carry diagnostics.
bool BuildResult::Ok() const { return Count(Severity::Error) == 0; }

int BuildResult::Count(Severity severity) const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [&](const Diagnostic& d) { return d.severity == severity; }));
}

// Compares the name byte for byte, unlike FindFile, which ignores case. The pointer leads into
// files and lasts only as long as that list is left unchanged; null means no such output.
const Bytes* BuildResult::Find(std::string_view name) const {
  for (const OutputFile& f : files)
    if (f.name == name) return &f.bytes;
  return nullptr;
}

const OutputFile* BuildResult::FindFile(std::string_view name) const {
  for (const OutputFile& f : files)
    if (UpperCaseName(f.name) == UpperCaseName(name)) return &f;
  return nullptr;
}

// Accepts bytes 0x21 to 0x7E without separators, drive colon or wildcards. Blanks, control bytes
// and the bytes of non-ASCII UTF-8 characters fall outside that range, so a name that passes is
// plain printable ASCII. The length is not tested.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x21 || b > 0x7E || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

namespace {

// The file part of a DOS name, upper-cased: how a reference names a text of the build.
std::string BaseName(const Bytes& name) {
  // The colon counts as a separator too, so both "C:\DOCS\a.zxt" and "C:a.zxt" become "A.ZXT".
  const size_t cut = name.find_last_of("\\/:");
  return UpperCaseName(cut == Bytes::npos ? name : name.substr(cut + 1));
}

// A link kept for the checks in Finish. It carries its own position because the builder's current
// file and line are cleared by then.
struct Reference {
  uint16_t flags = 0;
  Bytes label;
  Bytes target;
  Origin at;
};

// The path of a target: up to its first blank (the rest are a program's arguments).
Bytes TargetPath(const Bytes& target) { return target.substr(0, target.find(' ')); }

std::string Shown(const Bytes& cp437) { return qor::Cp437ToUtf8(cp437); }

// A text under construction. doc.groups, lineOrigins and linkOrigins grow together: entry i of
// each belongs to the same group, and linkOrigins[i][k] is where links[k] of that group was
// written. Code that adds a group or a link must extend the matching origins as well, or later
// warnings point at the wrong line.
struct TextBlock {
  std::string name;
  std::string file;
  int line = 0;
  Hypertext doc;
  // While this is false, Finish supplies the default header.
  bool headerSet = false;
  bool indexEnded = false;  // after @endindex: lines without groups
  bool groupsOnly = false;  // after @notext: no more text lines
  bool highlightBlock = false;
  bool lastIsGroup = false;  // the last entry has a group that directives attach to
  size_t lastLength = 0;     // cells of the text line of that group
  std::vector<Reference> references;
  std::vector<Origin> lineOrigins;               // one per group
  std::vector<std::vector<Origin>> linkOrigins;  // one per group's link
};

// explicitNext and origins run parallel to areas.records, one entry per area, and Finish indexes
// them with the same number.
struct HotAreaBlock {
  std::string name;
  std::string file;
  int line = 0;
  HotAreaFile areas;
  // True where the area gave next= itself; Finish then leaves its continuation byte alone.
  std::vector<bool> explicitNext;
  std::vector<Origin> origins;  // of each area
  std::vector<Reference> references;
};

struct ConfigurationFileBlock {
  std::string name;
  std::string file;
  int line = 0;
  ConfigurationBlock block;
};

struct PictureBlock {
  std::string name;
  std::string file;
  int line = 0;
  Raster raster;
};

// Serves one build: Run moves the result out, and the block lists are not cleared afterwards. It
// holds the options by reference, so they must outlive it.
class Builder {
 public:
  explicit Builder(const BuildOptions& options) : options_(options) {}
  BuildResult Run(const std::vector<SourceFile>& sources);

 private:
  void Error(const std::string& m) { result_.diagnostics.push_back({Severity::Error, file_, line_, column_, m}); }
  void Warn(const std::string& m) { result_.diagnostics.push_back({Severity::Warning, file_, line_, column_, m}); }
  // At a byte offset of the current source line.
  void ErrorAt(size_t offset, const std::string& m) {
    result_.diagnostics.push_back({Severity::Error, file_, line_, ColumnOf(offset), m});
  }
  void WarnAt(const Origin& at, const std::string& m) {
    result_.diagnostics.push_back({Severity::Warning, at.file, at.line, at.column, m});
  }
  Origin Here() const { return {file_, line_, column_}; }
  // The 1-based character column of a byte offset of the current line.
  int ColumnOf(size_t offset) const {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so columns count characters. In "é["
    // the bracket is at byte offset 2, but only the first byte of "é" counts, which gives column
    // 2.
    int column = 1;
    for (size_t i = 0; i < offset && i < lineText_.size(); ++i)
      if ((static_cast<uint8_t>(lineText_[i]) & 0xC0) != 0x80) ++column;
    return column;
  }

  void Source(const SourceFile& source);
  void Directive(std::string_view word, std::string_view rest);
  void BlockDirective(std::string_view word, const std::vector<Argument>& args);
  void TextDirective(std::string_view word, std::string_view rest);
  void HeaderDirective(std::string_view word, const std::vector<Argument>& args);
  void GroupNumberDirective(std::string_view word, const std::vector<Argument>& args);
  void LinkDirective(const std::vector<Argument>& args);
  void NotextDirective();
  void HotAreaDirective(std::string_view word, std::string_view rest);
  void AreaDirective(const std::vector<Argument>& args);
  void TextLine(std::string_view line);
  bool DecodeCells(std::string_view src, size_t from, size_t to, Bytes& out, std::vector<bool>* mask, bool& broken);
  void AddLine(const Bytes& text, std::vector<LinkRecord> links, uint16_t flags);
  void AddLink(TextBlock& t, LinkRecord link, size_t lineLength, bool unchecked);
  TextBlock& Text();
  LineGroup* AttachGroup(std::string_view word);
  bool String(const Argument& a, Bytes& out);
  bool Number(const Argument& a, unsigned long max, unsigned long& out);
  bool Args(std::string_view rest, std::vector<Argument>& args);
  bool ReadDestination(const Argument& a, uint16_t& flags, Bytes& label, Bytes& target);
  void Finish();
  void CheckReferences(const std::vector<Reference>& refs, const TextBlock* self, bool fromPicture,
                       const std::map<std::string, const TextBlock*>& byName,
                       const std::map<const TextBlock*, TextOutline>& outlines,
                       std::map<const TextBlock*, std::vector<bool>>& reached);
  bool Exists(const qor::LinkTarget& link);
  bool CheckLinkedFile(const Reference& r, const qor::LinkTarget& link, const Bytes& path,
                       const std::set<std::string>& builtNames, const std::vector<std::string>& names,
                       const std::string& where);
  void TextOutlineWarnings(const TextBlock& t, const TextOutline& outline, const std::vector<bool>& reached);

  const BuildOptions& options_;
  std::string file_;
  int line_ = 0;
  int column_ = 1;
  // A view into the caller's source text, not a copy. ErrorAt and ColumnOf measure their offsets
  // against it, so it must be the line being handled.
  std::string_view lineText_;
  BuildResult result_;
  enum class Block { None, Text, HotAreas, Picture, Configuration } block_ = Block::None;
  std::vector<ConfigurationFileBlock> configurations_;
  std::vector<TextBlock> texts_;
  std::vector<HotAreaBlock> hotAreas_;
  std::vector<PictureBlock> pictures_;
  std::vector<int> linkColumns_;  // source columns of the links of the text line being added
};

// Reports its own failure, as String, Number and ReadDestination do; a caller that gets false
// needs no message of its own.
bool Builder::Args(std::string_view rest, std::vector<Argument>& args) {
  std::string why;
  if (SplitArguments(rest, args, why)) return true;
  Error(why);
  return false;
}

bool Builder::String(const Argument& a, Bytes& out) {
  std::string why;
  // Decoding appends to its output, so a value given twice, such as two label= fields, would
  // otherwise be joined instead of replaced.
  out.clear();
  if (DecodeSourceText(a.value, out, why)) return true;
  Error(why);
  return false;
}

bool Builder::Number(const Argument& a, unsigned long max, unsigned long& out) {
  if (ParseNumber(a.value, max, out)) return true;
  Error("'" + a.value + "' is not a number from 0 to " + std::to_string(max));
  return false;
}

// The three outputs are written only after both decoding and parsing succeed, so a faulty
// destination leaves the caller's earlier values in place. The mask tells the parser which bytes
// were escaped and are therefore not syntax.
bool Builder::ReadDestination(const Argument& a, uint16_t& flags, Bytes& label, Bytes& target) {
  Bytes dest;
  std::vector<bool> mask;
  std::string why;
  struct Destination d;
  if (!DecodeSourceText(a.value, dest, why, &mask) || !ParseDestination(dest, mask, d, why)) {
    Error(why);
    return false;
  }
  flags = d.flags;
  label = d.label;
  target = d.target;
  return true;
}

// Gives the open text, opening one when no text block is open. Because block_ is then Text, a
// nested call from the same handler returns the same object, and a reference taken earlier in that
// handler stays valid. It does not survive a later push onto texts_.
TextBlock& Builder::Text() {
  if (block_ != Block::Text) {
    // Lines before any block directive form the text named after the source.
    std::string stem = file_;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    // Cuts at the first dot, not the last: "docs/guide.en.src" becomes "guide" and so "guide.ZXT".
    const size_t dot = stem.find('.');
    if (dot != std::string::npos) stem = stem.substr(0, dot);
    TextBlock t;
    t.name = stem + ".ZXT";
    t.file = file_;
    t.line = line_;
    // The text is opened even with an unusable name, so the fault is reported once and not again
    // for each following line.
    if (!PlainFileName(t.name)) Error("the source's name gives no usable text name; start it with @text NAME");
    texts_.push_back(std::move(t));
    block_ = Block::Text;
  }
  return texts_.back();
}

BuildResult Builder::Run(const std::vector<SourceFile>& sources) {
  for (const SourceFile& s : sources) Source(s);
  // From here on no source line is current, so Finish and its helpers report with stored origins
  // and not through Error or Warn.
  file_.clear();
  line_ = 0;
  Finish();
  return std::move(result_);
}

void Builder::Source(const SourceFile& source) {
  file_ = source.name;
  line_ = 0;
  // Blocks do not run across sources: a source that begins without a block directive starts its
  // own text.
  block_ = Block::None;
  const std::string_view text = source.text;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark is no text
  // A final newline does not produce an extra empty line: "a\nb\n" is two lines, because pos
  // reaches the size after the second. An empty line in the middle is still handled and counted.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_;
    column_ = 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Set before any dispatch, since byte offsets in error reports are turned into columns of this
    // view.
    lineText_ = line;
    // Tested ahead of the block state, so comments work the same inside a picture, a hot-area
    // block or a text.
    if (line.size() >= 2 && line[0] == '@' && line[1] == '#') continue;  // comment
    if (!line.empty() && line[0] == '@') {
      const std::string_view body = line.substr(1);
      // Only the one blank or tab after the word is dropped; further blanks stay in rest. Without
      // a separator find_first_of gives npos and substr takes the whole body as the word.
      const size_t space = body.find_first_of(" \t");
      const std::string_view word = body.substr(0, space);
      const std::string_view rest = space == std::string_view::npos ? std::string_view() : body.substr(space + 1);
      Directive(word, rest);
      continue;
    }
    // back() is valid here because block_ becomes Picture only right after a picture has been
    // pushed; the hot-area and configuration blocks keep the same rule.
    if (block_ == Block::Picture) {
      std::string why;
      if (!DrawCommand(pictures_.back().raster, line, why)) Error(why);
      continue;
    }
    if (block_ == Block::HotAreas || block_ == Block::Configuration) {
      // Blank lines are allowed as spacing in these blocks, whereas in a text block an empty line
      // becomes a line of the document.
      if (line.find_first_not_of(" \t") != std::string_view::npos)
        Error(block_ == Block::HotAreas ? "text line in a hot-area block"
                                        : "text line in a colour or settings file block");
      continue;
    }
    TextLine(line);
  }
}

void Builder::Directive(std::string_view word, std::string_view rest) {
  // The block-opening words are handled first, whatever block is open, so a new block ends the
  // last one without a closing directive.
  if (word == "text" || word == "hotareas" || word == "picture" || word == "colourfile" || word == "settingsfile") {
    std::vector<Argument> args;
    if (Args(rest, args)) BlockDirective(word, args);
    return;
  }
  if (block_ == Block::HotAreas) {
    HotAreaDirective(word, rest);
    return;
  }
  if (block_ == Block::Picture) {
    Error("unknown directive @" + std::string(word) + " in a picture block");
    return;
  }
  if (block_ == Block::Configuration) {
    std::vector<Argument> args;
    std::string why;
    if (Args(rest, args) && !ConfigurationDirective(configurations_.back().block, word, args, why)) Error(why);
    return;
  }
  TextDirective(word, rest);
}

void Builder::BlockDirective(std::string_view word, const std::vector<Argument>& args) {
  // The earlier block is closed before anything can fail, so lines after a refused directive are
  // not added to it.
  block_ = Block::None;
  if (args.empty()) {
    Error("@" + std::string(word) + " needs a file name");
    return;
  }
  // The name as written: a word with '=' in it is a name, not a key and a
  // value; a quoted name has its escapes undone.
  std::string name = args[0].value;
  // For A=B.ZXT the splitter gives key "A" and value "B.ZXT", and the name is joined again as
  // "A=B.ZXT". If the value was quoted, the name is left empty, which the plain-name test below
  // refuses.
  if (!args[0].key.empty()) {
    name = args[0].quoted ? std::string() : args[0].key + "=" + args[0].value;
  } else if (args[0].quoted) {
    Bytes decoded;
    if (!String(args[0], decoded)) return;
    name = decoded;
  }
  if (!PlainFileName(name)) {
    Error("'" + name + "' is not a plain file name (no directories, blanks or wildcards)");
    return;
  }
  if (word == "text") {
    if (args.size() != 1) Error("@text takes one file name");
    TextBlock t;
    t.name = name;
    t.file = file_;
    t.line = line_;
    texts_.push_back(std::move(t));
    block_ = Block::Text;
  } else if (word == "colourfile" || word == "settingsfile") {
    ConfigurationKind kind = ConfigurationKind::Colours;
    if (args.size() != 1) Error("@" + std::string(word) + " takes one file name");
    // The name decides the kind, and that kind must agree with the directive word: the settings
    // file's name under @colourfile is refused just as an unknown name is.
    if (!ConfigurationKindOf(name, kind) || (kind == ConfigurationKind::Colours) != (word == "colourfile")) {
      Error(word == "colourfile" ? "the viewer reads its colours only from QOR.COL"
                                 : "the viewer reads its settings only from QOR.SET");
      return;
    }
    configurations_.push_back({name, file_, line_, NewConfigurationBlock(kind)});
    block_ = Block::Configuration;
  } else if (word == "hotareas") {
    if (args.size() != 1) Error("@hotareas takes the picture's file name");
    HotAreaBlock h;
    // The directive names the picture, while the block carries the name of the file derived from
    // it. Finish applies the same derivation to picture names to pair the two.
    h.name = IndexFileNameFor(name);
    h.file = file_;
    h.line = line_;
    hotAreas_.push_back(std::move(h));
    block_ = Block::HotAreas;
  } else {
    unsigned long w = 0, h = 0, colours = 0;
    // The count is tested first so that args[1] to args[3] exist. Width and height are limited to
    // 4096 and colours to 256; a bad number brings its own message as well as the usage line.
    if (args.size() != 4 || !Number(args[1], 4096, w) || !Number(args[2], 4096, h) || !Number(args[3], 256, colours)) {
      Error("usage: @picture NAME.GIF WIDTH HEIGHT COLOURS");
      return;
    }
    PictureBlock p;
    std::string why;
    if (!NewRaster(static_cast<int>(w), static_cast<int>(h), static_cast<int>(colours), p.raster, why)) {
      Error(why);
      return;
    }
    // Mode 0 means that no viewer mode fits. That is only a warning, and the picture is still
    // built.
    if (ModeForSize(static_cast<int>(w), static_cast<int>(h), static_cast<int>(colours)) == 0)
      Warn("the viewer does not show a " + std::to_string(w) + "x" + std::to_string(h) + " picture with " +
           std::to_string(colours) + " colours");
    p.name = name;
    p.file = file_;
    p.line = line_;
    pictures_.push_back(std::move(p));
    block_ = Block::Picture;
  }
}

// Gives the group of the last line to directives that modify it, or reports and returns null. The
// pointer lasts until the next group is added, so it should be used at once.
LineGroup* Builder::AttachGroup(std::string_view word) {
  TextBlock& t = Text();
  if (!t.lastIsGroup) {
    Error("@" + std::string(word) + " must follow a text line that has an index group");
    return nullptr;
  }
  return &t.doc.groups.back();
}

// Attaches a link to the last group, so the caller must have just added a group or checked it with
// AttachGroup. lineLength is the number of cells the link's position is checked against.
void Builder::AddLink(TextBlock& t, LinkRecord link, size_t lineLength, bool unchecked) {
  // This limit holds even for unchecked links. The fields are cut after the error so that the
  // record kept stays within 255 bytes per field while the build goes on to find further faults.
  if (link.label.size() > 255 || link.target.size() > 255) {
    Error("a field longer than 255 bytes cannot be written");
    link.label.resize(std::min<size_t>(link.label.size(), 255));
    link.target.resize(std::min<size_t>(link.target.size(), 255));
  }
  if (!unchecked) {
    const std::string fault = LinkFault(link, lineLength);
    if (!fault.empty()) Error(fault);
  }
  // The copy must be taken before the record is moved into the group on the next line.
  if (link.flags & kReference) t.references.push_back({link.flags, link.label, link.target, Here()});
  t.doc.groups.back().links.push_back(std::move(link));
  t.linkOrigins.back().push_back(Here());
}

// @version, @header and @header-raw: the text file's header line.
void Builder::HeaderDirective(std::string_view word, const std::vector<Argument>& args) {
  TextBlock& t = Text();
  if (args.size() != 1) {
    Error("@" + std::string(word) + " takes one value");
    return;
  }
  Bytes value;
  if (!String(args[0], value)) return;
  // @version builds the whole header around the value and adds the line end, @header adds only the
  // line end, and @header-raw stores the value untouched. When several are given, the last one
  // stands.
  if (word == "version")
    t.doc.header = DefaultHeader(value) + "\r\n";
  else if (word == "header")
    t.doc.header = value + "\r\n";
  else
    t.doc.header = value;
  t.headerSet = true;
  if (!HeaderVersionAccepted(t.doc.header)) Warn("the viewer does not accept the version of this header");
}

// @flags and @end: a number into the index group of the last line.
void Builder::GroupNumberDirective(std::string_view word, const std::vector<Argument>& args) {
  LineGroup* g = AttachGroup(word);
  unsigned long v = 0;
  if (!g) return;
  // Flags take 16 bits (up to 65535) and the end byte takes 8 (up to 255). Among the end values
  // 72, the code of 'H', is refused, since a reader would take it for the start of a link record.
  if (args.size() != 1 || !Number(args[0], word == "flags" ? 0xFFFF : 0xFF, v)) return;
  if (word == "flags")
    g->flags = static_cast<uint16_t>(v);
  else if (v == 'H')
    Error("a group end of 'H' would start a link record");
  else
    g->end = static_cast<uint8_t>(v);
}

// @link: a link record given field by field, on the last line.
void Builder::LinkDirective(const std::vector<Argument>& args) {
  TextBlock& t = Text();
  if (!AttachGroup("link")) return;
  LinkRecord link;
  bool unchecked = false;
  // Fields apply in the order written: to= replaces flags, label and target given before it, and a
  // field after it overrides what it set.
  for (const Argument& a : args) {
    unsigned long v = 0;
    if (a.key.empty() && a.value == "unchecked")
      unchecked = true;
    else if (a.key == "flags") {
      if (Number(a, 0xFFFF, v)) link.flags = static_cast<uint16_t>(v);
    } else if (a.key == "label")
      String(a, link.label);
    else if (a.key == "target")
      String(a, link.target);
    else if (a.key == "column") {
      if (Number(a, 255, v)) link.column = static_cast<uint8_t>(v);
    } else if (a.key == "extent") {
      if (Number(a, 255, v)) link.extent = static_cast<uint8_t>(v);
    } else if (a.key == "to")
      ReadDestination(a, link.flags, link.label, link.target);
    else
      Error("unknown @link field '" + (a.key.empty() ? a.value : a.key) + "'");
  }
  // The line was added by an earlier directive or text line, so its length comes from lastLength.
  AddLink(t, link, t.lastLength, unchecked);
}

// @notext: index groups without text lines from here on.
void Builder::NotextDirective() {
  TextBlock& t = Text();
  // Unlike @section, this may be repeated; each use adds another group that has no text line.
  if (t.indexEnded || !t.doc.hasIndex) {
    Error("@notext needs an index group (not after @endindex or @noindex)");
    return;
  }
  t.groupsOnly = true;
  LineGroup g;
  if (t.highlightBlock) g.flags |= kHighlighted;
  t.doc.groups.push_back(g);
  t.lineOrigins.push_back(Here());
  t.linkOrigins.emplace_back();
  t.lastIsGroup = true;
  // There is no text behind this group, so links added to it are checked against a line of zero
  // cells.
  t.lastLength = 0;
}

void Builder::TextDirective(std::string_view word, std::string_view rest) {
  TextBlock& t = Text();
  std::vector<Argument> args;
  if (!Args(rest, args)) return;
  if (word == "version" || word == "header" || word == "header-raw") {
    HeaderDirective(word, args);
  } else if (word == "noindex") {
    // Lines already added would have left groups and origins behind, so the index has to be
    // switched off before the first of them.
    if (!t.doc.lines.empty() || !t.doc.groups.empty()) Error("@noindex must come before the text's lines");
    t.doc.hasIndex = false;
  } else if (word == "highlight" && !args.empty()) {
    if (args[0].value == "begin")
      t.highlightBlock = true;
    else if (args[0].value == "end")
      t.highlightBlock = false;
    else
      Error("@highlight takes 'begin', 'end' or nothing");
  } else if (word == "highlight") {
    // Without an argument only the last line's group is changed; begin and end set a state that
    // later lines pick up.
    if (LineGroup* g = AttachGroup(word)) g->flags |= kHighlighted;
  } else if (word == "section") {
    if (!args.empty()) Error("@section takes nothing");
    if (t.indexEnded || t.groupsOnly || !t.doc.hasIndex) {
      Error("@section needs an index group (not after @endindex, @notext or @noindex)");
      return;
    }
    // The break is itself an empty text line with its own group. It gets only the break flag, even
    // inside a highlighted stretch.
    AddLine(Bytes(), {}, kSectionBreak);
  } else if (word == "flags" || word == "end") {
    GroupNumberDirective(word, args);
  } else if (word == "anchor") {
    if (!AttachGroup(word)) return;
    if (args.size() != 1) {
      Error("@anchor takes one name");
      return;
    }
    LinkRecord link;
    if (String(args[0], link.label)) AddLink(t, link, t.lastLength, false);
  } else if (word == "link") {
    LinkDirective(args);
  } else if (word == "rawline") {
    Bytes text;
    // The quoted value goes to AddLine directly: brackets are not read as links, blanks keep their
    // value, and the cell-count check of ordinary text lines does not apply.
    if (args.size() != 1 || !args[0].quoted || !args[0].key.empty()) {
      Error("@rawline takes one quoted value");
      return;
    }
    if (String(args[0], text)) AddLine(text, {}, t.highlightBlock ? kHighlighted : 0);
  } else if (word == "noeol") {
    if (t.doc.lines.empty() || t.groupsOnly) {
      Error("@noeol must follow a text line");
      return;
    }
    // Only the mark is set here; if another line follows, AddLine reports it.
    t.doc.lines.back().lineEnd = false;
  } else if (word == "notext") {
    NotextDirective();
  } else if (word == "endindex") {
    t.indexEnded = true;
    // The last group is closed to further directives too, so @flags, @link and the like are
    // refused from here on.
    t.lastIsGroup = false;
  } else if (word == "tail") {
    Bytes tail;
    if (args.size() != 1 || !String(args[0], tail)) {
      Error("@tail takes one quoted value");
      return;
    }
    // Repeated @tail directives are joined in the order they appear.
    t.doc.tail += tail;
    t.lastIsGroup = false;
  } else {
    Error("unknown directive @" + std::string(word));
  }
}

// Adds a text line and, while the index runs, its group.
void Builder::AddLine(const Bytes& text, std::vector<LinkRecord> links, uint16_t flags) {
  TextBlock& t = Text();
  if (t.groupsOnly) {
    Error("text line after @notext");
    return;
  }
  // Reported only when a further line arrives, since @noeol cannot know whether its line is the
  // last. The new line is still added.
  if (!t.doc.lines.empty() && !t.doc.lines.back().lineEnd) Error("only the last line may lack its line end (@noeol)");
  t.doc.lines.push_back({text, true});
  // Without a running index the line is stored with no group and its flags are dropped. Links have
  // nowhere to go and are an error.
  if (t.indexEnded || !t.doc.hasIndex) {
    if (!links.empty()) Error("a link needs an index group (not after @endindex or @noindex)");
    t.lastIsGroup = false;
    return;
  }
  LineGroup g;
  g.flags = flags;
  t.doc.groups.push_back(std::move(g));
  t.lineOrigins.push_back({file_, line_, 1});
  t.linkOrigins.emplace_back();
  t.lastIsGroup = true;
  t.lastLength = text.size();
  for (size_t i = 0; i < links.size(); ++i) {
    // AddLink reports and records positions through column_, so it is moved to each link in turn:
    // with links at columns 5 and 20, a fault in the second is reported at 20. It goes back to 1
    // after the loop.
    if (i < linkColumns_.size()) column_ = linkColumns_[i];
    AddLink(t, std::move(links[i]), text.size(), false);
  }
  column_ = 1;
}

namespace {

// The first unescaped c in src from pos on, or npos.
size_t FindUnescaped(std::string_view src, size_t pos, char c) {
  // A backslash hides the character after it, whatever that is; a lone backslash at the end counts
  // as an ordinary character. Searching "a\]b]" for ']' skips offset 2 and finds offset 4. A start
  // beyond the end gives npos.
  while (pos < src.size()) {
    if (src[pos] == '\\' && pos + 1 < src.size()) {
      pos += 2;
      continue;
    }
    if (src[pos] == c) return pos;
    ++pos;
  }
  return std::string_view::npos;
}

// The first unescaped "](" in src from pos on, or npos.
size_t FindLinkMiddle(std::string_view src, size_t pos) {
  // In "[x] [y](z)" the ']' at offset 2 is followed by a blank and passed over; the one at offset
  // 6 is followed by '(' and returned.
  for (size_t at = FindUnescaped(src, pos, ']'); at != std::string_view::npos; at = FindUnescaped(src, at + 1, ']'))
    if (at + 1 < src.size() && src[at + 1] == '(') return at;
  return std::string_view::npos;
}

}  // namespace

// Decodes src[from, to) onto out, marking in mask (when given) which bytes were
// escaped; a fault, or a byte that would end the line or the text for the
// viewer, is reported and sets broken. False when the text cannot be decoded.
bool Builder::DecodeCells(std::string_view src, size_t from, size_t to, Bytes& out, std::vector<bool>* mask,
                          bool& broken) {
  std::string why;
  size_t at = 0;
  std::vector<bool> own;
  // The mask is needed below even when the caller wants none, so a local one takes its place. It
  // is indexed from the first byte added by this call, so a caller's mask must start empty.
  std::vector<bool>& escaped = mask ? *mask : own;
  const size_t before = out.size();
  if (!DecodeSourceText(src.substr(from, to - from), out, why, &escaped, &at)) {
    // The decoder counts from the start of the slice it was given, so from is added to get an
    // offset in the whole line.
    ErrorAt(from + at, why);
    broken = true;
    return false;
  }
  // A glyph typed for a byte that ends the line or the text would put the
  // viewer out of step; only its escape says that the byte is meant.
  size_t offset = from;
  // Walks the source again in step with the decoded bytes to find where each came from. An \xNN
  // escape takes four source bytes, another escape two, and a plain glyph as many as its UTF-8
  // form: for "a\x41é" the starts are 0, 1 and 5.
  for (size_t k = before; k < out.size(); ++k) {
    const size_t start = offset;
    if (src[offset] == '\\' && escaped[k - before])
      offset += src[offset + 1] == 'x' ? 4 : 2;
    else
      qor::DecodeUtf8(src, offset);
    const auto b = static_cast<uint8_t>(out[k]);
    // Escaped bytes pass whatever their value. The test is for typed glyphs: in code page 437 the
    // right arrow is 0x1A, so typing it would end the text for the viewer.
    if (escaped[k - before] || (b != 0x00 && b != 0x0A && b != 0x0D && b != 0x1A)) continue;
    char hex[8], number[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    std::snprintf(number, sizeof number, "0x%02X", b);
    ErrorAt(start, "'" + std::string(src.substr(start, offset - start)) + "' is the byte " + number +
                       (b == 0x1A   ? ", which ends the text"
                        : b == 0x00 ? ", which ends the line"
                                    : ", a line end") +
                       " for the viewer; write " + hex + " if that byte is meant");
    broken = true;
  }
  // True even if broken was set above: the bytes were decoded, so the caller can go on and find
  // further faults in the line.
  return true;
}

// One line of a text block: plain cells and inline links [cells](destination).
// A '[' whose ']' is not followed by '(' is plain text; anything that looks
// like a link but is not one is an error, never silently text.
void Builder::TextLine(std::string_view src) {
  TextBlock& t = Text();
  Bytes text;
  std::vector<LinkRecord> links;
  linkColumns_.clear();
  std::string why;
  bool broken = false;
  // plainStart marks the first source byte not yet decoded. Characters that turn out to be plain
  // are merely stepped over, and the stretch is decoded in one go when a link or the end of the
  // line is reached.
  size_t i = 0, plainStart = 0;
  while (i < src.size()) {
    if (src[i] == '\\' && i + 1 < src.size()) {
      i += 2;
      continue;
    }
    if (src[i] == ']' && i + 1 < src.size() && src[i + 1] == '(') {
      ErrorAt(i, "']' and '(' without a '[' before them; write \\] for a bracket");
      broken = true;
      ++i;
      continue;
    }
    if (src[i] != '[') {
      ++i;
      continue;
    }
    // Either search may give npos, the largest size_t, so the comparison below also holds when a
    // second '[' is found but no ']' at all.
    const size_t close = FindUnescaped(src, i + 1, ']');
    const size_t inner = FindUnescaped(src, i + 1, '[');
    if (inner != std::string_view::npos && inner < close) {
      const size_t middle = FindLinkMiddle(src, inner);
      // A second '[' is a fault only if a real link follows it. In "[a [b](c)" the inner bracket
      // is at offset 3 and "](" at 5, so the error is at column 4 and the scan resumes at 9.
      // Without a "](" the brackets are left to the tests below.
      if (middle != std::string_view::npos) {
        ErrorAt(inner, "'[' inside the text of the link that begins at column " + std::to_string(ColumnOf(i)) +
                           "; write \\[ for a bracket");
        broken = true;
        const size_t end = FindUnescaped(src, middle + 2, ')');
        // Resuming behind the faulty link keeps one mistake from causing a string of further
        // errors; the skipped source does not reach the text.
        i = plainStart = end == std::string_view::npos ? src.size() : end + 1;
        continue;
      }
    }
    if (close == std::string_view::npos) {
      // An unclosed '[' is taken for a damaged link only when a complete "(...)" follows, as in
      // "[see (a)"; a plain "[x" remains text.
      const size_t open = FindUnescaped(src, i + 1, '(');
      if (open != std::string_view::npos && FindUnescaped(src, open + 1, ')') != std::string_view::npos) {
        ErrorAt(i, "the text of this link is not closed: ']' is missing before '('");
        broken = true;
        i = plainStart = src.size();
        continue;
      }
      ++i;
      continue;
    }
    if (close + 1 >= src.size() || src[close + 1] != '(') {
      // Only the '[' is stepped over, so what stands between the brackets is still scanned.
      ++i;  // brackets as text, e.g. "[ ]"
      continue;
    }
    const size_t end = FindUnescaped(src, close + 2, ')');
    if (end == std::string_view::npos) {
      ErrorAt(close + 1, "the destination of this link is not closed: ')' is missing");
      broken = true;
      i = plainStart = src.size();
      continue;
    }
    // The plain cells before the link must be decoded first, because the length of text then gives
    // the link's column.
    DecodeCells(src, plainStart, i, text, nullptr, broken);
    Bytes cells, dest;
    std::vector<bool> cellMask, destMask;
    struct Destination d;
    if (!DecodeCells(src, i + 1, close, cells, &cellMask, broken) ||
        !DecodeCells(src, close + 2, end, dest, &destMask, broken)) {
      // reported
    } else if (!ParseDestination(dest, destMask, d, why)) {
      ErrorAt(close + 2, why);
      broken = true;
    } else if (cells.empty()) {
      ErrorAt(i, "a link needs at least one character of text");
      broken = true;
    } else {
      // The underscore rule: the viewer shows '_' inside a link as a blank,
      // so a blank written in the source is stored as '_'.
      for (size_t c = 0; c < cells.size(); ++c)
        if (cells[c] == ' ' && !cellMask[c]) cells[c] = '_';
      // The column counts from 0 and the extent is one less than the number of cells. "See [the
      // map](X)" has four plain cells before the link, so column is 4, and "the_map" has seven, so
      // extent is 6. The record is made before the cells are appended, since that changes
      // text.size().
      LinkRecord link{d.flags, d.label, d.target, static_cast<uint8_t>(std::min<size_t>(text.size(), 255)),
                      static_cast<uint8_t>(std::min<size_t>(cells.size() - 1, 255))};
      text += cells;
      links.push_back(link);
      linkColumns_.push_back(ColumnOf(i));
    }
    i = plainStart = end + 1;
  }
  DecodeCells(src, plainStart, src.size(), text, nullptr, broken);
  // A broken line may lack the cells of a dropped link, so its length would mean little. Lines
  // outside the index are not held to the limit.
  if (!broken && t.doc.hasIndex && !t.indexEnded && text.size() > kLineCells)
    Error("line is " + std::to_string(text.size()) + " cells long; at most 80 fit");
  // The line is added even after errors, so directives that follow it still find a line to attach
  // to.
  AddLine(text, std::move(links), t.highlightBlock ? kHighlighted : 0);
}

void Builder::HotAreaDirective(std::string_view word, std::string_view rest) {
  HotAreaBlock& h = hotAreas_.back();
  std::vector<Argument> args;
  if (!Args(rest, args)) return;
  if (word == "magic") {
    Bytes magic;
    for (const Argument& a : args) {
      unsigned long v = 0;
      if (Number(a, 255, v)) magic += static_cast<char>(v);
    }
    // Extra bytes are cut off after the error. A shorter or different magic is kept and only
    // brings a warning.
    if (magic.size() > 2) Error("@magic takes at most two bytes");
    h.areas.magic = magic.substr(0, 2);
    if (h.areas.magic != Bytes("M\x01", 2)) Warn("the viewer refuses a picture whose hot-area file has this magic");
  } else if (word == "colours") {
    unsigned long v = 0;
    if (args.size() != 4) {
      Error("@colours takes four numbers: caption frame selected spare");
      return;
    }
    // Each number is stored on its own: if one is bad, its colour keeps the earlier value and the
    // others are still set.
    for (int i = 0; i < 4; ++i)
      if (Number(args[i], 0xFFFF, v)) h.areas.colours[i] = static_cast<uint16_t>(v);
  } else if (word == "nocolours") {
    h.areas.hasColours = false;
  } else if (word == "tail") {
    Bytes tail;
    if (args.size() != 1 || !String(args[0], tail)) {
      Error("@tail takes one quoted value");
      return;
    }
    h.areas.tail += tail;
  } else if (word == "area") {
    AreaDirective(args);
  } else {
    Error("unknown directive @" + std::string(word) + " in a hot-area block");
  }
}

void Builder::AreaDirective(const std::vector<Argument>& args) {
  HotAreaBlock& h = hotAreas_.back();
  HotAreaRecord r;
  // placed becomes true only through cell= or rect=; giving column= and row= singly does not count
  // as placing the area.
  bool unchecked = false, explicitNext = false, placed = false;
  for (const Argument& a : args) {
    unsigned long v = 0;
    auto word16 = [&](uint16_t& field) {
      if (Number(a, 0xFFFF, v)) field = static_cast<uint16_t>(v);
    };
    auto list = [&](std::initializer_list<uint16_t*> fields) {
      size_t start = 0, index = 0;
      for (uint16_t* f : fields) {
        const size_t comma = a.value.find(',', start);
        const bool lastField = ++index == fields.size();
        // A comma must follow each field but the last, and none may follow the last. With two
        // fields "10,20" passes, "10" fails at the first for want of a comma, and "10,20,30" fails
        // at the second because one is still there.
        if ((comma == std::string::npos) != lastField ||
            !ParseNumber(a.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0xFFFF,
                         v)) {
          Error("'" + a.key + "' wants " + std::to_string(fields.size()) + " numbers separated by commas");
          return;
        }
        *f = static_cast<uint16_t>(v);
        start = comma + 1;
      }
    };
    if (a.key.empty() && a.value == "unchecked")
      unchecked = true;
    else if (a.key == "flags")
      word16(r.flags);
    else if (a.key == "label")
      String(a, r.label);
    else if (a.key == "target")
      String(a, r.target);
    else if (a.key == "caption")
      String(a, r.caption);
    else if (a.key == "placement") {
      if (Number(a, 255, v)) r.placement = static_cast<uint8_t>(v);
    } else if (a.key == "column")
      word16(r.column);
    else if (a.key == "row")
      word16(r.row);
    else if (a.key == "cell") {
      // A position in cells implies this placement, so cell= replaces a placement= written before
      // it, and one written after it wins.
      r.placement = 1;
      placed = true;
      list({&r.column, &r.row});
    } else if (a.key == "rect") {
      placed = true;
      list({&r.left, &r.top, &r.right, &r.bottom});
    } else if (a.key == "next") {
      if (Number(a, 255, v)) r.continuation = static_cast<uint8_t>(v);
      explicitNext = true;
    } else if (a.key == "to") {
      ReadDestination(a, r.flags, r.label, r.target);
    } else {
      Error("unknown @area field '" + (a.key.empty() ? a.value : a.key) + "'");
    }
  }
  // An unchecked area may lack a position and skips HotAreaFault, but the 255-byte limit below
  // still applies to it.
  if (!placed && !unchecked) Error("@area needs rect=LEFT,TOP,RIGHT,BOTTOM or cell=COLUMN,ROW");
  if (r.label.size() > 255 || r.target.size() > 255 || r.caption.size() > 255) {
    Error("a field longer than 255 bytes cannot be written");
    r.label.resize(std::min<size_t>(r.label.size(), 255));
    r.target.resize(std::min<size_t>(r.target.size(), 255));
    r.caption.resize(std::min<size_t>(r.caption.size(), 255));
  }
  if (!unchecked) {
    const std::string fault = HotAreaFault(r);
    if (!fault.empty()) Error(fault);
  }
  // As with text links, the reference is copied before the record is moved, and the two parallel
  // lists are then extended for this area.
  if (r.flags & kReference) h.references.push_back({r.flags, r.label, r.target, Here()});
  h.areas.records.push_back(std::move(r));
  h.explicitNext.push_back(explicitNext);
  h.origins.push_back(Here());
}

bool Builder::Exists(const qor::LinkTarget& link) {
  if (!options_.existing) return false;
  FilesInUse use(*options_.existing);
  // The built texts lie in the output directory, where the viewer starts.
  std::string file;
  return qor::ResolveLinkTarget(link, "", file);
}

// The file (or program) a reference names, built here or found beside the
// output; a program also executable. False when it is missing, and so the
// reference is followed no further.
bool Builder::CheckLinkedFile(const Reference& r, const qor::LinkTarget& link, const Bytes& path,
                              const std::set<std::string>& builtNames, const std::vector<std::string>& names,
                              const std::string& where) {
  const bool program = r.flags & kRunProgram;
  if (path.empty()) {
    WarnAt(r.at, "the link names no file");
    return false;
  }
  // Only the file part of the path is compared, in upper case, with the names built here; a
  // directory in front of it does not matter.
  const bool built = builtNames.count(BaseName(path)) != 0;
  // Without a file service nothing outside the build can be looked up, so the reference is
  // accepted without a warning.
  if (built || !options_.existing) return true;
  if (!Exists(link)) {
    std::string m = std::string(program ? "the program '" : "the link leads to '") + Shown(path) +
                    "', which is neither built here nor in " + where;
    const std::string guess = SuggestName(names, Shown(path));
    if (!guess.empty()) m += "; did you mean '" + guess + "'?";
    WarnAt(r.at, m);
    return false;
  }
  // Batch files are left out of the executable test. A program that fails it is only warned about
  // and still counts as found.
  if (program && UpperCaseName(path).find(".BAT") == Bytes::npos) {
    FilesInUse use(*options_.existing);
    std::string host;
    if (qor::ResolveDosName(path, host) && !options_.existing->Executable(host))
      WarnAt(r.at, "the program '" + Shown(path) + "' is not executable; the viewer cannot start it");
  }
  return true;
}

// Checks the references of one block and marks in reached the sections they lead into. outlines
// must already hold each built text, as at() is used on it. self is null for hot areas, which is
// why same-text references from a picture are dealt with before self is used.
void Builder::CheckReferences(const std::vector<Reference>& refs, const TextBlock* self, bool fromPicture,
                              const std::map<std::string, const TextBlock*>& byName,
                              const std::map<const TextBlock*, TextOutline>& outlines,
                              std::map<const TextBlock*, std::vector<bool>>& reached) {
  std::set<std::string> builtNames;
  std::vector<std::string> names;
  for (const OutputFile& f : result_.files) {
    builtNames.insert(UpperCaseName(f.name));
    names.push_back(f.name);
  }
  if (options_.existing) {
    FilesInUse use(*options_.existing);
    std::vector<qor::DirEntry> entries;
    // Files already in the directory serve only as candidates for "did you mean"; they do not make
    // a link valid.
    if (qor::ListDosDirectory("", entries))
      for (const qor::DirEntry& e : entries)
        if (!e.directory) names.push_back(Shown(e.name));
  }
  const std::string where = options_.shownDirectory.empty() ? "the output directory" : options_.shownDirectory;
  for (const Reference& r : refs) {
    // Counted before any check, so exit links and broken ones are included in the total.
    ++result_.links;
    const Bytes label = HeldLabel(r.label);
    const qor::LinkTarget link = qor::ClassifyLink(r.flags, label, r.target);
    if (link.kind == qor::LinkKind::kExit) continue;
    // The target is cut to the limit first and then at its first blank: "VIEW.EXE /P" gives the
    // path "VIEW.EXE".
    const Bytes path = TargetPath(r.target.substr(0, kTargetLimit));
    const bool same = link.kind == qor::LinkKind::kSameText;
    if (link.needsFile && !CheckLinkedFile(r, link, path, builtNames, names, where)) continue;
    // Programs and pictures have no anchors, so the check for the file was the last one for them.
    if (link.kind == qor::LinkKind::kProgram || link.kind == qor::LinkKind::kPicture) continue;
    if (same && fromPicture) {
      WarnAt(r.at, "a reference into the same text from a picture leads to an empty page");
      continue;
    }
    const TextBlock* into = self;
    if (!same) {
      const auto it = byName.find(BaseName(path));
      into = it == byName.end() ? nullptr : it->second;
    }
    // into is null when the target text is not part of this build, and its anchors are then
    // unknown. An empty label asks for no anchor.
    if (!into || label.empty()) continue;
    const TextOutline& outline = outlines.at(into);
    if (!outline.anchors.count(label)) {
      std::string m = "reference to the anchor '" + Shown(label) + "', which " + into->name + " does not have";
      const Bytes guess = SuggestAnchor(outline, label);
      if (!guess.empty()) m += "; did you mean '" + Shown(guess) + "'?";
      WarnAt(r.at, m);
      continue;
    }
    // A negative result means that the anchor leads to no section that needs marking.
    const int section = SectionReachedBy(outline, label);
    if (section >= 0) reached[into][static_cast<size_t>(section)] = true;
  }
}

void Builder::TextOutlineWarnings(const TextBlock& t, const TextOutline& outline, const std::vector<bool>& reached) {
  auto origin = [&](size_t line) {
    return line < t.lineOrigins.size() ? t.lineOrigins[line] : Origin{t.file, t.line, 1};
  };
  auto linkOrigin = [&](const AnchorSite& a) {
    // An anchor site records line, column and label but not its place in the group, so the link is
    // found again by comparing these. The bound on linkOrigins also covers doc.groups, which has
    // the same length.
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
    // reached is complete only after the references of texts and hot areas have been checked, so
    // this must run after both passes.
    if (s.blank || reached[i]) continue;
    bool anchored = false;
    // Looks for an anchor in this section merely to choose the wording: an anchor nobody links to,
    // or no anchor at all.
    for (const auto& [label, site] : outline.anchors)
      anchored = anchored || outline.SectionOf(site.line) == static_cast<int>(i);
    const Origin end = origin(s.last);
    WarnAt(origin(s.first - 1),
           std::string("the section after this break (to ") + end.file + ":" + std::to_string(end.line) +
               ") is never shown: " +
               (anchored ? "no link leads to an anchor in it" : "it has no anchor, so no link can lead into it") +
               ", and paging stops at the break");
  }
}

void Builder::Finish() {
  std::map<std::string, const TextBlock*> byName;
  std::map<std::string, std::string> outputs;  // upper-cased name -> where it was declared
  // Adds one output file, or reports a clash and returns null, so the first file of a name wins.
  // Names are compared in upper case, so "a.zxt" and "A.ZXT" clash. The pointer leads into
  // result_.files and must be used before the next call, which may move the list.
  auto output = [&](const std::string& name, const std::string& file, int line, Bytes bytes,
                    OutputKind kind) -> OutputFile* {
    const std::string key = UpperCaseName(name);
    if (outputs.count(key)) {
      result_.diagnostics.push_back(
          {Severity::Error, file, line, 1, "the file " + name + " is also written by " + outputs[key]});
      return nullptr;
    }
    outputs[key] = file + ":" + std::to_string(line);
    result_.files.push_back({name, std::move(bytes), kind, {file, line, 1}, {}, {}});
    return &result_.files.back();
  };
  result_.files.reserve(texts_.size() * 2 + hotAreas_.size() + pictures_.size());
  // The pointers into texts_ hold because no text is added any more once Finish runs.
  for (const TextBlock& t : texts_) byName[BaseName(t.name)] = &t;
  for (const TextBlock& t : texts_) {
    // A copy, so the default header goes into the output and the block itself stays as the source
    // declared it.
    Hypertext doc = t.doc;
    if (!t.headerSet) doc.header = DefaultHeader("1.20") + "\r\n";
    if (OutputFile* f = output(t.name, t.file, t.line, WriteTextFile(doc), OutputKind::Text)) {
      f->lines = t.lineOrigins;
      f->links = t.linkOrigins;
    }
    if (doc.hasIndex) output(IndexFileNameFor(t.name), t.file, t.line, WriteIndexFile(doc), OutputKind::Index);
  }
  for (HotAreaBlock& h : hotAreas_) {
    // Areas of a picture drawn in the same build are checked against its mode.
    for (const PictureBlock& p : pictures_) {
      // The colour count is taken from the depth of the raster: 4 bits per pixel give 1 << 4 = 16
      // colours. A picture without a viewer mode has no placement rules to check against and is
      // passed over.
      const int mode = ModeForSize(p.raster.width, p.raster.height, 1 << p.raster.bitsPerPixel);
      if (UpperCaseName(IndexFileNameFor(p.name)) != UpperCaseName(h.name) || mode == 0) continue;
      for (size_t i = 0; i < h.areas.records.size(); ++i) {
        const std::string fault = PlacementFault(h.areas.records[i], mode);
        if (!fault.empty()) WarnAt(h.origins[i], fault);
      }
    }
    if (h.areas.records.empty())
      WarnAt({h.file, h.line, 1}, "a hot-area file without areas; the viewer reads one record regardless");
    // Must precede the writing below. Areas without next= are chained by position: three of them
    // get '+', '+' and '#', the last one ending the list.
    for (size_t i = 0; i < h.areas.records.size(); ++i) {
      if (h.explicitNext[i]) continue;
      h.areas.records[i].continuation = i + 1 == h.areas.records.size() ? '#' : '+';
    }
    if (OutputFile* f = output(h.name, h.file, h.line, WriteHotAreaFile(h.areas), OutputKind::HotAreas))
      f->lines = h.origins;
  }
  for (const PictureBlock& p : pictures_) output(p.name, p.file, p.line, EncodeGif(p.raster), OutputKind::Picture);
  for (const ConfigurationFileBlock& c : configurations_) {
    Bytes bytes;
    std::string why;
    // A failed configuration still goes to output, so a clash of names is reported too; the error
    // already keeps the build from being Ok.
    if (!FinishConfiguration(c.block, bytes, why))
      result_.diagnostics.push_back({Severity::Error, c.file, c.line, 1, why});
    output(c.name, c.file, c.line, bytes, OutputKind::Configuration);
  }
  // Must come before the reference checks, so that file lookups also find what was just built. The
  // files are added to the caller's own service object and are not taken out again here.
  if (options_.existing)
    for (const OutputFile& f : result_.files) options_.existing->Add(f.name, f.bytes);

  // References, anchors and sections, across all texts and hot areas of the build.
  std::map<const TextBlock*, TextOutline> outlines;
  std::map<const TextBlock*, std::vector<bool>> reached;
  // Each text is outlined before any reference is checked, since a link may lead into any text of
  // the build. reached gets one false per section.
  for (const TextBlock& t : texts_) {
    std::vector<Bytes> lines;
    for (const qordoc::TextLine& l : t.doc.lines) lines.push_back(l.bytes);
    outlines[&t] = OutlineOf(t.doc.groups, lines);
    reached[&t].assign(outlines[&t].sections.size(), false);
  }
  for (const TextBlock& t : texts_) CheckReferences(t.references, &t, false, byName, outlines, reached);
  for (const HotAreaBlock& h : hotAreas_) CheckReferences(h.references, nullptr, true, byName, outlines, reached);
  for (const TextBlock& t : texts_) TextOutlineWarnings(t, outlines[&t], reached[&t]);
  // These count the blocks declared, including those whose file was refused because its name was
  // already in use.
  result_.texts = static_cast<int>(texts_.size());
  result_.hotAreaFiles = static_cast<int>(hotAreas_.size());
  result_.pictures = static_cast<int>(pictures_.size());
  result_.configurationFiles = static_cast<int>(configurations_.size());
}

}  // namespace

BuildResult BuildFromSources(const std::vector<SourceFile>& sources, const BuildOptions& options) {
  // The temporary Builder borrows options only until Run returns, and the result is moved out of
  // it.
  return Builder(options).Run(sources);
}

BuildResult BuildFromSource(std::string_view text, std::string_view sourceName) {
  return BuildFromSources({{std::string(sourceName), std::string(text)}});
}

}  // namespace qordoc
