/*
 * Turns the inline Markdown and HTML of one paragraph into atoms, lays atoms out into lines and
 * writes a line as source. ReadInline builds a Reader, whose constructor indexes the brackets,
 * closers and blanks before Read walks the text. Read hands a special character to the method for
 * its construct, which gives the index after it, or npos when the character is to stay text.
 * Characters gather in word_ and a blank waits in space_ until Flush makes an atom, so code that
 * pushes an atom itself has to flush first. WrapAtoms and LineSource work on finished atoms alone.
 */
#include "authoring/MarkdownInline.h"

#include <cstdint>
#include <map>
#include <utility>

#include "authoring/HtmlEntities.h"
#include "base/Cp437.h"
#include "base/Utf8.h"

namespace qordoc {

namespace {

// Stands for "no such position" in the index tables. Positions are cast to 32 bits there, so a
// paragraph has to be shorter than this many bytes.
constexpr uint32_t kNone = UINT32_MAX;
// Also bounds a destination in angle brackets and a link title; Entity has its own bound of 40
// bytes.
constexpr size_t kTagLimit = 1024;      // bytes a tag or an entity may span
constexpr size_t kScriptLimit = 65536;  // bytes from <style> or <script> to its end
constexpr size_t kElementLimit = 4096;  // bytes from <a ...> to </a>, or a comment
// LabelAtoms parses a label only while depth + 1 is at most this: labels met at depth 0 and 1 are
// read as Markdown, one met at depth 2 is taken as plain words, which ends the recursion.
constexpr int kNesting = 2;
constexpr size_t kLabelLength = 1000;  // a reference label is shorter, as in CommonMark             // a link inside a
                                       // link's text, an image inside that

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Punctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// Bytes from 0x80 up count as word characters, so an underscore between a letter and an umlaut is
// inside a word.
bool WordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (static_cast<uint8_t>(c) >= 0x80);
}

std::string LowerAscii(std::string_view s) { return Lower(std::string(s)); }

bool BlockElement(const std::string& name) {
  static const char* const kBlocks[] = {"p",      "div",     "h1",         "h2",  "h3", "h4", "h5",      "h6",
                                        "li",     "tr",      "table",      "hr",  "ul", "ol", "details", "summary",
                                        "center", "section", "blockquote", "pre", "dl", "dt", "dd"};
  // Opening and closing tags count alike: "/li" is looked up as "li".
  const std::string bare = name.starts_with("/") ? name.substr(1) : name;
  for (const char* b : kBlocks)
    if (bare == b) return true;
  return false;
}

// The value of attribute name in a tag's text, or "".
std::string Attribute(std::string_view tag, std::string_view name) {
  // The lowered copy is only searched. The value is cut from tag at the same offsets, so its case
  // survives.
  const std::string lower = LowerAscii(tag);
  size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    // A blank has to stand before the name, so "src" is not found in "data-src"; the search goes
    // on behind such a hit.
    const bool starts = at > 0 && Blank(lower[at - 1]);
    size_t p = at + name.size();
    at = p;
    if (!starts) continue;
    while (p < tag.size() && Blank(tag[p])) ++p;
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && Blank(tag[p])) ++p;
    if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
      const size_t end = tag.find(tag[p], p + 1);
      return std::string(tag.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1));
    }
    size_t end = p;
    while (end < tag.size() && !Blank(tag[end]) && tag[end] != '>' && tag[end] != '/') ++end;
    return std::string(tag.substr(p, end - p));
  }
  return "";
}

class Reader {
 public:
  Reader(FileImport& f, InlineLinks& links, std::string_view text) : f_(f), links_(links), text_(text) { Index(); }
  std::vector<Atom> Run() {
    Read(0, text_.size(), 0);
    // The last word has no blank after it to end it.
    Flush();
    return std::move(atoms_);
  }

