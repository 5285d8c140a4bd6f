#include "authoring/TextImport.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "base/Cp437.h"

namespace qordoc {

namespace {

constexpr size_t kWidth = 80;

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsMarkdown(const std::string& name) {
  const std::string lower = Lower(BaseName(name));
  return lower.ends_with(".md") || lower.ends_with(".markdown");
}

// Characters typed for glyphs code page 437 lacks, in the forms it has.
const char* Transliteration(char32_t c) {
  switch (c) {
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x201F:
    case 0x2033: return "\"";  // „ “ ” ‟ ″
    case 0x201A: return ",";   // ‚
    case 0x2018:
    case 0x2019:
    case 0x201B:
    case 0x2032:
    case 0x00B4:
    case 0x0060: return "'";  // ‘ ’ ‛ ′ ´
    case 0x2013:
    case 0x2014:
    case 0x2212:
    case 0x2010:
    case 0x2011: return "-";  // – — − ‐ ‑
    case 0x20AC: return "EUR";
    case 0x2026: return "...";
    case 0x00A9: return "(c)";
    case 0x00AE: return "(R)";
    case 0x2122: return "(TM)";
    case 0x2192: return "->";  // the glyph of 0x1A, which would end the text
    case 0x266A: return "";    // the glyph of 0x0D
    case 0x25D9: return "";    // the glyph of 0x0A
    case 0x2190: return "<-";
    case 0x00D7: return "x";
    case 0x2009:
    case 0x202F:
    case 0x200A: return " ";
    case 0x200B:
    case 0xFEFF:
    case 0x00AD: return "";
    default: return nullptr;
  }
}

// One imported file's state: what it says to the author, and its anchors.
struct FileImport {
  std::string file;
  std::vector<Diagnostic>* diagnostics = nullptr;
  std::map<std::string, bool> warned;  // characters already reported
  int line = 0;
  void Warn(const std::string& m, int column = 1) {
    diagnostics->push_back({Severity::Warning, file, line, column, m});
  }
};

// UTF-8 with every character in its code page 437 form or transliterated;
// tabs become blanks (text blocks expand them before).
std::string Clean(FileImport& f, std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t c = qor::DecodeUtf8(text, i);
    if (qor::MalformedUtf8(text, start, i, c)) {
      if (!f.warned["malformed"]) f.Warn("malformed UTF-8 written as '?'");
      f.warned["malformed"] = true;
      out += '?';
      continue;
    }
    if (c == '\t' || c == '\r' || c == '\n') {
      out += ' ';
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    const int byte = qor::UnicodeToCp437(c);
    // The glyphs of the bytes that end a line or the text are not kept as such.
    if (byte >= 0 && byte != 0x0A && byte != 0x0D && byte != 0x1A) {
      qor::AppendUtf8(out, c);
      continue;
    }
    const char* replacement = Transliteration(c);
    const std::string key(text.substr(start, i - start));
    if (!f.warned[key]) {
      int column = 1;
      for (size_t k = 0; k < start; ++k) column += (static_cast<uint8_t>(text[k]) & 0xC0) != 0x80;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      f.Warn("'" + key + "' (" + code + ")" +
                 (byte >= 0 ? " is the glyph of a byte that ends a line or the text for the viewer"
                            : " has no code page 437 form") +
                 "; written as '" + (replacement ? replacement : "?") + "'",
             column);
      f.warned[key] = true;
    }
    out += replacement ? replacement : "?";
  }
  return out;
}

size_t Cells(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Source form of plain characters: the syntax's own characters escaped.
std::string Escaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

// Expands tabs to the next multiple of eight cells.
std::string ExpandTabs(std::string_view line) {
  std::string out;
  size_t cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      do {
        out += ' ';
      } while (++cells % 8);
      continue;
    }
    out += line[i];
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++cells;
  }
  return out;
}

// An anchor name from a heading, as Markdown renderers make them: lower
// case, blanks as '-', punctuation dropped.
std::string Slug(std::string_view heading) {
  std::string out;
  size_t i = 0;
  while (i < heading.size()) {
    const char32_t c = qor::DecodeUtf8(heading, i);
    if (c < 0x80) {
      const char a = static_cast<char>(c);
      if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9') || a == '_' || a == '-')
        out += a;
      else if (a >= 'A' && a <= 'Z')
        out += static_cast<char>(a - 'A' + 'a');
      else if (a == ' ')
        out += '-';
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      qor::AppendUtf8(out, c + 0x20);  // Latin-1 capitals to small letters
    } else if (c >= 0xDF && c <= 0xFF && c != 0xF7) {
      qor::AppendUtf8(out, c);
    }
  }
  return out;
}

// One atom of a paragraph: a word, or a link that stays on one line.
struct Atom {
  std::string source;  // source form
  size_t cells = 0;
  bool spaceBefore = true;
};

struct HeadingInfo {
  std::string slug;
  std::string label;  // the anchor's name in the text
};

// What all files know of each other: their text names and anchors.
struct ImportSet {
  std::map<std::string, std::string> textNames;                      // lower-case base name -> text name
  std::map<std::string, std::map<std::string, std::string>> labels;  // text name -> slug -> label
};

// The atoms of a paragraph as they are put together: the word being read,
// and whether a blank comes before it.
struct AtomBuilder {
  std::vector<Atom> atoms;
  std::string word;
  size_t wordCells = 0;
  bool space = false;

