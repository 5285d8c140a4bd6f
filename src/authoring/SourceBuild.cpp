// Builds the files a source describes: the sources read line by line, their
// blocks started, the files put together at the end.
#include <algorithm>

#include "authoring/BuildFiles.h"
#include "authoring/SourceBuilder.h"

namespace qordoc {

std::string Diagnostic::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  if (line > 0 && column > 0) out += ":" + std::to_string(column);
  out += severity == Severity::Error ? ": error: " : ": warning: ";
  return out + message;
}

bool BuildResult::Ok() const { return Count(Severity::Error) == 0; }

int BuildResult::Count(Severity severity) const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [&](const Diagnostic& d) { return d.severity == severity; }));
}

// The name must match in case here, unlike in FindFile. The pointer leads into files and holds
// only while that vector is left unchanged.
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

bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // As an unsigned byte, a character outside ASCII compares above 0x7E whatever the sign of
    // char, so it is refused along with blanks and control characters.
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x21 || b > 0x7E || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

namespace building {

// On false the error is already recorded at the current line, so a caller only has to stop.
bool Builder::Args(std::string_view rest, std::vector<Argument>& args) {
  std::string why;
  if (SplitArguments(rest, args, why)) return true;
  Error(why);
  return false;
}

bool Builder::String(const Argument& a, Bytes& out) {
  std::string why;
  // DecodeSourceText appends to what it is given, so leftovers must go first.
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

// The mask holds one flag for each decoded byte, telling ParseDestination which marker characters
// were escaped and are plain text. The three results are written only on success.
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

// Gives the text that lines and directives now belong to, starting one if no text block is open.
// The reference points into texts_, so it must not be kept across the start of another text.
TextBlock& Builder::Text() {
  if (block_ != Block::Text) {
    // Lines before any block directive form the text named after the source.
    std::string stem = file_;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    // Cuts at the first dot, not the last: "docs/guide.en.txt" becomes "guide" and the text
    // "guide.ZXT".
    const size_t dot = stem.find('.');
    if (dot != std::string::npos) stem = stem.substr(0, dot);
    TextBlock t;
    t.name = stem + ".ZXT";
    t.file = file_;
    t.line = line_;
    // The block is opened even after this error, so the lines that follow find a text and don't
    // report the name again.
    if (!PlainFileName(t.name)) Error("the source's name gives no usable text name; start it with @text NAME");
    texts_.push_back(std::move(t));
    block_ = Block::Text;
  }
  return texts_.back();
}

// Reads all sources before finishing, because links may lead to texts of later sources. The result
// is moved out at the end, so a Builder serves for one run.
BuildResult Builder::Run(const std::vector<SourceFile>& sources) {
  for (const SourceFile& s : sources) Source(s);
  // Errors raised while finishing without a place of their own must not point at the last line
  // read.
  file_.clear();
  line_ = 0;
  Finish();
  return std::move(result_);
}

void Builder::Source(const SourceFile& source) {
  file_ = source.name;
  line_ = 0;
  // A block ends with its source; the next source starts without one.
  block_ = Block::None;
  const std::string_view text = source.text;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark is no text
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline still counts, while a newline at the very end adds no empty
    // line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_;
    column_ = 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // ColumnOf counts characters in this view, so it has to be set before anything on the line can
    // report an error.
    lineText_ = line;
    // Tested before the directives, as "@#" would otherwise be looked up as one. The line has been
    // counted already, so later line numbers stay right.
    if (line.size() >= 2 && line[0] == '@' && line[1] == '#') continue;  // comment
    if (!line.empty() && line[0] == '@') {
      const std::string_view body = line.substr(1);
      const size_t space = body.find_first_of(" \t");
      const std::string_view word = body.substr(0, space);
      // Only the one blank after the word is dropped; further blanks stay in rest.
      const std::string_view rest = space == std::string_view::npos ? std::string_view() : body.substr(space + 1);
      Directive(word, rest);
      continue;
    }
    if (block_ == Block::Picture) {
      PictureLine(line);
      continue;
    }
    if (block_ == Block::HotAreas || block_ == Block::Configuration) {
      // Blank lines may separate the directives of these blocks; anything else without '@' is an
      // error.
      if (line.find_first_not_of(" \t") != std::string_view::npos)
        Error(block_ == Block::HotAreas ? "text line in a hot-area block"
                                        : "text line in a colour or settings file block");
      continue;
    }
    TextLine(line);
  }
}

void Builder::Directive(std::string_view word, std::string_view rest) {
  // The words that start a block come first, so they work inside any other block and need no
  // closing directive.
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
    ConfigurationLine(word, rest);
    return;
  }
  TextDirective(word, rest);
}