 private:
  void Index();
  void Read(size_t from, size_t to, int depth);
  size_t Link(size_t i, size_t to, int depth, bool image);
  size_t InlineDestination(size_t p, size_t to, std::string& url);
  size_t CodeSpan(size_t i, size_t to);
  size_t Tag(size_t i, size_t to, int depth);
  size_t Entity(size_t i, size_t to);
  // { #name .class } after an element: markup for the renderer, not text.
  size_t AttributeList(size_t i, size_t to) const {
    size_t p = i + 1;
    while (p < to && Blank(text_[p])) ++p;
    if (p >= to || (text_[p] != '#' && text_[p] != '.' && text_[p] != ':')) return std::string_view::npos;
    // Without a '}' within 200 bytes the '{' is ordinary text.
    for (; p < to && p - i < 200; ++p)
      if (text_[p] == '}') return p + 1;
    return std::string_view::npos;
  }
  void Emphasis(size_t i, size_t from, size_t to);
  // A link's text read as atoms of their own, and what it shows.
  std::vector<Atom> LabelAtoms(size_t from, size_t to, int depth);
  void EmitLink(size_t labelFrom, size_t labelTo, const std::string& url, int depth);
  void EmitImage(size_t labelFrom, size_t labelTo, const std::string& url, int depth);
  void EmitFigure(const std::string& alt, const std::string& url, int depth);