  void Flush() {
    if (word.empty()) return;
    atoms.push_back({word, wordCells, space || atoms.empty()});
    word.clear();
    wordCells = 0;
    space = false;
  }
  void Blank() {
    Flush();
    space = true;
  }
};

class MarkdownFile {
 public:
  MarkdownFile(FileImport& f, const ImportSet& set, const std::string& textName)
      : f_(f), set_(set), textName_(textName) {}
  std::string Convert(const std::vector<std::string>& lines, const std::vector<HeadingInfo>& headings);

 private:
  void Paragraph(const std::string& text, const std::string& firstIndent, const std::string& indent);
  std::vector<Atom> Inline(std::string_view text);
  void PlainText(AtomBuilder& b, std::string_view s);
  size_t InlineCode(AtomBuilder& b, std::string_view text, size_t i);
  size_t InlineLink(AtomBuilder& b, std::string_view text, size_t i, bool image);
  std::string Destination(const std::string& url, bool& link);
  void EmitCode(std::string code);
  void Emit(const std::string& line) { out_ += (line.starts_with("@") ? "\\" : "") + line + "\n"; }
  void Blank() {
    if (!out_.empty() && !out_.ends_with("\n\n") && !out_.ends_with("@section\n")) out_ += "\n";
  }

  FileImport& f_;
  const ImportSet& set_;
  std::string textName_;
  std::string out_;
};

std::string MarkdownFile::Destination(const std::string& url, bool& link) {
  link = true;
  if (url.find("://") != std::string::npos || url.starts_with("mailto:")) {
    link = false;
    return "";
  }
  std::string file = url, fragment;
  const size_t hash = url.find('#');
  if (hash != std::string::npos) {
    file = url.substr(0, hash);
    fragment = url.substr(hash + 1);
  }
  std::string target;
  if (!file.empty()) {
    const std::string base = Lower(BaseName(file));
    const auto it = set_.textNames.find(base);
    if (it != set_.textNames.end()) {
      target = it->second;
    } else {
      target = ImportedTextName(base);
      const std::string lower = Lower(base);
      if (lower.ends_with(".gif"))
        target = qor::Cp437ToUtf8(UpperCaseName(qor::Utf8ToCp437(BaseName(file))));
      else
        f_.Warn("the link to '" + url + "' leads to " + target + ", which is not among the files imported");
    }
  }
  const std::string into = target.empty() ? textName_ : target;
  std::string label;
  if (!fragment.empty()) {
    const auto texts = set_.labels.find(into);
    if (texts != set_.labels.end() && texts->second.count(Lower(fragment))) {
      label = texts->second.at(Lower(fragment));
    } else {
      label = qor::Cp437ToUtf8(qor::Utf8ToCp437(Clean(f_, fragment)).substr(0, kLabelLimit));
      if (texts != set_.labels.end()) f_.Warn("no heading of " + into + " has the anchor '" + fragment + "'");
    }
  }
  std::string dest = target.empty() ? "#" + label : target + (label.empty() ? "" : "#" + label);
  std::string escaped;
  for (char c : dest) {
    if (c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Text as it stands, onto the word being read.
void MarkdownFile::PlainText(AtomBuilder& b, std::string_view s) {
  const std::string clean = Clean(f_, s);
  b.word += Escaped(clean);
  b.wordCells += Cells(clean);
}

// `code` at text[i]: its words keep their blanks. The index after it, or npos
// when the backtick is not closed.
size_t MarkdownFile::InlineCode(AtomBuilder& b, std::string_view text, size_t i) {
  const size_t end = text.find('`', i + 1);
  if (end == std::string_view::npos) return end;
  const std::string_view code = text.substr(i + 1, end - i - 1);
  size_t from = 0;
  while (from <= code.size()) {
    const size_t blank = code.find(' ', from);
    PlainText(b, code.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
    if (blank == std::string_view::npos) break;
    b.Blank();
    from = blank + 1;
  }
  return end + 1;
}

// [label](url) or ![label](url) at text[i]: a link where the url leads to
// something imported, else its label as text. The index after it, or npos
// when it is no link.
size_t MarkdownFile::InlineLink(AtomBuilder& b, std::string_view text, size_t i, bool image) {
  const size_t open = image ? i + 1 : i;
  const size_t close = text.find("](", open);
  const size_t end = close == std::string_view::npos ? close : text.find(')', close + 2);
  if (end == std::string_view::npos || text.substr(open + 1, close - open - 1).find('[') != std::string_view::npos)
    return std::string_view::npos;
  std::string label(text.substr(open + 1, close - open - 1));
  std::string url(text.substr(close + 2, end - close - 2));
  const size_t title = url.find(" \"");
  if (title != std::string::npos) url.resize(title);
  for (const char* marker : {"**", "__", "*", "`"})
    for (size_t at; (at = label.find(marker)) != std::string::npos;) label.erase(at, std::strlen(marker));
  if (image && label.empty()) label = "Bild";
  bool link = false;
  const std::string dest = Destination(url, link);
  const std::string clean = Clean(f_, label);
  if (link && !clean.empty()) {
    b.Flush();
    b.atoms.push_back({"[" + Escaped(clean) + "](" + dest + ")", Cells(clean), b.space || b.atoms.empty()});
    b.space = false;
  } else {
    PlainText(b, label);
  }
  return end + 1;
}

std::vector<Atom> MarkdownFile::Inline(std::string_view text) {
  AtomBuilder b;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      b.Blank();
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < text.size() &&
        std::string_view("\\`*_{}[]()#+-.!<>|").find(text[i + 1]) != std::string_view::npos) {
      PlainText(b, text.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '`') {
      if (const size_t after = InlineCode(b, text, i); after != std::string_view::npos) {
        i = after;
        continue;
      }
    }
    const bool image = c == '!' && i + 1 < text.size() && text[i + 1] == '[';
    if (c == '[' || image) {
      if (const size_t after = InlineLink(b, text, i, image); after != std::string_view::npos) {
        i = after;
        continue;
      }
    }
    if (c == '*' || (c == '_' && (b.word.empty() || i + 1 == text.size() || text[i + 1] == ' '))) {
      ++i;  // emphasis markers
      continue;
    }
    if (c == '<') {
      const size_t end = text.find('>', i);
      if (end != std::string_view::npos && text.substr(i + 1, end - i - 1).find("://") != std::string_view::npos) {
        PlainText(b, text.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
    }
    const size_t start = i;
    qor::DecodeUtf8(text, i);
    PlainText(b, text.substr(start, i - start));
  }
  b.Flush();
  return std::move(b.atoms);
}

void MarkdownFile::Paragraph(const std::string& text, const std::string& firstIndent, const std::string& indent) {
  const std::vector<Atom> atoms = Inline(text);
  std::string line = firstIndent;
  size_t cells = Cells(firstIndent);
  bool empty = true;
  for (const Atom& a : atoms) {
    const size_t gap = empty || !a.spaceBefore ? 0 : 1;
    if (!empty && cells + gap + a.cells > kWidth) {
      Emit(line);
      line = indent;
      cells = Cells(indent);
      empty = true;
    }
    if (!empty && a.spaceBefore) {
      line += ' ';
      ++cells;
    }
    line += a.source;
    cells += a.cells;
    empty = false;
  }
  if (!empty) Emit(line);
}

bool ListItem(const std::string& line, size_t& markerEnd, std::string& marker) {
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos || i > 3) return false;
  if ((line[i] == '-' || line[i] == '*' || line[i] == '+') && i + 1 < line.size() && line[i + 1] == ' ') {
    marker = "-";
    markerEnd = i + 2;
    return true;
  }
  size_t d = i;
  while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
  if (d > i && d + 1 < line.size() && (line[d] == '.' || line[d] == ')') && line[d + 1] == ' ') {
    marker = line.substr(i, d - i) + ".";
    markerEnd = d + 2;
    return true;
  }
  return false;
}

int HeadingLevel(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && line[n] == '#') ++n;
  return n >= 1 && n <= 6 && (n == line.size() || line[n] == ' ') ? static_cast<int>(n) : 0;
}

std::string HeadingText(const std::string& line) {
  std::string t = line.substr(line.find_first_not_of('#'));
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && (t.back() == '#' || t.back() == ' ')) t.pop_back();
  return t;
}

bool Rule(const std::string& line) {
  std::string s;
  for (char c : line)
    if (c != ' ') s += c;
  return s.size() >= 3 &&
         (s.find_first_not_of('-') == std::string::npos || s.find_first_not_of('*') == std::string::npos ||
          s.find_first_not_of('_') == std::string::npos);
}

// A line of code as it stands, cut into lines of 80 cells where longer.
void MarkdownFile::EmitCode(std::string code) {
  while (Cells(code) > kWidth) {
    f_.Warn("a code line longer than 80 cells is cut into lines of 80");
    size_t cut = 0, n = 0;
    while (n < kWidth) {
      ++cut;
      while (cut < code.size() && (static_cast<uint8_t>(code[cut]) & 0xC0) == 0x80) ++cut;
      ++n;
    }
    Emit(code.substr(0, cut));
    code = code.substr(cut);
  }
  Emit(code);
}

std::string MarkdownFile::Convert(const std::vector<std::string>& lines, const std::vector<HeadingInfo>& headings) {
  size_t heading = 0;
  bool titled = false, inCode = false;
  std::vector<std::string> contents;  // the first part's list of sections
  std::string body;                   // the sections, after the first part
  std::string* target = &out_;
  std::string paragraph, itemMarker;
  size_t itemIndent = 0;
  auto endParagraph = [&] {
    if (paragraph.empty()) return;
    if (itemMarker.empty()) {
      Paragraph(paragraph, "", "");
    } else {
      const std::string first = std::string(itemIndent, ' ') + "  " + itemMarker + " ";
      Paragraph(paragraph, first, std::string(first.size(), ' '));
    }
    paragraph.clear();
    itemMarker.clear();
  };
  for (f_.line = 1; f_.line <= static_cast<int>(lines.size()); ++f_.line) {
    const std::string& raw = lines[f_.line - 1];
    // Transliterated here, so that warnings name the line they stand on.
    const std::string line = Clean(f_, ExpandTabs(raw));
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')).starts_with("```")) {
      endParagraph();
      inCode = !inCode;
      if (inCode) Blank();
      continue;
    }
    if (inCode || (paragraph.empty() && itemMarker.empty() && line.starts_with("    ") && !line.empty())) {
      EmitCode(Escaped(Clean(f_, inCode ? line : line.substr(4))));
      continue;
    }
    if (line.find_first_not_of(' ') == std::string::npos) {
      endParagraph();
      Blank();
      continue;
    }
    if (const int level = HeadingLevel(line)) {
      endParagraph();
      const std::string text = HeadingText(line);
      const HeadingInfo info = heading < headings.size() ? headings[heading++] : HeadingInfo{};
      if (level == 1 && !titled) {
        titled = true;
        Paragraph(text, "", "");
        out_ += "@highlight\n@anchor \"" + info.label + "\"\n";
        Blank();
        continue;
      }
      if (level <= 2) {
        // A section of its own, reached from the first part's contents.
        if (target == &out_) {
          target = &body;
          std::swap(out_, body);
        }
        out_ += "@section\n";
        Paragraph(text, "", "");
        out_ += "@highlight\n@anchor \"" + info.label + "\"\n";
        contents.push_back("   [" + Escaped(Clean(f_, text)) + "](#" + info.label + ")");
        Blank();
        continue;
      }
      Blank();
      Paragraph(text, "", "");
      out_ += "@highlight\n@anchor \"" + info.label + "\"\n";
      continue;
    }
    if (Rule(line)) {
      endParagraph();
      Emit(std::string(78, '-'));
      continue;
    }
    size_t markerEnd = 0;
    std::string marker;
    if (ListItem(line, markerEnd, marker)) {
      endParagraph();
      itemMarker = marker;
      itemIndent = line.find_first_not_of(' ') >= 2 ? 2 : 0;
      paragraph = line.substr(markerEnd);
      continue;
    }
    std::string text = line.substr(line.find_first_not_of(' '));
    if (text.starts_with(">")) {
      // A quotation: indented, as a list item without marker.
      if (paragraph.empty()) {
        itemMarker = " ";
        itemIndent = 0;
      }
      text = text.substr(std::min(text.size(), text.find_first_not_of("> ")));
    }
    const bool hardBreak = raw.ends_with("  ") || (!itemMarker.empty() && itemMarker == " ");
    paragraph += (paragraph.empty() ? "" : " ") + text;
    if (hardBreak) endParagraph();
  }
  endParagraph();
  if (target == &body) {
    // out_ holds the sections; body the first part.
    std::swap(out_, body);
    Blank();
    out_ += "Inhalt:\n\n";
    for (const std::string& entry : contents) out_ += entry + "\n";
    out_ += body;
  }
  while (out_.ends_with("\n\n")) out_.pop_back();
  return out_;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// The anchors of a Markdown file's headings, unique within it and cut to
// the 21 characters a label holds.
std::vector<HeadingInfo> Headings(const std::vector<std::string>& lines) {
  std::vector<HeadingInfo> out;
  std::set<std::string> labels, slugs;
  bool inCode = false;
  for (const std::string& raw : lines) {
    if (raw.find_first_not_of(' ') != std::string::npos && raw.substr(raw.find_first_not_of(' ')).starts_with("```"))
      inCode = !inCode;
    if (inCode || !HeadingLevel(raw)) continue;
    std::string slug = Slug(HeadingText(raw));
    for (int n = 1; slugs.count(slug); ++n) slug = Slug(HeadingText(raw)) + "-" + std::to_string(n);
    slugs.insert(slug);
    std::string label = qor::Cp437ToUtf8(qor::Utf8ToCp437(slug).substr(0, kLabelLimit));
    for (int n = 2; labels.count(label) || label.empty(); ++n) {
      const std::string suffix = "~" + std::to_string(n);
      label = qor::Cp437ToUtf8(qor::Utf8ToCp437(slug).substr(0, kLabelLimit - suffix.size())) + suffix;
    }
    labels.insert(label);
    out.push_back({slug, label});
  }
  return out;
}

// A plain text: its lines as they stand, tabs expanded, lines over 80 cells
// wrapped at a blank.
std::string ConvertPlain(FileImport& f, const std::vector<std::string>& lines) {
  std::string out;
  for (f.line = 1; f.line <= static_cast<int>(lines.size()); ++f.line) {
    std::string rest = Clean(f, ExpandTabs(lines[f.line - 1]));
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    do {
      size_t cut = rest.size();
      if (Cells(rest) > kWidth) {
        size_t bytes = 0, n = 0;
        while (n < kWidth) {
          ++bytes;
          while (bytes < rest.size() && (static_cast<uint8_t>(rest[bytes]) & 0xC0) == 0x80) ++bytes;
          ++n;
        }
        const size_t blank = rest.rfind(' ', bytes);
        cut = blank != std::string::npos && blank > 0 ? blank : bytes;
      }
      const std::string piece = rest.substr(0, cut);
      out += (piece.starts_with("@") ? "\\" : "") + Escaped(piece) + "\n";
      rest = cut < rest.size()
                 ? rest.substr(rest.find_first_not_of(' ', cut) == std::string::npos ? rest.size()
                                                                                     : rest.find_first_not_of(' ', cut))
                 : "";
    } while (!rest.empty());
  }
  return out;
}

}  // namespace

std::string ImportedTextName(const std::string& fileName) {
  const std::string base = BaseName(fileName);
  std::string stem = base.substr(0, base.find('.'));
  if (stem.empty()) stem = "TEXT";
  for (char& c : stem) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    c = keep ? qor::UpperAscii(c) : '_';
  }
  return stem + ".ZXT";
}

ImportResult ImportTexts(const std::vector<SourceFile>& files) {
  ImportResult result;
  ImportSet set;
  std::vector<std::vector<std::string>> lines;
  std::vector<std::vector<HeadingInfo>> headings;
  for (const SourceFile& file : files) {
    const std::string textName = ImportedTextName(file.name);
    set.textNames[Lower(BaseName(file.name))] = textName;
    lines.push_back(SplitLines(file.text));
    headings.push_back(IsMarkdown(file.name) ? Headings(lines.back()) : std::vector<HeadingInfo>{});
    for (const HeadingInfo& h : headings.back()) set.labels[textName][h.slug] = h.label;
    if (!IsMarkdown(file.name)) set.labels[textName];
  }
  std::set<std::string> names;
  for (size_t i = 0; i < files.size(); ++i) {
    FileImport f;
    f.file = files[i].name;
    f.diagnostics = &result.diagnostics;
    const std::string textName = ImportedTextName(files[i].name);
    if (!names.insert(textName).second) {
      f.Warn("another file given is imported as " + textName + " as well; this one is left out");
      continue;
    }
    std::string body = IsMarkdown(files[i].name) ? MarkdownFile(f, set, textName).Convert(lines[i], headings[i])
                                                 : ConvertPlain(f, lines[i]);
    std::string stem = textName.substr(0, textName.size() - 4);
    for (char& c : stem) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string text = "@# Imported from ";
    text += BaseName(files[i].name);
    text += " by qordoc import.\n@text ";
    text += textName;
    text += '\n';
    text += body;
    if (!body.empty() && !body.ends_with('\n')) text += '\n';
    result.sources.push_back({stem + ".qds", textName, std::move(text)});
  }
  return result;
}

}  // namespace qordoc
