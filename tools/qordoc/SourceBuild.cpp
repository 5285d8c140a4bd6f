// Builds the files a source describes: hypertexts, hot-area files, pictures.
#include <algorithm>
#include <map>
#include <set>

#include "Cp437.h"
#include "GifEncoder.h"
#include "HotAreaFiles.h"
#include "PictureDrawing.h"
#include "QorDoc.h"
#include "SourceSyntax.h"

namespace qordoc {

std::string Diagnostic::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += severity == Severity::Error ? ": error: " : ": warning: ";
  return out + message;
}

bool BuildResult::Ok() const { return Count(Severity::Error) == 0; }

int BuildResult::Count(Severity severity) const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [&](const Diagnostic& d) { return d.severity == severity; }));
}

const Bytes* BuildResult::Find(std::string_view name) const {
  for (const OutputFile& f : files)
    if (f.name == name) return &f.bytes;
  return nullptr;
}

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
  const size_t cut = name.find_last_of("\\/:");
  return UpperCaseName(cut == Bytes::npos ? name : name.substr(cut + 1));
}

struct Reference {
  Bytes label;
  Bytes targetText;  // empty: the same text
  std::string file;
  int line;
};

struct TextBlock {
  std::string name;
  std::string file;
  int line = 0;
  Hypertext doc;
  bool headerSet = false;
  bool indexEnded = false;   // after @endindex: lines without groups
  bool groupsOnly = false;   // after @notext: no more text lines
  bool highlightBlock = false;
  bool lastIsGroup = false;  // the last entry has a group that directives attach to
  size_t lastLength = 0;     // cells of the text line of that group
  std::set<Bytes> anchors;
  std::vector<Reference> references;
};

struct HotAreaBlock {
  std::string name;
  std::string file;
  int line = 0;
  HotAreaFile areas;
  std::vector<bool> explicitNext;
  std::vector<int> lines;  // source line of each area
  std::vector<Reference> references;
};

struct PictureBlock {
  std::string name;
  std::string file;
  int line = 0;
  Raster raster;
};

class Builder {
 public:
  BuildResult Run(const std::vector<SourceFile>& sources);

 private:
  void Error(const std::string& m) { result_.diagnostics.push_back({Severity::Error, file_, line_, m}); }
  void Warn(const std::string& m) { result_.diagnostics.push_back({Severity::Warning, file_, line_, m}); }
  void WarnAt(const std::string& file, int line, const std::string& m) {
    result_.diagnostics.push_back({Severity::Warning, file, line, m});
  }

  void Source(const SourceFile& source);
  void Directive(std::string_view word, std::string_view rest);
  void BlockDirective(std::string_view word, const std::vector<Argument>& args);
  void TextDirective(std::string_view word, std::string_view rest);
  void HotAreaDirective(std::string_view word, std::string_view rest);
  void AreaDirective(const std::vector<Argument>& args);
  void TextLine(std::string_view line);
  void AddLine(const Bytes& text, std::vector<LinkRecord> links, uint16_t flags);
  void AddLink(TextBlock& t, LinkRecord link, size_t lineLength, bool unchecked);
  TextBlock& Text();
  LineGroup* AttachGroup(std::string_view word);
  bool String(const Argument& a, Bytes& out);
  bool Number(const Argument& a, unsigned long max, unsigned long& out);
  bool Args(std::string_view rest, std::vector<Argument>& args);
  bool ReadDestination(const Argument& a, uint16_t& flags, Bytes& label, Bytes& target);
  void Finish();

  std::string file_;
  int line_ = 0;
  BuildResult result_;
  enum class Block { None, Text, HotAreas, Picture } block_ = Block::None;
  std::vector<TextBlock> texts_;
  std::vector<HotAreaBlock> hotAreas_;
  std::vector<PictureBlock> pictures_;
};

bool Builder::Args(std::string_view rest, std::vector<Argument>& args) {
  std::string why;
  if (SplitArguments(rest, args, why)) return true;
  Error(why);
  return false;
}