  // Printable ASCII is appended as it is; the first other byte sends the whole piece through
  // Clean, so a piece must not end inside a UTF-8 sequence.
  void Add(std::string_view s) {
    for (char c : s)
      if (static_cast<uint8_t>(c) >= 0x80 || c < 0x20) {
        word_ += Clean(f_, s);
        return;
      }
    word_ += s;
  }
  // An empty word leaves space_ alone, so a run of blanks gives one gap and a blank already seen
  // still counts for the next atom. A word flushed while atoms_ is empty has spaceBefore set even
  // without a blank.
  void Flush() {
    if (word_.empty()) return;
    atoms_.push_back({std::move(word_), "", space_ || atoms_.empty(), false});
    word_.clear();
    space_ = false;
  }
  void Space() {
    Flush();
    space_ = true;
  }
  // The last piece stays open in word_, so text that follows directly is glued to it.
  void Words(std::string_view s) {
    size_t from = 0;
    while (from <= s.size()) {
      const size_t blank = s.find(' ', from);
      Add(s.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
      if (blank == std::string_view::npos) break;
      Space();
      from = blank + 1;
    }
  }

  FileImport& f_;
  InlineLinks& links_;
  std::string_view text_;
  std::vector<uint32_t> match_;                           // '[' -> its ']'
  std::vector<uint32_t> nextClose_;                       // the first ')' at or after
  std::vector<uint32_t> nextBlank_;                       // the first blank at or after
  std::vector<uint32_t> nextGt_;                          // the first '>' at or after
  std::vector<uint32_t> opens_;                           // '(' before
  std::map<size_t, std::pair<size_t, size_t>> codeRuns_;  // run length -> a search from, its result
  std::vector<Atom> atoms_;
  std::string word_;
  bool space_ = false;
};

// One pass forwards and one backwards, so that Link and InlineDestination look positions up
// instead of searching again for each bracket. In "[a[b]c]" the stack pairs the inner brackets
// first: match_[2] is 4 and match_[0] is 6. A '[' left on the stack keeps kNone.
void Reader::Index() {
  const size_t n = text_.size();
  match_.assign(n, kNone);
  nextClose_.assign(n + 1, kNone);
  nextBlank_.assign(n + 1, kNone);
  nextGt_.assign(n + 1, kNone);
  opens_.assign(n + 1, 0);
  std::vector<uint32_t> stack;
  for (size_t i = 0; i < n; ++i) {
    opens_[i + 1] = opens_[i] + (text_[i] == '(');
    // An escaped bracket is stepped over and pairs with nothing. The opens_ entry behind it is
    // filled here because the loop skips that position.
    if (text_[i] == '\\' && i + 1 < n) {
      opens_[i + 2] = opens_[i + 1] + (text_[i + 1] == '(');
      ++i;
      continue;
    }
    if (text_[i] == '[') stack.push_back(static_cast<uint32_t>(i));
    if (text_[i] == ']' && !stack.empty()) {
      match_[stack.back()] = static_cast<uint32_t>(i);
      stack.pop_back();
    }
  }
  // Backwards, since an entry is its own position or a copy of the one after it; the extra entry
  // at n stays kNone and ends the chain.
  for (size_t i = n; i-- > 0;) {
    nextClose_[i] = text_[i] == ')' ? static_cast<uint32_t>(i) : nextClose_[i + 1];
    nextBlank_[i] = Blank(text_[i]) ? static_cast<uint32_t>(i) : nextBlank_[i + 1];
    nextGt_[i] = text_[i] == '>' ? static_cast<uint32_t>(i) : nextGt_[i + 1];
  }
}

void Reader::Read(size_t from, size_t to, int depth) {
  size_t i = from;
  while (i < to) {
    const char c = text_[i];
    if (Blank(c)) {
      Space();
      ++i;
      continue;
    }
    // Before anything but ASCII punctuation the backslash itself is text.
    if (c == '\\' && i + 1 < to && Punctuation(text_[i + 1])) {
      Add(text_.substr(i + 1, 1));
      i += 2;
      continue;
    }
    size_t after = std::string_view::npos;
    if (c == '`') after = CodeSpan(i, to);
    // Link starts at the '['. If it fails, the '!' goes out as text and the '[' is tried again as
    // a plain link.
    if (c == '!' && i + 1 < to && text_[i + 1] == '[') after = Link(i + 1, to, depth, true);
    if (c == '[') after = Link(i, to, depth, false);
    if (c == '<') after = Tag(i, to, depth);
    if (c == '&') after = Entity(i, to);
    if (c == '{') after = AttributeList(i, to);
    if (after != std::string_view::npos) {
      i = after;
      continue;
    }
    if (c == '*' || c == '_' || (c == '~' && i + 1 < to && text_[i + 1] == '~')) {
      Emphasis(i, from, to);
      i += c == '~' ? 2 : 1;
      continue;
    }
    // A run without a partner goes out whole; taken one backtick at a time, a run of three would
    // be tried again as a run of two.
    if (c == '`') {
      size_t run = i;
      while (run < to && text_[run] == '`') ++run;
      Add(text_.substr(i, run - i));
      i = run;
      continue;
    }
    size_t next = i;
    qor::DecodeUtf8(text_, next);
    if (next > to) next = to;
    Add(text_.substr(i, next - i));
    i = next;
  }
}

// Emphasis markers vanish wherever they stand against a word; a marker
// between blanks, and '_' inside a word (snake_case), are characters.
void Reader::Emphasis(size_t i, size_t from, size_t to) {
  const char c = text_[i];
  const size_t width = c == '~' ? 2 : 1;
  // Beyond from and to counts as blank, so a marker at the edge of a link's text sees the end of
  // the label and not the bracket.
  const char before = i > from ? text_[i - 1] : ' ';
  const char after = i + width < to ? text_[i + width] : ' ';
  // Markers are judged one by one: in "**x**" each star has something other than a blank on at
  // least one side and goes, while the star in "2 * 3" stays.
  const bool kept = (Blank(before) && Blank(after)) || (c == '_' && WordCharacter(before) && WordCharacter(after));
  if (kept) Add(text_.substr(i, width));
}

size_t Reader::CodeSpan(size_t i, size_t to) {
  size_t run = i;
  while (run < text_.size() && text_[run] == '`') ++run;
  const size_t length = run - i;
  // A search for a run of this length that found nothing from p finds nothing from later either.
  auto& [searchedFrom, found] = codeRuns_.try_emplace(length, SIZE_MAX, 0).first->second;
  size_t close = std::string_view::npos;
  // A stored hit also answers for later starts: a search from 1 that found 10 serves a start at 5,
  // but a start at 12 has to search anew. A length not met before has SIZE_MAX as its start, which
  // fails the first test.
  if (searchedFrom <= run && (found == std::string_view::npos || found >= run)) {
    close = found;
  } else {
    // Searches to the end of the text and not just to the end of the range, because the result is
    // kept for calls with other ranges; the range is tested afterwards. Runs are compared whole,
    // so two backticks do not close a span opened by one.
    for (size_t p = run; p < text_.size();) {
      if (text_[p] != '`') {
        ++p;
        continue;
      }
      size_t end = p;
      while (end < text_.size() && text_[end] == '`') ++end;
      if (end - p == length) {
        close = p;
        break;
      }
      p = end;
    }
    searchedFrom = run;
    found = close;
  }
  if (close == std::string_view::npos || close + length > to) return std::string_view::npos;
  std::string_view code = text_.substr(run, close - run);
  // One blank on both sides serves to set off a backtick at the edge of the code and is not part
  // of it.
  if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ') code = code.substr(1, code.size() - 2);
  Words(code);
  return close + length;
}

// The destination of an inline link from p (after "]("): the index after
// its ')', or npos.
size_t Reader::InlineDestination(size_t p, size_t to, std::string& url) {
  while (p < to && Blank(text_[p])) ++p;
  if (p >= to) return std::string_view::npos;
  size_t end = 0;
  if (text_[p] == '<') {
    const size_t gt = nextGt_[p];
    if (gt == kNone || gt >= to || gt - p > kTagLimit) return std::string_view::npos;
    url = text_.substr(p + 1, gt - p - 1);
    end = gt + 1;
  } else {
    const size_t blank = nextBlank_[p] == kNone ? to : std::min<size_t>(nextBlank_[p], to);
    size_t close = nextClose_[p] == kNone ? to : std::min<size_t>(nextClose_[p], to);
    // One pair of parentheses inside the address, as in wiki addresses.
    if (close < blank && close < to && opens_[close] > opens_[p]) {
      // In "a_(b))" the first ')' is at 4 and a '(' lies before it, so the ')' at 5 ends the link
      // and the address is "a_(b)".
      const size_t again = nextClose_[close + 1];
      close = again == kNone ? to : std::min<size_t>(again, to);
    }
    end = std::min(blank, close);
    // The address is taken only once the link is known to close.
    if (end >= to || (text_[end] != ')' && nextClose_[end] == kNone)) return std::string_view::npos;
    url = text_.substr(p, end - p);
  }
  while (end < to && Blank(text_[end])) ++end;
  if (end < to && (text_[end] == '"' || text_[end] == '\'' || text_[end] == '(')) {
    // A title: up to the ')' that ends the link, closed by its own quote.
    const char quote = text_[end] == '(' ? ')' : text_[end];
    size_t close = nextClose_[end + 1 < to ? end + 1 : end];
    // A title in parentheses has a ')' of its own, so the next one closes the link.
    if (quote == ')' && close != kNone) close = nextClose_[close + 1 < text_.size() ? close + 1 : close];
    if (close == kNone || close >= to || close - end > kTagLimit) return std::string_view::npos;
    size_t last = close;
    while (last > end + 1 && Blank(text_[last - 1])) --last;
    // last has to lie beyond end + 1, or a lone quote would count as both the opening and the
    // closing one. The title is checked and then dropped; only url goes back.
    if (quote != ')' && (last <= end + 1 || text_[last - 1] != quote)) return std::string_view::npos;
    end = close;
  }
  if (end >= to || text_[end] != ')') return std::string_view::npos;
  return end + 1;
}

// Tries the forms in order: text with an address, text with a label in second brackets, then the
// text alone as label. A form that fails leaves after at npos for the next one. So "[a][b]" with
// only a defined links "a", and Read goes on at "[b]".
size_t Reader::Link(size_t i, size_t to, int depth, bool image) {
  const size_t close = match_[i];
  if (close == kNone || close >= to) return std::string_view::npos;
  std::string url;
  size_t after = std::string_view::npos;
  if (close + 1 < to && text_[close + 1] == '(') {
    after = InlineDestination(close + 2, to, url);
  } else if (close + 1 < to && text_[close + 1] == '[' && match_[close + 1] != kNone && match_[close + 1] < to &&
             match_[close + 1] - close < kLabelLength) {
    const size_t end = match_[close + 1];
    // Empty second brackets mean that the text itself is the label.
    const std::string_view key =
        end == close + 2 ? text_.substr(i + 1, close - i - 1) : text_.substr(close + 2, end - close - 2);
    if (const std::string* defined = links_.Definition(ReferenceKey(key))) {
      url = *defined;
      after = end + 1;
    }
  }
  if (after == std::string_view::npos && close > i + 1 && close - i < kLabelLength) {
    if (const std::string* defined = links_.Definition(ReferenceKey(text_.substr(i + 1, close - i - 1)))) {
      url = *defined;
      after = close + 1;
    }
  }
  if (after == std::string_view::npos) return after;
  if (image)
    EmitImage(i + 1, close, url, depth);
  else
    EmitLink(i + 1, close, url, depth);
  return after;
}

// Reads the label into atoms_ and cuts it off again at mark. The word before the link is flushed
// first so that it stays below mark. space_ is put back, as it stands for the blank before the
// link and not for one inside the label.
std::vector<Atom> Reader::LabelAtoms(size_t from, size_t to, int depth) {
  Flush();
  const bool space = space_;
  const size_t mark = atoms_.size();
  if (depth + 1 > kNesting)
    Words(text_.substr(from, to - from));
  else
    Read(from, to, depth + 1);
  Flush();
  std::vector<Atom> label(atoms_.begin() + static_cast<std::ptrdiff_t>(mark), atoms_.end());
  atoms_.resize(mark);
  space_ = space;
  return label;
}

std::string PlainOf(const std::vector<Atom>& atoms) {
  std::string out;
  for (const Atom& a : atoms) {
    if (a.lineBreak) continue;
    if (!out.empty() && a.spaceBefore) out += ' ';
    out += a.plain;
  }
  return out;
}

// A link with a destination becomes one atom, otherwise its words join the paragraph. LabelAtoms
// has flushed the word before it, so atoms_ and space_ describe what stands in front of the link.
void Reader::EmitLink(size_t labelFrom, size_t labelTo, const std::string& url, int depth) {
  std::vector<Atom> label = LabelAtoms(labelFrom, labelTo, depth);
  // Destination is not asked about a web address or a link within another label.
  const std::string dest = WebAddress(url) || depth > 0 ? "" : links_.Destination(url);
  if (dest.empty()) {
    // The text stays; a web address follows as a numbered note.
    if (!label.empty()) label.front().spaceBefore = space_ || atoms_.empty();
    for (Atom& a : label) atoms_.push_back(std::move(a));
    // The label's first word has used up the blank; left set, it would part a following comma from
    // the link.
    if (!label.empty()) space_ = false;
    if (WebAddress(url) && depth == 0) {
      const std::string mark = "[" + std::to_string(links_.Note(url)) + "]";
      // After the link's last word, also when a break ends its text.
      auto last = atoms_.end();
      // Steps back over the label's own atoms at most, so the mark cannot land on a word before
      // the link. With the text "the site" and note 3 the last word becomes "site[3]".
      for (size_t k = 0; k < label.size() && last != atoms_.begin(); ++k)
        if (!(--last)->lineBreak) break;
      if (label.empty() || last == atoms_.end() || last->lineBreak)
        word_ += mark;
      else
        last->plain += mark;
    }
    return;
  }
  // One atom holds the whole text, so wrapping does not split a link that fits on a line. Label
  // atoms were read at a depth above 0 and have no destination of their own to lose.
  const std::string plain = PlainOf(label);
  if (plain.empty()) return;
  atoms_.push_back({plain, dest, space_ || atoms_.empty(), false});
  space_ = false;
}

// A picture that Figure answers for becomes a link atom leading to it. A web address, a picture
// inside a label or an empty answer leaves just the alt text as words.
void Reader::EmitFigure(const std::string& alt, const std::string& url, int depth) {
  const std::string picture = depth == 0 && !WebAddress(url) ? links_.Figure(url) : "";
  if (picture.empty()) {
    Words(alt);
    return;
  }
  Flush();
  atoms_.push_back({alt.empty() ? "Bild" : "Bild: " + alt, picture, space_ || atoms_.empty(), false});
  space_ = false;
}

// The alt text is read one level deeper, so a link in it gives words and no note.
void Reader::EmitImage(size_t labelFrom, size_t labelTo, const std::string& url, int depth) {
  EmitFigure(PlainOf(LabelAtoms(labelFrom, labelTo, depth)), url, depth);
}

size_t Reader::Tag(size_t i, size_t to, int depth) {
  if (i + 1 >= to) return std::string_view::npos;
  const char first = text_[i + 1];
  if (text_.substr(i, 4) == "<!--") {
    const size_t end = text_.substr(i, kElementLimit).find("-->");
    return end == std::string_view::npos || i + end + 3 > to ? std::string_view::npos : i + end + 3;
  }
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '/'))
    return std::string_view::npos;
  const size_t gt = nextGt_[i];
  if (gt == kNone || gt >= to || gt - i > kTagLimit) return std::string_view::npos;
  const std::string_view inside = text_.substr(i + 1, gt - i - 1);
  // A tag with attributes has a blank in it, so an href that holds "://" does not make the tag an
  // address.
  if (inside.find("://") != std::string_view::npos && inside.find(' ') == std::string_view::npos) {
    Add(inside);  // an address written as <https://…>: it is its own text
    return gt + 1;
  }
  if (inside.starts_with("mailto:") && inside.find(' ') == std::string_view::npos) {
    Add(inside.substr(7));
    return gt + 1;
  }
  size_t nameEnd = first == '/' ? 1 : 0;
  while (nameEnd < inside.size() && WordCharacter(inside[nameEnd])) ++nameEnd;
  const std::string name = LowerAscii(inside.substr(0, nameEnd));
  if (name == "br" || name == "br/") {
    Flush();
    atoms_.push_back({"", "", false, true});
    space_ = false;
  } else if (name == "sup") {
    // An x with a superscript 2 becomes "x^2"; the closing tag has the name "/sup" and vanishes.
    Add("^");
  } else if (name == "img") {
    EmitFigure(Clean(f_, Attribute(inside, "alt")), Attribute(inside, "src"), depth);
  } else if (name == "a" && !Attribute(inside, "href").empty()) {
    // The end tag is sought in a bounded piece. Without one the opening tag vanishes and its text
    // is read on as ordinary words.
    const std::string_view rest = text_.substr(gt + 1, std::min(kElementLimit, to - gt - 1));
    const std::string lower = LowerAscii(rest);
    const size_t end = lower.find("</a>");
    if (end != std::string::npos) {
      EmitLink(gt + 1, gt + 1 + end, Attribute(inside, "href"), depth);
      return gt + 1 + end + 4;
    }
  } else if (name == "style" || name == "script") {
    // Not text: what stands up to the closing tag is for a browser.
    const std::string rest = LowerAscii(text_.substr(gt + 1, std::min(kScriptLimit, to - gt - 1)));
    const size_t end = rest.find("</" + name);
    if (end != std::string::npos) {
      const size_t close = rest.find('>', end);
      // A closing tag that lacks its '>' takes the rest of the piece with it.
      return gt + 1 + (close == std::string::npos ? rest.size() : close + 1);
    }
  } else if (BlockElement(name)) {
    // A block of its own: the text after it starts a line.
    Flush();
    // No break at the start of the paragraph or straight after another, so a closing block tag
    // followed by an opening one starts a single new line.
    if (!atoms_.empty() && !atoms_.back().lineBreak) atoms_.push_back({"", "", false, true});
    space_ = false;
  }  // an inline element (span, em, code, kbd, …) vanishes, its text stays
  return gt + 1;
}

