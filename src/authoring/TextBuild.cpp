// The text blocks of a build: text lines with their inline links, and the
// directives that shape a text and its index.
#include <algorithm>
#include <cstdio>
#include "authoring/SourceBuilder.h"
#include "base/Cp437.h"

namespace qordoc::building {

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
  AddLink(t, link, t.lastLength, unchecked);
}

// @notext: index groups without text lines from here on.
void Builder::NotextDirective() {
  TextBlock& t = Text();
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
  t.lastLength = 0;
}

void Builder::TextDirective(std::string_view word, std::string_view rest) {
  TextBlock& t = Text();
  std::vector<Argument> args;
  if (!Args(rest, args)) return;
  if (word == "version" || word == "header" || word == "header-raw") {
    HeaderDirective(word, args);
  } else if (word == "noindex") {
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
    if (LineGroup* g = AttachGroup(word)) g->flags |= kHighlighted;
  } else if (word == "section") {
    if (!args.empty()) Error("@section takes nothing");
    if (t.indexEnded || t.groupsOnly || !t.doc.hasIndex) {
      Error("@section needs an index group (not after @endindex, @notext or @noindex)");
      return;
    }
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
    NotextDirective();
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
    std::string m = "unknown directive @" + std::string(word);
    const std::string guess =
        SuggestName({"text",       "hotareas", "picture",   "colourfile", "settingsfile", "version", "header",
                     "header-raw", "noindex",  "highlight", "section",    "flags",        "end",     "anchor",
                     "link",       "rawline",  "noeol",     "notext",     "endindex",     "tail"},
                    std::string(word));
    if (!guess.empty()) m += "; did you mean @" + guess + "?";
    Error(m);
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
  t.lineOrigins.push_back({file_, line_, 1});
  t.linkOrigins.emplace_back();
  t.lastIsGroup = true;
  t.lastLength = text.size();
  for (size_t i = 0; i < links.size(); ++i) {
    if (i < linkColumns_.size()) column_ = linkColumns_[i];
    AddLink(t, std::move(links[i]), text.size(), false);
  }
  column_ = 1;
}

namespace {

// The first unescaped c in src from pos on, or npos.
size_t FindUnescaped(std::string_view src, size_t pos, char c) {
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
  for (size_t at = FindUnescaped(src, pos, ']'); at != std::string_view::npos; at = FindUnescaped(src, at + 1, ']'))
    if (at + 1 < src.size() && src[at + 1] == '(') return at;
  return std::string_view::npos;
}

// The byte offset in a well-formed source line where a cell of its text
// begins: escapes are one cell, a link's brackets and destination none.
size_t OffsetOfCell(std::string_view src, size_t cell) {
  size_t cells = 0, i = 0;
  while (i < src.size()) {
    if (src[i] == '\\' && i + 1 < src.size()) {
      if (cells++ == cell) return i;
      i += src[i + 1] == 'x' && i + 3 < src.size() ? 4 : 2;
      continue;
    }
    if (src[i] == '[') {
      ++i;
      continue;
    }
    if (src[i] == ']' && i + 1 < src.size() && src[i + 1] == '(') {
      const size_t end = FindUnescaped(src, i + 2, ')');
      i = end == std::string_view::npos ? src.size() : end + 1;
      continue;
    }
    if (cells++ == cell) return i;
    qor::DecodeUtf8(src, i);
  }
  return src.size();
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
  std::vector<bool>& escaped = mask ? *mask : own;
  const size_t before = out.size();
  if (!DecodeSourceText(src.substr(from, to - from), out, why, &escaped, &at)) {
    ErrorAt(from + at, why);
    broken = true;
    return false;
  }
  // A glyph typed for a byte that ends the line or the text would put the
  // viewer out of step; only its escape says that the byte is meant.
  size_t offset = from;
  for (size_t k = before; k < out.size(); ++k) {
    const size_t start = offset;
    if (src[offset] == '\\' && escaped[k - before])
      offset += src[offset + 1] == 'x' ? 4 : 2;
    else
      qor::DecodeUtf8(src, offset);
    const auto b = static_cast<uint8_t>(out[k]);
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
    const size_t close = FindUnescaped(src, i + 1, ']');
    const size_t inner = FindUnescaped(src, i + 1, '[');
    if (inner != std::string_view::npos && inner < close) {
      const size_t middle = FindLinkMiddle(src, inner);
      if (middle != std::string_view::npos) {
        ErrorAt(inner, "'[' inside the text of the link that begins at column " + std::to_string(ColumnOf(i)) +
                           "; write \\[ for a bracket");
        broken = true;
        const size_t end = FindUnescaped(src, middle + 2, ')');
        i = plainStart = end == std::string_view::npos ? src.size() : end + 1;
        continue;
      }
    }
    if (close == std::string_view::npos) {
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
      LinkRecord link{d.flags, d.label, d.target, static_cast<uint8_t>(std::min<size_t>(text.size(), 255)),
                      static_cast<uint8_t>(std::min<size_t>(cells.size() - 1, 255))};
      text += cells;
      links.push_back(link);
      linkColumns_.push_back(ColumnOf(i));
    }
    i = plainStart = end + 1;
  }
  DecodeCells(src, plainStart, src.size(), text, nullptr, broken);
  if (!broken && t.doc.hasIndex && !t.indexEnded && text.size() > kLineCells)
    ErrorAt(OffsetOfCell(src, kLineCells), "line is " + std::to_string(text.size()) + " cells long; at most 80 fit");
  AddLine(text, std::move(links), t.highlightBlock ? kHighlighted : 0);
}

}  // namespace qordoc::building