bool Builder::String(const Argument& a, Bytes& out) {
  std::string why;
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

TextBlock& Builder::Text() {
  if (block_ != Block::Text) {
    // Lines before any block directive form the text named after the source.
    std::string stem = file_;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    const size_t dot = stem.find('.');
    if (dot != std::string::npos) stem = stem.substr(0, dot);
    TextBlock t;
    t.name = stem + ".ZXT";
    t.file = file_;
    t.line = line_;
    if (!PlainFileName(t.name)) Error("the source's name gives no usable text name; start it with @text NAME");
    texts_.push_back(std::move(t));
    block_ = Block::Text;
  }
  return texts_.back();
}

BuildResult Builder::Run(const std::vector<SourceFile>& sources) {
  for (const SourceFile& s : sources) Source(s);
  file_.clear();
  line_ = 0;
  Finish();
  return std::move(result_);
}

void Builder::Source(const SourceFile& source) {
  file_ = source.name;
  line_ = 0;
  block_ = Block::None;
  const std::string_view text = source.text;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark is no text
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line[0] == '@' && line[1] == '#') continue;  // comment
    if (!line.empty() && line[0] == '@') {
      const std::string_view body = line.substr(1);
      const size_t space = body.find_first_of(" \t");
      const std::string_view word = body.substr(0, space);
      const std::string_view rest = space == std::string_view::npos ? std::string_view() : body.substr(space + 1);
      Directive(word, rest);
      continue;
    }
    if (block_ == Block::Picture) {
      std::string why;
      if (!DrawCommand(pictures_.back().raster, line, why)) Error(why);
      continue;
    }
    if (block_ == Block::HotAreas) {
      if (line.find_first_not_of(" \t") != std::string_view::npos) Error("text line in a hot-area block");
      continue;
    }
    TextLine(line);
  }
}