// The decoded character goes to word_ and not back through Read, so an entity for '<' or '*'
// starts no tag or emphasis. An unknown or unfinished one gives npos and its '&' stays text.
size_t Reader::Entity(size_t i, size_t to) {
  size_t end = i + 1;
  while (end < to && end - i < 40 && (WordCharacter(text_[end]) || text_[end] == '#')) ++end;
  if (end >= to || text_[end] != ';' || end == i + 1) return std::string_view::npos;
  const std::string_view name = text_.substr(i + 1, end - i - 1);
  std::string utf8;
  if (name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits keep the value within 32 bits: at most 0xFFFFFFF.
    if (digits.empty() || digits.size() > 7) return std::string_view::npos;
    unsigned long code = 0;
    for (char d : digits) {
      const int v = d >= '0' && d <= '9'          ? d - '0'
                    : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                    : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                  : -1;
      if (v < 0) return std::string_view::npos;
      // For "#x41" this gives 4 * 16 + 1 = 65, an A.
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
    }
    // Zero, surrogates and values beyond Unicode become U+FFFD, so AppendUtf8 is given a valid
    // code point.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    qor::AppendUtf8(utf8, static_cast<char32_t>(code));
  } else if (const char* value = HtmlEntity(name)) {
    utf8 = value;
  } else {
    return std::string_view::npos;
  }
  // A no-break space ends the word like any other blank, so a line may wrap there.
  if (utf8 == " " || utf8 == "\xC2\xA0") {
    Space();
  } else {
    word_ += Clean(f_, utf8);
  }
  return end + 1;
}

}  // namespace

