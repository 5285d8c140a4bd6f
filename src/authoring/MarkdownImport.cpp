/*
 * Turns Markdown into the source lines of a text in two passes. ReadMarkdownLines gives each line
 * a kind, collects the reference definitions and settles a unique label for each heading;
 * ConvertMarkdown then runs one Converter over the result. The labels have to exist before the
 * second pass, as the contents list under the title links to headings further down. Converter::Run
 * gathers lines in paragraph_ until something ends it, then wraps them into out_, while headings,
 * code and tables are written as they come. Inline markup goes through ReadInline, which gets the
 * Converter itself to resolve links, figures and notes.
 */
#include "authoring/MarkdownImport.h"

#include <algorithm>
#include <set>
#include <utility>

#include "authoring/MarkdownInline.h"
#include "authoring/MarkdownTables.h"
#include "base/Cp437.h"

namespace qordoc {

namespace {

// Code subtracts 2 from this to fit kContinued, which is two cells wide, so continued lines start
// in the same column as first ones. Below 2 the unsigned subtraction would wrap around.
constexpr size_t kCodeIndent = 4;
const char kContinued[] = "\xC2\xBB ";  // "» " before the rest of a long code line

// Counts blanks only, not tabs. An empty or all-blank line gives its full size, so callers check
// the result against line.size() before they index with it.
size_t Indent(const std::string& line) {
  const size_t i = line.find_first_not_of(' ');
  return i == std::string::npos ? line.size() : i;
}

bool BlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// A code fence (``` or ~~~, three or more) at the start of line: its
// character and length, else 0.
size_t Fence(const std::string& line, char& c) {
  const size_t i = Indent(line);
  if (i > 3 || i >= line.size() || (line[i] != '`' && line[i] != '~')) return 0;
  size_t n = i;
  while (n < line.size() && line[n] == line[i]) ++n;
  if (n - i < 3) return 0;
  // A backtick further on means code within a line, as in "```a``` b", not a fence.
  if (line[i] == '`' && line.find('`', n) != std::string::npos) return 0;
  // Set only on success; a line that is no fence leaves the caller's c as it was.
  c = line[i];
  return n - i;
}

int HeadingLevel(const std::string& line) {
  const size_t i = Indent(line);
  if (i > 3) return 0;
  size_t n = i;
  while (n < line.size() && line[n] == '#') ++n;
  const size_t level = n - i;
  // "##" alone has level 2, while "#tag" and a run of seven '#' have 0 and stay text.
  return level >= 1 && level <= 6 && (n == line.size() || line[n] == ' ' || line[n] == '\t') ? static_cast<int>(level)
                                                                                             : 0;
}

std::string HeadingText(const std::string& line) {
  const size_t start = line.find_first_not_of('#', Indent(line));
  if (start == std::string::npos) return "";
  std::string t = line.substr(start);
  // With nothing but blanks left, find_first_not_of gives npos and the min makes the erase clear
  // the whole string.
  t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
  // A closing run of '#' after a blank belongs to the markup.
  size_t end = t.size();
  while (end > 0 && t[end - 1] == ' ') --end;
  // "Title ##" has its run after a blank and becomes "Title"; in "C#" the run follows a letter and
  // stays.
  size_t hashes = end;
  while (hashes > 0 && t[hashes - 1] == '#') --hashes;
  if (hashes < end && (hashes == 0 || t[hashes - 1] == ' ')) end = hashes;
  while (end > 0 && t[end - 1] == ' ') --end;
  t.resize(end);
  return t;
}

// A reference definition `[label]: url "title"`: its key and url.
bool Definition(const std::string& line, std::string& key, std::string& url) {
  const size_t i = Indent(line);
  // "[^" opens a footnote, which is not taken for a link definition.
  if (i > 3 || i >= line.size() || line[i] != '[' || (i + 1 < line.size() && line[i + 1] == '^')) return false;
  const size_t close = line.find("]:", i + 1);
  // An empty label or a second '[' before the "]:" rules a definition out. When there is no second
  // '[', npos is larger than close and the test passes.
  if (close == std::string::npos || close == i + 1 || line.find('[', i + 1) < close) return false;
  size_t p = close + 2;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size()) return false;
  size_t end = p;
  // Between '<' and '>' the address may hold blanks; without them it ends at the first one.
  if (line[p] == '<') {
    end = line.find('>', p);
    if (end == std::string::npos) return false;
    url = line.substr(p + 1, end - p - 1);
    ++end;
  } else {
    while (end < line.size() && line[end] != ' ') ++end;
    url = line.substr(p, end - p);
  }
  while (end < line.size() && line[end] == ' ') ++end;
  // Only a title may follow the address, so "[Note]: see below" fails at the 'b' and stays
  // ordinary text.
  if (end < line.size() && line[end] != '"' && line[end] != '\'' && line[end] != '(') return false;
  key = ReferenceKey(std::string_view(line).substr(i + 1, close - i - 1));
  return !key.empty();
}

// An anchor name from a heading, as Markdown renderers make them: lower
// case, blanks as '-', punctuation dropped. Kept in case, it makes a label
// of an anchor given in the text ('"', ')' or controls dropped).
std::string Slug(std::string_view heading, bool lower = true) {
  std::string out;
  size_t i = 0;
  while (i < heading.size()) {
    const char32_t c = qor::DecodeUtf8(heading, i);
    if (c < 0x80) {
      const char a = static_cast<char>(c);
      if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9') || a == '_' || a == '-')
        out += a;
      else if (a >= 'A' && a <= 'Z')
        out += lower ? static_cast<char>(a - 'A' + 'a') : a;
      else if (a == ' ')
        out += '-';
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // Each capital here stands 0x20 below its small letter; 0xD7 is the multiplication sign and
      // is left out, as is the division sign 0xF7 below.
      qor::AppendUtf8(out, lower ? c + 0x20 : c);  // Latin-1 capitals to small letters
    } else if (c >= 0xDF && c <= 0xFF && c != 0xF7) {
      qor::AppendUtf8(out, c);
    }
  }
  return out;
}

// Blanks do not count, so "* * *" is a rule as well. It also looks like a list item, which is why
// Run asks here before it gets to TextLine.
bool Rule(const std::string& line) {
  std::string s;
  for (char c : line)
    if (c != ' ') s += c;
  return s.size() >= 3 &&
         (s.find_first_not_of('-') == std::string::npos || s.find_first_not_of('*') == std::string::npos ||
          s.find_first_not_of('_') == std::string::npos);
}

bool ListItem(const std::string& line, size_t& markerEnd, std::string& marker) {
  const size_t i = Indent(line);
  if (i >= line.size()) return false;
  if ((line[i] == '-' || line[i] == '*' || line[i] == '+') && (i + 1 == line.size() || line[i + 1] == ' ')) {
    marker = "-";
    // The marker may be the last character of the line; the min keeps markerEnd usable for substr.
    markerEnd = std::min(line.size(), i + 2);
    return true;
  }
  // At most nine digits are read. With a tenth, line[d] is a digit instead of '.' or ')' and the
  // line is no item.
  size_t d = i;
  while (d < line.size() && d - i < 9 && line[d] >= '0' && line[d] <= '9') ++d;
  if (d > i && d < line.size() && (line[d] == '.' || line[d] == ')') && (d + 1 == line.size() || line[d + 1] == ' ')) {
    // "3)" and "3." both come out as "3.".
    marker = line.substr(i, d - i) + ".";
    markerEnd = std::min(line.size(), d + 2);
    return true;
  }
  return false;
}

// A line of HTML that stands as a block of its own.
bool HtmlBlockLine(const std::string& line) {
  const size_t i = Indent(line);
  if (i > 3 || i + 1 >= line.size() || line[i] != '<') return false;
  static const char* const kTags[] = {
      "p",       "/p",       "div",    "/div",    "h1",      "/h1",      "h2",  "/h2", "h3",      "/h3",
      "h4",      "/h4",      "table",  "/table",  "tr",      "/tr",      "td",  "/td", "th",      "/th",
      "ul",      "/ul",      "ol",     "/ol",     "li",      "/li",      "hr",  "br",  "details", "/details",
      "summary", "/summary", "center", "/center", "picture", "/picture", "img", "a",   "section", "/section"};
  // Twelve characters are enough for the longest name in the table and the character after it.
  const std::string lower = Lower(line.substr(i + 1, 12));
  for (const char* tag : kTags) {
    const std::string t = tag;
    // The character after the name has to end it, or "<pre>" would pass as "p" and "<article>" as
    // "a".
    if (lower.starts_with(t) &&
        (lower.size() == t.size() || lower[t.size()] == ' ' || lower[t.size()] == '>' || lower[t.size()] == '/'))
      return true;
  }
  return false;
}

// Serves for one file and one call of Run, which moves the result out. It keeps references to the
// FileImport, the link set and the MarkdownLines, so these must outlive it.
class Converter : public InlineLinks {
 public:
  Converter(FileImport& f, ImportSetLinks& set, const std::string& textName, const MarkdownLines& md)
      : f_(f), set_(set), textName_(textName), md_(md) {}
  ConvertedText Run();