void Builder::Directive(std::string_view word, std::string_view rest) {
  if (word == "text" || word == "hotareas" || word == "picture") {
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
  TextDirective(word, rest);
}

void Builder::BlockDirective(std::string_view word, const std::vector<Argument>& args) {
  block_ = Block::None;
  if (args.empty()) {
    Error("@" + std::string(word) + " needs a file name");
    return;
  }
  // The name as written: a word with '=' in it is a name, not a key and a
  // value; a quoted name has its escapes undone.
  std::string name = args[0].value;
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
  } else if (word == "hotareas") {
    if (args.size() != 1) Error("@hotareas takes the picture's file name");
    HotAreaBlock h;
    h.name = IndexFileNameFor(name);
    h.file = file_;
    h.line = line_;
    hotAreas_.push_back(std::move(h));
    block_ = Block::HotAreas;
  } else {
    unsigned long w = 0, h = 0, colours = 0;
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

LineGroup* Builder::AttachGroup(std::string_view word) {
  TextBlock& t = Text();
  if (!t.lastIsGroup) {
    Error("@" + std::string(word) + " must follow a text line that has an index group");
    return nullptr;
  }
  return &t.doc.groups.back();
}

void Builder::AddLink(TextBlock& t, LinkRecord link, size_t lineLength, bool unchecked) {
  if (link.label.size() > 255 || link.target.size() > 255) {
    Error("a field longer than 255 bytes cannot be written");
    link.label.resize(std::min<size_t>(link.label.size(), 255));
    link.target.resize(std::min<size_t>(link.target.size(), 255));
  }
  if (!unchecked) {
    const std::string fault = LinkFault(link, lineLength);
    if (!fault.empty()) Error(fault);
  }
  if (link.flags & kReference)
    t.references.push_back({link.label, (link.flags & kSameDocument) ? Bytes() : link.target, file_, line_});
  else
    t.anchors.insert(link.label.substr(0, kLabelLimit));
  t.doc.groups.back().links.push_back(std::move(link));
}

void Builder::TextDirective(std::string_view word, std::string_view rest) {
  TextBlock& t = Text();
  std::vector<Argument> args;
  if (!Args(rest, args)) return;
  if (word == "version" || word == "header" || word == "header-raw") {
    if (args.size() != 1) {
      Error("@" + std::string(word) + " takes one value");
      return;
    }
    Bytes value;
    if (!String(args[0], value)) return;
    if (word == "version") t.doc.header = DefaultHeader(value) + "\r\n";
    else if (word == "header") t.doc.header = value + "\r\n";
    else t.doc.header = value;
    t.headerSet = true;
    if (!HeaderVersionAccepted(t.doc.header)) Warn("the viewer does not accept the version of this header");
  } else if (word == "noindex") {
    if (!t.doc.lines.empty() || !t.doc.groups.empty()) Error("@noindex must come before the text's lines");
    t.doc.hasIndex = false;
  } else if (word == "highlight" && !args.empty()) {
    if (args[0].value == "begin") t.highlightBlock = true;
    else if (args[0].value == "end") t.highlightBlock = false;
    else Error("@highlight takes 'begin', 'end' or nothing");
  } else if (word == "highlight") {
    if (LineGroup* g = AttachGroup(word)) g->flags |= kHighlighted;
  } else if (word == "section") {
    if (!args.empty()) Error("@section takes nothing");
    if (t.indexEnded || t.groupsOnly || !t.doc.hasIndex) {
      Error("@section needs an index group (not after @endindex, @notext or @noindex)");
      return;
    }
    AddLine(Bytes(), {}, kSectionBreak);
  } else if (word == "flags" || word == "end") {
    LineGroup* g = AttachGroup(word);
    unsigned long v = 0;
    if (!g) return;
    if (args.size() != 1 || !Number(args[0], word == "flags" ? 0xFFFF : 0xFF, v)) return;
    if (word == "flags") g->flags = static_cast<uint16_t>(v);
    else if (v == 'H') Error("a group end of 'H' would start a link record");
    else g->end = static_cast<uint8_t>(v);
  } else if (word == "anchor") {
    if (!AttachGroup(word)) return;
    if (args.size() != 1) {
      Error("@anchor takes one name");
      return;
    }
    LinkRecord link;
    if (String(args[0], link.label)) AddLink(t, link, t.lastLength, false);
  } else if (word == "link") {
    if (!AttachGroup(word)) return;
    LinkRecord link;
    bool unchecked = false;
    for (const Argument& a : args) {
      unsigned long v = 0;
      if (a.key.empty() && a.value == "unchecked") unchecked = true;
      else if (a.key == "flags") {
        if (Number(a, 0xFFFF, v)) link.flags = static_cast<uint16_t>(v);
      } else if (a.key == "label") String(a, link.label);
      else if (a.key == "target") String(a, link.target);
      else if (a.key == "column") {
        if (Number(a, 255, v)) link.column = static_cast<uint8_t>(v);
      } else if (a.key == "extent") {
        if (Number(a, 255, v)) link.extent = static_cast<uint8_t>(v);
      } else if (a.key == "to") ReadDestination(a, link.flags, link.label, link.target);
      else Error("unknown @link field '" + (a.key.empty() ? a.value : a.key) + "'");
    }
    AddLink(t, link, t.lastLength, unchecked);
  } else if (word == "rawline") {
    Bytes text;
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
    t.doc.lines.back().lineEnd = false;
  } else if (word == "notext") {
    if (t.indexEnded || !t.doc.hasIndex) {
      Error("@notext needs an index group (not after @endindex or @noindex)");
      return;
    }
    t.groupsOnly = true;
    LineGroup g;
    if (t.highlightBlock) g.flags |= kHighlighted;
    t.doc.groups.push_back(g);
    t.lastIsGroup = true;
    t.lastLength = 0;
  } else if (word == "endindex") {
    t.indexEnded = true;
    t.lastIsGroup = false;
  } else if (word == "tail") {
    Bytes tail;
    if (args.size() != 1 || !String(args[0], tail)) {
      Error("@tail takes one quoted value");
      return;
    }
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
  if (!t.doc.lines.empty() && !t.doc.lines.back().lineEnd) Error("only the last line may lack its line end (@noeol)");
  t.doc.lines.push_back({text, true});
  if (t.indexEnded || !t.doc.hasIndex) {
    if (!links.empty()) Error("a link needs an index group (not after @endindex or @noindex)");
    t.lastIsGroup = false;
    return;
  }
  LineGroup g;
  g.flags = flags;
  t.doc.groups.push_back(std::move(g));
  t.lastIsGroup = true;
  t.lastLength = text.size();
  for (LinkRecord& link : links) AddLink(t, std::move(link), text.size(), false);
}

void Builder::TextLine(std::string_view src) {
  TextBlock& t = Text();
  Bytes text;
  std::vector<LinkRecord> links;
  std::string why;
  size_t i = 0, plainStart = 0;
  auto flushPlain = [&](size_t upTo) {
    if (!DecodeSourceText(src.substr(plainStart, upTo - plainStart), text, why)) Error(why);
  };
  auto skipEscape = [&](size_t& j) {
    if (src[j] == '\\' && j + 1 < src.size()) ++j;
    ++j;
  };
  while (i < src.size()) {
    if (src[i] == '\\') {
      skipEscape(i);
      continue;
    }
    if (src[i] != '[') {
      ++i;
      continue;
    }
    // [cells](destination); anything else with a '[' is plain text.
    size_t j = i + 1;
    while (j < src.size() && src[j] != ']') skipEscape(j);
    if (j + 1 >= src.size() || src[j + 1] != '(') {
      ++i;
      continue;
    }
    size_t k = j + 2;
    while (k < src.size() && src[k] != ')') skipEscape(k);
    if (k >= src.size()) {
      ++i;
      continue;
    }
    flushPlain(i);
    Bytes cells, dest;
    std::vector<bool> cellMask, destMask;
    struct Destination d;
    if (!DecodeSourceText(src.substr(i + 1, j - i - 1), cells, why, &cellMask) ||
        !DecodeSourceText(src.substr(j + 2, k - j - 2), dest, why, &destMask) ||
        !ParseDestination(dest, destMask, d, why)) {
      Error(why);
    } else if (cells.empty()) {
      Error("a link needs at least one character of text");
    } else {
      // The underscore rule: the viewer shows '_' inside a link as a blank,
      // so a blank written in the source is stored as '_'.
      for (size_t c = 0; c < cells.size(); ++c)
        if (cells[c] == ' ' && !cellMask[c]) cells[c] = '_';
      LinkRecord link{d.flags, d.label, d.target, static_cast<uint8_t>(std::min<size_t>(text.size(), 255)),
                      static_cast<uint8_t>(std::min<size_t>(cells.size() - 1, 255))};
      text += cells;
      links.push_back(link);
    }
    i = plainStart = k + 1;
  }
  flushPlain(src.size());
  if (t.doc.hasIndex && !t.indexEnded && text.size() > kLineCells)
    Error("line is " + std::to_string(text.size()) + " cells long; at most 80 fit");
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
    if (magic.size() > 2) Error("@magic takes at most two bytes");
    h.areas.magic = magic.substr(0, 2);
    if (h.areas.magic != Bytes("M\x01", 2)) Warn("the viewer refuses a picture whose hot-area file has this magic");
  } else if (word == "colours") {
    unsigned long v = 0;
    if (args.size() != 4) {
      Error("@colours takes four numbers: caption frame selected spare");
      return;
    }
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
    if (a.key.empty() && a.value == "unchecked") unchecked = true;
    else if (a.key == "flags") word16(r.flags);
    else if (a.key == "label") String(a, r.label);
    else if (a.key == "target") String(a, r.target);
    else if (a.key == "caption") String(a, r.caption);
    else if (a.key == "placement") {
      if (Number(a, 255, v)) r.placement = static_cast<uint8_t>(v);
    } else if (a.key == "column") word16(r.column);
    else if (a.key == "row") word16(r.row);
    else if (a.key == "cell") {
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
  if (r.flags & kReference)
    h.references.push_back({r.label, (r.flags & kSameDocument) ? Bytes() : r.target, file_, line_});
  h.areas.records.push_back(std::move(r));
  h.explicitNext.push_back(explicitNext);
  h.lines.push_back(line_);
}

void Builder::Finish() {
  std::map<std::string, const TextBlock*> byName;
  std::map<std::string, std::string> outputs;  // upper-cased name -> where it was declared
  auto output = [&](const std::string& name, const std::string& file, int line, Bytes bytes) {
    const std::string key = UpperCaseName(name);
    if (outputs.count(key)) {
      result_.diagnostics.push_back(
          {Severity::Error, file, line, "the file " + name + " is also written by " + outputs[key]});
      return;
    }
    outputs[key] = file + ":" + std::to_string(line);
    result_.files.push_back({name, std::move(bytes)});
  };
  for (const TextBlock& t : texts_) byName[BaseName(t.name)] = &t;
  auto checkRefs = [&](const std::vector<Reference>& refs, const TextBlock* self) {
    for (const Reference& r : refs) {
      if (r.label.empty() || r.label == "&Ende") continue;
      const TextBlock* into = self;
      if (!r.targetText.empty()) {
        const auto it = byName.find(BaseName(r.targetText.substr(0, r.targetText.find(' '))));
        if (it == byName.end()) continue;  // not built here; `check` follows it
        into = it->second;
      }
      if (into && !into->anchors.count(r.label.substr(0, kLabelLimit)))
        WarnAt(r.file, r.line, "reference to the anchor '" + r.label + "', which " + into->name + " does not have");
    }
  };
  for (const TextBlock& t : texts_) {
    checkRefs(t.references, &t);
    Hypertext doc = t.doc;
    if (!t.headerSet) doc.header = DefaultHeader("1.20") + "\r\n";
    output(t.name, t.file, t.line, WriteTextFile(doc));
    if (doc.hasIndex) output(IndexFileNameFor(t.name), t.file, t.line, WriteIndexFile(doc));
  }
  for (HotAreaBlock& h : hotAreas_) {
    checkRefs(h.references, nullptr);
    // Areas of a picture drawn in the same build are checked against its mode.
    for (const PictureBlock& p : pictures_) {
      const int mode = ModeForSize(p.raster.width, p.raster.height, 1 << p.raster.bitsPerPixel);
      if (UpperCaseName(IndexFileNameFor(p.name)) != UpperCaseName(h.name) || mode == 0) continue;
      for (size_t i = 0; i < h.areas.records.size(); ++i) {
        const std::string fault = PlacementFault(h.areas.records[i], mode);
        if (!fault.empty()) WarnAt(h.file, h.lines[i], fault);
      }
    }
    if (h.areas.records.empty())
      result_.diagnostics.push_back(
          {Severity::Warning, h.file, h.line, "a hot-area file without areas; the viewer reads one record regardless"});
    for (size_t i = 0; i < h.areas.records.size(); ++i) {
      if (h.explicitNext[i]) continue;
      h.areas.records[i].continuation = i + 1 == h.areas.records.size() ? '#' : '+';
    }
    output(h.name, h.file, h.line, WriteHotAreaFile(h.areas));
  }
  for (const PictureBlock& p : pictures_) output(p.name, p.file, p.line, EncodeGif(p.raster));
}

}  // namespace

BuildResult BuildFromSources(const std::vector<SourceFile>& sources) { return Builder().Run(sources); }

BuildResult BuildFromSource(std::string_view text, std::string_view sourceName) {
  return BuildFromSources({{std::string(sourceName), std::string(text)}});
}

}  // namespace qordoc