std::vector<Atom> ReadInline(FileImport& f, InlineLinks& links, std::string_view text) {
  return Reader(f, links, text).Run();
}

bool WebAddress(const std::string& url) {
  return url.find("://") != std::string::npos || url.starts_with("mailto:") || url.starts_with("//");
}

std::string ReferenceKey(std::string_view label) {
  std::string out;
  bool blank = false;
  for (char c : label) {
    if (Blank(c) || c == '\n') {
      // A blank is only noted here and written before the next character, so those at the ends
      // vanish: "  Foo  Bar " gives "foo bar".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Fills each line as far as it goes. cells is the width of the open line and has to change
// together with it, which is why end resets both.
std::vector<std::vector<Atom>> WrapAtoms(const std::vector<Atom>& atoms, size_t width) {
  std::vector<std::vector<Atom>> lines;
  std::vector<Atom> line;
  size_t cells = 0;
  auto end = [&] {
    lines.push_back(std::move(line));
    line.clear();
    cells = 0;
  };
  auto put = [&](const Atom& a) {
    // At width 10 with 6 cells used, a word of 4 with its gap needs 11 and starts a new line,
    // where the gap no longer counts.
    const size_t gap = line.empty() || !a.spaceBefore ? 0 : 1;
    if (!line.empty() && cells + gap + a.Cells() > width) end();
    cells += (line.empty() ? 0 : gap) + a.Cells();
    line.push_back(a);
  };
  // A word longer than a line (an address, say): broken where the line is full.
  auto broken = [&](std::string rest, bool space) {
    while (!rest.empty()) {
      const size_t used = line.empty() ? 0 : cells + (space ? 1 : 0);
      if (used + 8 > width) {
        end();
        continue;
      }
      const size_t cut = BytesOfCells(rest, width - used);
      put({rest.substr(0, cut), "", space, false});
      rest = rest.substr(cut);
      space = false;
    }
  };
  for (const Atom& a : atoms) {
    if (a.lineBreak) {
      // On an empty line a break yields an empty line.
      end();
    } else if (a.Cells() <= width) {
      put(a);
    } else if (a.dest.empty()) {
      broken(a.plain, a.spaceBefore);
    } else {
      // A link longer than a line: a link per word, each leading there.
      size_t from = 0;
      bool space = a.spaceBefore;
      while (from < a.plain.size()) {
        size_t blank = a.plain.find(' ', from);
        if (blank == std::string::npos) blank = a.plain.size();
        const Atom word{a.plain.substr(from, blank - from), a.dest, space, false};
        from = blank + 1;
        space = true;
        if (word.plain.empty()) continue;
        if (word.Cells() <= width)
          put(word);
        else
          broken(word.plain, word.spaceBefore);
      }
    }
  }
  // An empty open line is not added, so a break at the end of the text gives no extra line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Escapes, brackets and destinations go into the source but not into the cells, so a table can pad
// its columns by what is seen. The blank before a line's first atom is left out.
std::string LineSource(const std::vector<Atom>& line, size_t* cellsOut) {
  std::string out;
  size_t cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const Atom& a = line[i];
    if (i > 0 && a.spaceBefore) {
      out += ' ';
      ++cells;
    }
    out += a.dest.empty() ? Escaped(a.plain) : "[" + Escaped(a.plain) + "](" + a.dest + ")";
    cells += a.Cells();
  }
  if (cellsOut) *cellsOut = cells;
  return out;
}

}  // namespace qordoc