void Builder::BlockDirective(std::string_view word, const std::vector<Argument>& args) {
  // Closes the block before; if the name turns out to be bad, what follows is not added to that
  // earlier block.
  block_ = Block::None;
  if (args.empty()) {
    Error("@" + std::string(word) + " needs a file name");
    return;
  }
  // The name as written: a word with '=' in it is a name, not a key and a
  // value; a quoted name has its escapes undone.
  std::string name = args[0].value;
  if (!args[0].key.empty()) {
    // A name such as A=B.ZXT was split at '=' and is joined again. With a quoted value the name is
    // left empty, which PlainFileName then refuses.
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
    // A surplus argument is an error, but the block still opens so that its lines are checked too.
    if (args.size() != 1) Error("@text takes one file name");
    TextBlock t;
    t.name = name;
    t.file = file_;
    t.line = line_;
    texts_.push_back(std::move(t));
    block_ = Block::Text;
  } else if (word == "colourfile" || word == "settingsfile") {
    StartConfiguration(word, name, args);
  } else if (word == "hotareas") {
    if (args.size() != 1) Error("@hotareas takes the picture's file name");
    HotAreaBlock h;
    // The directive names the picture; the file written takes the index name derived from it.
    h.name = IndexFileNameFor(name);
    h.file = file_;
    h.line = line_;
    hotAreas_.push_back(std::move(h));
    block_ = Block::HotAreas;
  } else {
    // Directive passes on five words only, so what is left here is "picture".
    StartPicture(name, args);
  }
}

// Names are compared upper-cased, so a.zxt and A.ZXT clash; the first block keeps the name and the
// later one gets the error.
OutputFile* Builder::Output(const std::string& name, const std::string& file, int line, Bytes bytes, OutputKind kind) {
  const std::string key = UpperCaseName(name);
  if (outputs_.count(key)) {
    result_.diagnostics.push_back(
        {Severity::Error, file, line, 1, "the file " + name + " is also written by " + outputs_[key]});
    return nullptr;
  }
  outputs_[key] = file + ":" + std::to_string(line);
  result_.files.push_back({name, std::move(bytes), kind, {file, line, 1}, {}, {}});
  return &result_.files.back();
}

// Works on a copy of each document, so a default header goes into the written file but not into
// texts_. A text with an index gives two files, and the index is tried even if the text's name was
// taken.
void Builder::FinishTexts() {
  for (const TextBlock& t : texts_) {
    Hypertext doc = t.doc;
    if (!t.headerSet) doc.header = DefaultHeader("1.20") + "\r\n";
    if (OutputFile* f = Output(t.name, t.file, t.line, WriteTextFile(doc), OutputKind::Text)) {
      f->lines = t.lineOrigins;
      f->links = t.linkOrigins;
    }
    if (doc.hasIndex) Output(IndexFileNameFor(t.name), t.file, t.line, WriteIndexFile(doc), OutputKind::Index);
  }
}

void Builder::Finish() {
  // Leaves room for two files for each text and one for each other block, so that adding these
  // doesn't move the entries Output points to.
  result_.files.reserve(texts_.size() * 2 + hotAreas_.size() + pictures_.size() + configurations_.size());
  FinishTexts();
  FinishHotAreas();
  FinishPictures();
  FinishConfigurations();
  // The built files have to be in existing before CheckLinks runs, since links are looked up
  // there. This comes after the Finish steps because they fill result_.files.
  if (options_.existing)
    for (const OutputFile& f : result_.files) options_.existing->Add(f.name, f.bytes);
  CheckLinks();
  // These count blocks, not files: a block whose name was already taken is included.
  result_.texts = static_cast<int>(texts_.size());
  result_.hotAreaFiles = static_cast<int>(hotAreas_.size());
  result_.pictures = static_cast<int>(pictures_.size());
  result_.configurationFiles = static_cast<int>(configurations_.size());
}

}  // namespace building

BuildResult BuildFromSources(const std::vector<SourceFile>& sources, const BuildOptions& options) {
  return building::Builder(options).Run(sources);
}

// Runs with default options: without a configuration layout or a directory of existing files.
BuildResult BuildFromSource(std::string_view text, std::string_view sourceName) {
  return BuildFromSources({{std::string(sourceName), std::string(text)}});
}

}  // namespace qordoc