  std::string Destination(const std::string& url) override;
  std::string Figure(const std::string& url) override;
  // The lookup is exact, and the keys were stored in the form ReferenceKey gives them. The pointer
  // leads into md_ and stays valid as long as that does.
  const std::string* Definition(const std::string& label) override {
    const auto it = md_.definitions.find(label);
    return it == md_.definitions.end() ? nullptr : &it->second;
  }
  // An address met twice in a section keeps its number. Notes forgets the numbers but not
  // noteCount_, so with notes 1 and 2 in one section, the first address of the next gets 3 even if
  // it was seen before.
  int Note(const std::string& url) override {
    const auto [it, added] = noteNumbers_.try_emplace(url, noteCount_ + 1);
    if (added) {
      ++noteCount_;
      notes_.push_back(url);
    }
    return it->second;
  }

 private:
  // Text that starts with '@' would read as a directive, so it gets a backslash. The directives
  // themselves are added to out_ directly, past this escape.
  void Emit(const std::string& line) { out_ += (line.starts_with("@") ? "\\" : "") + line + "\n"; }
  // Calls in a row leave a single empty line, and none comes at the very start, so callers can ask
  // for one without looking at what was written before.
  void Blank() {
    if (!out_.empty() && !out_.ends_with("\n\n") && !out_.ends_with("begin\n")) out_ += "\n";
  }
  void Paragraph(const std::string& text, const std::string& firstIndent, const std::string& indent);
  void Heading(size_t index, const std::string& text);
  void Contents(size_t title);
  void Code(const std::string& line);
  size_t Table(size_t at);
  void Notes();
  void EndParagraph();
  void MarkedLine(MarkdownLines::Kind kind, const std::string& line);
  size_t IndentedCode(size_t at);
  bool TableAt(size_t i, const std::string& line) const;
  void TextLine(const std::string& line, const std::string& raw);

  FileImport& f_;
  ImportSetLinks& set_;
  std::string textName_;
  const MarkdownLines& md_;
  std::string out_;
  ConvertedText result_;
  // Guards result_.linked against a second entry for the same text while that vector keeps the
  // order of first links.
  std::set<std::string> linked_;
  std::map<std::string, int> noteNumbers_;
  std::vector<std::string> notes_;  // of the section being read
  int noteCount_ = 0;
  // Set by the first heading, whatever its level; that one becomes the title and gets the contents
  // list.
  bool titled_ = false;
  // The paragraph, list item or quotation being read, and where the lines are.
  std::string paragraph_, itemMarker_, itemIndent_;
  // html_ lasts until the next blank line, inCode_ from one kFence line to the next.
  bool quote_ = false, html_ = false, inCode_ = false;
  // Index in md_.headings of the next kHeading line. Run meets these lines in the order they were
  // recorded, so counting is enough to pair them.
  size_t heading_ = 0;
};

// Gives the escaped target of a link, or "" when there is none to make. With no file part the link
// stays within this text: "#setup" looks up "setup" among this text's own labels.
std::string Converter::Destination(const std::string& url) {
  std::string file = url, fragment;
  const size_t hash = url.find('#');
  if (hash != std::string::npos) {
    file = url.substr(0, hash);
    fragment = url.substr(hash + 1);
  }
  std::string target;
  if (!file.empty()) {
    const std::string lower = Lower(file);
    // A picture, a GIF too, is linked only once it is among the imported
    // files, under a DOS name that fits a target.
    if (lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") || lower.ends_with(".svg") ||
        lower.ends_with(".gif"))
      return Figure(file);
    target = set_.TextFor(f_.file, file);
    if (target.empty()) {
      f_.Warn("the link to '" + url + "' leads to no file among those imported; its text stays");
      return "";
    }
    // A link back to the text itself is not listed, and another text is listed once however often
    // it is linked.
    if (target != textName_ && linked_.insert(target).second) result_.linked.push_back(target);
  }
  const std::string into = target.empty() ? textName_ : target;
  std::string label;
  if (!fragment.empty()) {
    // Null means that no anchors are known for that text; the link then goes to its start without
    // a warning.
    const std::map<std::string, std::string>* labels = set_.LabelsOf(into);
    const std::string key = Lower(fragment);
    if (labels && labels->count(key)) {
      label = labels->at(key);
    } else if (labels) {
      f_.Warn("no heading of " + into + " has the anchor '" + fragment + "'; the link leads to its start");
    }
  }
  // Gives "#label" within this text, "target#label" or just "target" elsewhere. A lone "#" is left
  // when an anchor of this text was not found, and that makes no link.
  std::string dest = target.empty() ? "#" + label : target + (label.empty() ? "" : "#" + label);
  if (dest == "#") return "";
  std::string escaped;
  for (char c : dest) {
    // These characters would otherwise close or nest the brackets of the "[text](target)" form.
    if (c == ')' || c == '\\' || c == '[' || c == ']') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string Converter::Figure(const std::string& url) {
  std::string why;
  std::string picture = set_.Figure(f_.file, url, why);
  if (picture.empty()) f_.Warn("the figure '" + url + "' is not shown: " + why + "; its text stands in its place");
  return picture;
}

// The wrap width allows for indent alone, so firstIndent must not be wider; EndParagraph passes
// two of equal width.
void Converter::Paragraph(const std::string& text, const std::string& firstIndent, const std::string& indent) {
  const std::vector<Atom> atoms = ReadInline(f_, *this, text);
  // blank starts as true so that breaks at the head of a paragraph give no empty lines.
  bool first = true, blank = true;
  for (const std::vector<Atom>& line : WrapAtoms(atoms, kPageWidth - Cells(indent))) {
    const std::string source = LineSource(line);
    if (source.empty() && blank) continue;  // breaks in a row give one empty line
    blank = source.empty();
    Emit(source.empty() ? "" : (first ? firstIndent : indent) + source);
    first = false;
  }
}

// Writes the notes gathered since the last call and forgets them. Heading calls it before a new
// section starts and Run at the end of the file.
void Converter::Notes() {
  if (notes_.empty()) return;
  Blank();
  for (const std::string& url : notes_) {
    const std::vector<Atom> atoms = {{"[" + std::to_string(noteNumbers_[url]) + "]", "", false, false},
                                     {Clean(f_, url), "", true, false}};
    bool first = true;
    // The width is reduced by the four blanks that continued lines of a long address get.
    for (const std::vector<Atom>& line : WrapAtoms(atoms, kPageWidth - 4)) {
      Emit((first ? "" : "    ") + LineSource(line));
      first = false;
    }
  }
  notes_.clear();
  noteNumbers_.clear();
}

void Converter::Heading(size_t index, const std::string& text) {
  const HeadingInfo& info = md_.headings[index];
  // Must come before ReadInline below: links in the heading itself count towards the new section,
  // and their notes would otherwise be printed above it.
  Notes();
  Blank();
  bool first = true;
  for (const std::vector<Atom>& line : WrapAtoms(ReadInline(f_, *this, text), kPageWidth)) {
    Emit(LineSource(line));
    // Each wrapped line needs its own @highlight, while the anchor is written once, at the first
    // line.
    out_ += "@highlight\n";
    if (first) out_ += "@anchor \"" + info.label + "\"\n";
    first = false;
  }
  // No line was written, so the inline reading left nothing to show. The heading's own text stands
  // in, cut to one line, so that links to its anchor still have a place to lead.
  if (first) {
    // Cut by cells before the escapes, never inside a character or an escape.
    const std::string clean = Clean(f_, text);
    Emit(Escaped(clean.substr(0, BytesOfCells(clean, kPageWidth))));
    out_ += "@highlight\n@anchor \"" + info.label + "\"\n";
  }
  Blank();
}

// The sections after the title: the headings of the highest level below it.
void Converter::Contents(size_t title) {
  // One more than the deepest heading level, so any heading lowers it. After a title, levels 2, 3,
  // 2 give 2: both sections are listed and the 3 is left out.
  int level = 7;
  for (size_t h = title + 1; h < md_.headings.size(); ++h) level = std::min(level, md_.headings[h].level);
  std::vector<std::string> entries;
  for (size_t h = title + 1; h < md_.headings.size(); ++h) {
    if (md_.headings[h].level != level) continue;
    std::string text = Clean(f_, md_.headings[h].text);
    // Emphasis, code marks and backslashes go before the cut, so the width is measured on the
    // words that remain.
    std::string shown;
    for (char c : text)
      if (c != '*' && c != '`' && c != '\\') shown += c;
    shown = shown.substr(0, BytesOfCells(shown, kPageWidth - 4));
    if (shown.empty()) continue;
    entries.push_back("   [" + Escaped(shown) + "](#" + md_.headings[h].label + ")");
  }
  // A list of one section would tell the reader nothing, so it takes two.
  if (entries.size() < 2) return;
  Blank();
  out_ += "Inhalt:\n\n";
  for (const std::string& e : entries) out_ += e + "\n";
  Blank();
}

// A line of code as it stands, indented; a line longer than the page
// goes on after a continuation mark, broken after a blank or punctuation
// where one is near the end.
void Converter::Code(const std::string& line) {
  std::string rest = line;
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  bool first = true;
  // Runs at least once, so that an empty line of code still gives an empty line.
  do {
    const std::string lead = first ? std::string(kCodeIndent, ' ') : std::string(kCodeIndent - 2, ' ') + kContinued;
    const size_t room = kPageWidth - Cells(lead);
    size_t cut = rest.size();
    if (Cells(rest) > room) {
      cut = BytesOfCells(rest, room);
      // Looks back from the full width for a blank or punctuation, but only through the second
      // half, so no piece gets very short. If none is found, the cut stays at the full width. The
      // characters sought are ASCII, so a cut after one does not split a UTF-8 sequence.
      for (size_t k = cut; k > cut / 2; --k) {
        const char c = rest[k - 1];
        if (c == ' ' || c == ',' || c == ';' || c == '(' || c == ')' || c == '.' || c == '/' || c == '{' || c == '}' ||
            c == '=' || c == '>') {
          cut = k;
          break;
        }
      }
    }
    Emit(rest.empty() ? "" : lead + Escaped(rest.substr(0, cut)));
    rest = rest.substr(cut);
    first = false;
  } while (!rest.empty());
}

// The table whose header stands at line at; the index after it.
size_t Converter::Table(size_t at) {
  std::vector<Alignment> alignments;
  // TableAt has already accepted this row; it is read again for the alignments, whose count sets
  // the number of columns.
  TableDelimiterRow(md_.lines[at + 1], alignments);
  std::vector<std::vector<std::vector<Atom>>> rows;
  size_t i = at;
  for (; i < md_.lines.size(); ++i) {
    if (i == at + 1) continue;
    const std::string& line = md_.lines[i];
    // The header and the delimiter row were checked by TableAt; any later row must hold a '|', so
    // a plain line straight after the table ends it.
    if (md_.kinds[i] != MarkdownLines::kText || BlankLine(line) || (i > at + 1 && line.find('|') == std::string::npos))
      break;
    // Rows are read ahead of Run's loop, so the line number that goes with warnings is moved along
    // here.
    f_.line = static_cast<int>(i + 1);
    const std::string clean = Clean(f_, ExpandTabs(line));
    std::vector<std::vector<Atom>> row;
    for (const std::string& cell : TableCells(clean)) row.push_back(ReadInline(f_, *this, cell));
    // Short rows are filled up with empty cells and surplus cells are dropped, so all rows have as
    // many as there are alignments.
    row.resize(alignments.size());
    rows.push_back(std::move(row));
  }
  Blank();
  for (const std::string& line : LayOutTable(rows, alignments, kPageWidth)) Emit(line);
  Blank();
  return i;
}

// Writes the open paragraph, item or quotation and resets its state. Whatever starts a new block
// calls this first, or the pending text would come out after it.
void Converter::EndParagraph() {
  if (paragraph_.empty()) return;
  if (!itemMarker_.empty()) {
    // Later lines hang under the item's text: "  1. " is five cells wide, so they start with five
    // blanks.
    const std::string first = itemIndent_ + itemMarker_ + " ";
    Paragraph(paragraph_, first, std::string(Cells(first), ' '));
  } else {
    // The bar is both first and later indent, so it runs down the whole quotation.
    const char* bar = quote_ ? "  \xE2\x94\x82 " : "";
    Paragraph(paragraph_, bar, bar);
  }
  paragraph_.clear();
  itemMarker_.clear();
  quote_ = false;
}

// A line of the markup that has a kind of its own: a fence, code, a heading.
void Converter::MarkedLine(MarkdownLines::Kind kind, const std::string& line) {
  // The paragraph before was closed at the opening fence, so code lines have nothing to end.
  if (kind == MarkdownLines::kCode) {
    Code(line);
    return;
  }
  EndParagraph();
  if (kind == MarkdownLines::kFence) {
    // Opening and closing fences have the same kind; they are told apart only by taking turns.
    inCode_ = !inCode_;
    if (inCode_) {
      Blank();
      out_ += "@highlight begin\n";
    } else {
      out_ += "@highlight end\n";
      Blank();
    }
    return;
  }
  const size_t index = heading_++;
  const std::string text = Clean(f_, md_.headings[index].text);
  // Has to come before Contents, which puts its list directly under the title just written.
  Heading(index, text);
  if (!titled_) {
    titled_ = true;
    result_.title = text;
    Contents(index);
  }
}

// An indented code block from line at, up to the next line that is not
// indented; the index after it.
size_t Converter::IndentedCode(size_t at) {
  Blank();
  out_ += "@highlight begin\n";
  size_t k = at;
  for (; k < md_.lines.size() && md_.kinds[k] == MarkdownLines::kText; ++k) {
    f_.line = static_cast<int>(k + 1);
    const std::string code = Clean(f_, ExpandTabs(md_.lines[k]));
    // Blank lines stay in the block, since more code may follow; those left at its end are taken
    // off after the loop.
    if (!BlankLine(code) && Indent(code) < 4) break;
    // Four blanks are markup and deeper ones belong to the code. A blank line can be shorter than
    // four, where substr would throw.
    Code(code.size() >= 4 ? code.substr(4) : "");
  }
  while (out_.ends_with("\n\n")) out_.pop_back();
  out_ += "@highlight end\n";
  Blank();
  return k;
}

bool Converter::TableAt(size_t i, const std::string& line) const {
  std::vector<Alignment> alignments;
  // A '|' alone does not make a table: the next line must be a delimiter row with as many columns
  // as this line has cells.
  return line.find('|') != std::string::npos && i + 1 < md_.lines.size() && md_.kinds[i + 1] == MarkdownLines::kText &&
         TableDelimiterRow(md_.lines[i + 1], alignments) && TableCells(line).size() == alignments.size();
}

// A line of a paragraph, a list item or a quotation.
void Converter::TextLine(const std::string& line, const std::string& raw) {
  size_t markerEnd = 0;
  std::string marker;
  if (ListItem(line, markerEnd, marker)) {
    EndParagraph();
    itemMarker_ = marker;
    // Two blanks of the source make one step, up to six: an indent of 0 gives 2, 4 gives 6, and 12
    // or more gives 14.
    itemIndent_ = std::string(2 + 2 * std::min<size_t>(Indent(line) / 2, 6), ' ');
    paragraph_ = line.substr(markerEnd);
    // An item without words would leave paragraph_ empty, which stands for no paragraph, and
    // EndParagraph would then not clear the marker.
    if (paragraph_.empty()) paragraph_ = " ";
    return;
  }
  std::string text = line.substr(Indent(line));
  if (text.starts_with(">")) {
    // Quoted lines in a row run together; a quotation after a plain paragraph or a list item
    // closes that first.
    if (!quote_ || !itemMarker_.empty()) EndParagraph();
    quote_ = true;
    // All leading '>' and blanks go at once, so "> > a" becomes "a" and nested quotations end up
    // on one level.
    text = text.substr(std::min(text.size(), text.find_first_not_of("> ")));
    if (text.empty()) {
      EndParagraph();
      return;
    }
  }
  // A line ending in two blanks or a backslash ends its line of the paragraph.
  if (raw.ends_with("  ")) {
    text += "<br>";
  } else if (text.ends_with("\\")) {
    text.back() = ' ';
    text += "<br>";
  }
  // Joined with a blank, as the lines are wrapped anew in Paragraph. An unmarked line after an
  // item or a quotation lands here too and continues it.
  paragraph_ += (paragraph_.empty() ? "" : " ") + text;
}

ConvertedText Converter::Run() {
  for (size_t i = 0; i < md_.lines.size(); ++i) {
    f_.line = static_cast<int>(i + 1);
    const MarkdownLines::Kind kind = md_.kinds[i];
    // Skipped lines do not end a paragraph; text on both sides of a comment runs together.
    if (kind == MarkdownLines::kSkipped) continue;
    const std::string line = Clean(f_, ExpandTabs(md_.lines[i]));
    if (kind != MarkdownLines::kText) {
      MarkedLine(kind, line);
    } else if (paragraph_.empty() && itemMarker_.empty() && !html_ && Indent(line) >= 4 && !BlankLine(line)) {
      // Reached only with no paragraph, item or HTML block open; there an indented line continues
      // the text instead. The index returned is that of the next unread line, and the loop's ++i
      // makes up for the 1 taken off.
      i = IndentedCode(i) - 1;
    } else if (BlankLine(line)) {
      EndParagraph();
      html_ = false;
      Blank();
    } else if (TableAt(i, line)) {
      EndParagraph();
      i = Table(i) - 1;
    } else if (Rule(line)) {
      EndParagraph();
      Emit(std::string(78, '-'));
    } else if (HtmlBlockLine(line) || html_) {
      // A block of HTML runs to the next blank line, however it is indented.
      if (!html_) EndParagraph();
      html_ = true;
      paragraph_ += (paragraph_.empty() ? "" : " ") + line.substr(Indent(line));
    } else {
      // Also gets the line as it was before tabs were expanded and characters cleaned, to look for
      // two blanks at its end.
      TextLine(line, md_.lines[i]);
    }
  }
  // The order matters: the last paragraph may still add notes, so it is written before Notes runs.
  // A fence open at the end of the file gets its closing directive in between.
  EndParagraph();
  if (inCode_) out_ += "@highlight end\n";
  Notes();
  while (out_.ends_with("\n\n")) out_.pop_back();
  result_.body = std::move(out_);
  return std::move(result_);
}

}  // namespace

// The states are tested in order: within a fence nothing but its end counts, so "<!--" stays code
// there, and within a comment a fence or heading has no effect.
MarkdownLines ReadMarkdownLines(std::vector<std::string> lines) {
  MarkdownLines md;
  md.kinds.assign(lines.size(), MarkdownLines::kText);
  bool inFence = false, inComment = false;
  char fenceChar = 0;
  size_t fenceLength = 0;
  std::set<std::string> labels;
  std::map<std::string, int> slugs;  // slug -> the next number to try after it
  std::map<std::string, int> cuts;   // a label cut to its length -> the next ~N
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (inFence) {
      char c = 0;
      const size_t n = Fence(line, c);
      // A fence closes only with its own character, at least as many of them and nothing after:
      // "```" inside a "````" block is code.
      const bool closes =
          n >= fenceLength && c == fenceChar && line.find_first_not_of(" \t", Indent(line) + n) == std::string::npos;
      md.kinds[i] = closes ? MarkdownLines::kFence : MarkdownLines::kCode;
      inFence = !closes;
      continue;
    }
    if (inComment) {
      md.kinds[i] = MarkdownLines::kSkipped;
      // The line that holds the "-->" is still skipped as a whole.
      inComment = line.find("-->") == std::string::npos;
      continue;
    }
    if ((fenceLength = Fence(line, fenceChar)) != 0) {
      md.kinds[i] = MarkdownLines::kFence;
      inFence = true;
      continue;
    }
    const size_t comment = line.find("<!--");
    // Only a comment that starts its line and runs on past it is taken out here; others stay in
    // the text.
    if (comment != std::string::npos && Indent(line) == comment && line.find("-->", comment) == std::string::npos) {
      md.kinds[i] = MarkdownLines::kSkipped;
      inComment = true;
      continue;
    }
    std::string key, url;
    if (Definition(line, key, url)) {
      // The first definition of a key holds; try_emplace ignores later ones.
      md.definitions.try_emplace(key, url);
      md.kinds[i] = MarkdownLines::kSkipped;
      continue;
    }
    // The address may stand on the line after "[label]:".
    if (i + 1 < lines.size() && line.ends_with("]:") && !BlankLine(lines[i + 1]) &&
        Definition(line + " " + lines[i + 1].substr(Indent(lines[i + 1])), key, url)) {
      md.definitions.try_emplace(key, url);
      // Both lines are used up, so the ++i steps over the address, which would otherwise be read
      // as text.
      md.kinds[i] = md.kinds[i + 1] = MarkdownLines::kSkipped;
      ++i;
      continue;
    }
    const int level = HeadingLevel(line);
    if (!level) continue;
    const std::string text = HeadingText(line);
    if (text.empty()) {
      md.kinds[i] = MarkdownLines::kSkipped;  // "#" alone: a heading without words shows nothing
      continue;
    }
    md.kinds[i] = MarkdownLines::kHeading;
    // Anchors unique in the file, as renderers make them (same, same-1,
    // same-2, …) and cut to what a label holds (…~2, …~3); an anchor of
    // its own ({#name} at the end) as given.
    std::string shown = text;
    std::string base;
    const size_t brace = text.rfind("{#");
    if (brace != std::string::npos && text.ends_with("}") && text.find(' ', brace) == std::string::npos) {
      // In "Setup {#start}" the brace is at 6 of 14 characters, so five are taken from 8 on,
      // "start"; "Setup" is what remains to show.
      base = text.substr(brace + 2, text.size() - brace - 3);
      shown = text.substr(0, brace);
      while (shown.ends_with(" ")) shown.pop_back();
    }
    if (base.empty()) base = Slug(shown);
    std::string slug = base;
    if (slugs.count(base)) {
      // n refers into the map, so the search for the next heading of the same name goes on where
      // this one stopped. The loop also passes over numbers already taken by a heading that is
      // itself called "same-1".
      for (int& n = slugs[base];; ++n) {
        slug = base + "-" + std::to_string(n);
        if (!slugs.count(slug)) break;
      }
    }
    slugs.try_emplace(slug, 1);
    // The label written holds only what a quoted name and a link target hold.
    const std::string whole = qor::Utf8ToCp437(Slug(slug, false));
    std::string label = qor::Cp437ToUtf8(whole.substr(0, kLabelLimit));
    if (label.empty() || labels.count(label)) {
      // The suffix counts towards the limit: with 21 characters, "~2" leaves 19 of the name. A
      // heading of punctuation alone has an empty label and gets "~2" by the same way.
      for (int& n = cuts.try_emplace(label, 2).first->second;; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        const std::string tried = qor::Cp437ToUtf8(whole.substr(0, kLabelLimit - suffix.size())) + suffix;
        if (!labels.count(tried)) {
          label = tried;
          ++n;
          break;
        }
      }
    }
    labels.insert(label);
    // One entry for each kHeading line, in order; Converter relies on this to find a heading by
    // counting.
    md.headings.push_back({level, shown, slug, label});
  }
  // Moved only now, since the loop reads the lines by reference.
  md.lines = std::move(lines);
  return md;
}

ConvertedText ConvertMarkdown(FileImport& f, ImportSetLinks& set, const std::string& textName,
                              const MarkdownLines& md) {
  return Converter(f, set, textName, md).Run();
}

}  // namespace qordoc
