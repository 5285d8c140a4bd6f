// Writes source for existing files. Whatever the readable form cannot say
// exactly falls back to the explicit directives, so that building the dump
// gives the same bytes again.
#include <algorithm>
#include <cstdio>

#include "SourceDump.h"
#include "authoring/HotAreaFiles.h"
#include "authoring/SourceBuild.h"
#include "authoring/SourceSyntax.h"

namespace qordoc {

namespace {

// Turns parsed built files back into source text that a build can read. DumpHypertext walks text
// lines and index groups side by side, and DumpHotAreas walks the records of a hot-area file. Both
// try the short readable form first and fall back to explicit directives when a value does not fit
// it. The helpers above them return or append pieces of source, and the order of the pieces
// matters, since directives about a line follow that line.
std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// A piece the viewer reads as exactly one line with the same cells.
bool CleanLine(const TextLine& line) {
  // A longer piece cannot be one line in the viewer, so it ends the one-to-one match that the
  // caller tracks.
  if (line.bytes.size() > kLineCells) return false;
  for (char c : line.bytes)
    if (c == '\0' || c == '\r' || c == '\n' || c == 0x1A) return false;
  return true;
}

// Plain text cells; a final blank is escaped so that editors that trim
// lines cannot change the file.
void AppendPlain(std::string& out, const Bytes& bytes, size_t from, size_t to) {
  // The tests use positions in the whole line, not in the range, so a blank just before a link
  // stays a blank and only the line's last cell is escaped. An '@' needs its escape only in column
  // 0, where it would start a directive.
  for (size_t i = from; i < to; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (i == 0 && b == '@')
      out += "\\@";
    else if (i + 1 == bytes.size() && b == ' ')
      out += "\\x20";
    else
      AppendSourceByte(out, b, "\\[]");
  }
}

// A plain name as a word, unless the argument syntax would read it
// otherwise (a '=' splits a word into key and value, a leading '"' quotes).
std::string NameForm(const std::string& name) {
  // PlainFileName comes first, so a name it refuses is quoted without looking further.
  const bool word = PlainFileName(name) && name.find('=') == std::string::npos && name[0] != '"';
  return word ? name : QuoteBytes(name);
}

// The line with its links written inline, or false when they cannot be.
bool InlineLine(const Bytes& text, const std::vector<LinkRecord>& links, std::string& out) {
  // Links must come in ascending, non-overlapping order. On failure out may hold a half-written
  // line, which the caller has to discard.
  out.clear();
  size_t at = 0;
  std::string dest;
  for (const LinkRecord& link : links) {
    // The extent counts the cells after the first: column 4 with extent 2 covers cells 4 to 6, and
    // the next link may start at 7 at the earliest.
    const size_t last = static_cast<size_t>(link.column) + link.extent;
    if (link.column < at || last >= text.size()) return false;
    if (!FormatDestination(link.flags, link.label, link.target, dest)) return false;
    AppendPlain(out, text, at, link.column);
    out += '[';
    for (size_t i = link.column; i <= last; ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      // Inside the brackets an underscore is written as a blank, so a real blank must be written
      // as \x20 to keep the two apart.
      if (b == '_')
        out += ' ';
      else if (b == ' ')
        out += "\\x20";
      else
        AppendSourceByte(out, b, "\\[]");
    }
    out += "](" + dest + ")";
    at = last + 1;
  }
  AppendPlain(out, text, at, text.size());
  return true;
}

std::string LinkDirective(const LinkRecord& link, size_t lineLength) {
  std::string dest;
  // Only a link with every other field zero or empty fits the short form, because @anchor carries
  // nothing but the label.
  if (link.flags == 0 && link.target.empty() && link.column == 0 && link.extent == 0 &&
      link.label.size() <= kLabelLimit)
    return "@anchor " + QuoteBytes(link.label) + "\n";
  std::string out = "@link ";
  if (FormatDestination(link.flags, link.label, link.target, dest))
    out += "to=\"" + dest + "\"";
  else
    out += "flags=" + Hex(link.flags, 4) + " label=" + QuoteBytes(link.label) + " target=" + QuoteBytes(link.target);
  out += " column=" + std::to_string(link.column) + " extent=" + std::to_string(link.extent);
  // The marker goes only on links that LinkFault objects to; the values themselves are still
  // written unchanged.
  if (!LinkFault(link, lineLength).empty()) out += " unchecked";
  return out + "\n";
}

std::string FlagDirectives(uint16_t flags) {
  if (flags == 0) return "";
  if (flags == kHighlighted) return "@highlight\n";
  return "@flags " + Hex(flags, 4) + "\n";
}

std::string HeaderDirective(const Bytes& header) {
  // Tries the forms from shortest to most literal: nothing for the default 1.20 header, then
  // @version, then @header for a single line, then every byte quoted.
  if (header == DefaultHeader("1.20") + "\r\n") return "";
  for (const char* v : {"1.10", "1.1"})
    if (header == DefaultHeader(v) + "\r\n") return "@version " + std::string(v) + "\n";
  if (header.size() >= 2 && header.compare(header.size() - 2, 2, "\r\n") == 0) {
    const Bytes body = header.substr(0, header.size() - 2);
    // The CR LF is already cut off here. A body of 79 bytes still fits @header; one of 80, or one
    // with another CR or LF inside, goes to @header-raw.
    if (body.size() <= 79 && body.find_first_of("\r\n") == Bytes::npos) return "@header " + QuoteBytes(body) + "\n";
  }
  return "@header-raw " + QuoteBytes(header) + "\n";
}

}  // namespace

std::string DumpHypertext(const std::string& textName, const Bytes& zxt, const Bytes* qda) {
  Hypertext doc;
  ParseTextFile(zxt, doc);
  std::string out = "@text " + NameForm(textName) + "\n";
  if (qda) {
    ParseIndexFile(*qda, doc);
    out += HeaderDirective(doc.header);
  } else {
    // With the flag cleared, the empty group list does not trigger @endindex at the first line.
    doc.hasIndex = false;
    doc.groups.clear();
    out += "@noindex\n";
  }
  bool clean = true;  // the viewer's lines still match the pieces between CR LF
  // Either side may be longer. Three lines with five groups give two @notext entries; five lines
  // with three groups give @endindex before the fourth line.
  const size_t count = std::max(doc.lines.size(), doc.groups.size());
  static const std::vector<LinkRecord> kNone;
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    const bool hasGroup = i < doc.groups.size();
    const LineGroup* group = hasGroup ? &doc.groups[i] : nullptr;
    if (doc.hasIndex && i == doc.groups.size()) out += "@endindex\n";
    // Past the last line a group must exist, since i is below the larger of the two counts, so the
    // pointer is not null here.
    if (i >= doc.lines.size()) {
      out += "@notext\n" + FlagDirectives(group->flags);
      if (group->end != kGroupEnd) out += "@end " + Hex(group->end, 2) + "\n";
      for (const LinkRecord& link : group->links) out += LinkDirective(link, 0);
      continue;
    }
    const TextLine& text = doc.lines[i];
    // Once false this stays false: after one unclean piece, all later lines have their links
    // written as directives and get no @section.
    clean = clean && CleanLine(text);
    // The lineEnd test matters because this branch skips the @noeol step below.
    if (hasGroup && clean && text.lineEnd && text.bytes.empty() && group->links.empty() &&
        (group->flags & kSectionBreak)) {
      out += "@section\n";
      // @highlight serves when highlighting is the only other flag. For any other remainder,
      // @flags gives the full value, section bit included.
      const uint16_t rest = group->flags & ~kSectionBreak;
      if (rest == kHighlighted)
        out += "@highlight\n";
      else if (rest != 0)
        out += "@flags " + Hex(group->flags, 4) + "\n";
      if (group->end != kGroupEnd) out += "@end " + Hex(group->end, 2) + "\n";
      continue;
    }
    bool linksInline = false;
    if (hasGroup && text.bytes.size() > kLineCells) {
      out += "@rawline " + QuoteBytes(text.bytes) + "\n";
    } else {
      linksInline = clean && InlineLine(text.bytes, hasGroup ? group->links : kNone, line);
      // Rewrites the line from scratch as plain text, dropping whatever InlineLine left; its links
      // then follow as @link or @anchor directives.
      if (!linksInline) {
        line.clear();
        AppendPlain(line, text.bytes, 0, text.bytes.size());
      }
      out += line + "\n";
    }
    if (!text.lineEnd) out += "@noeol\n";
    if (!hasGroup) continue;
    out += FlagDirectives(group->flags);
    if (group->end != kGroupEnd) out += "@end " + Hex(group->end, 2) + "\n";
    if (!linksInline)
      for (const LinkRecord& link : group->links) out += LinkDirective(link, text.bytes.size());
  }
  if (!doc.tail.empty()) out += "@tail " + QuoteBytes(doc.tail) + "\n";
  return out;
}

std::string DumpHotAreas(const std::string& pictureName, const Bytes& file) {
  HotAreaFile areas;
  ParseHotAreaFile(file, areas);
  std::string out = "@hotareas " + NameForm(pictureName) + "\n";
  // The length 2 is given explicitly, and any other magic is listed byte by byte in hex.
  if (areas.magic != Bytes("M\x01", 2)) {
    out += "@magic";
    for (char c : areas.magic) out += " " + Hex(static_cast<uint8_t>(c), 2);
    out += "\n";
  }
  std::string dest;
  for (size_t i = 0; i < areas.records.size(); ++i) {
    const HotAreaRecord& r = areas.records[i];
    out += "@area ";
    if (FormatDestination(r.flags, r.label, r.target, dest))
      out += "to=\"" + dest + "\"";
    else
      out += "flags=" + Hex(r.flags, 4) + " label=" + QuoteBytes(r.label) + " target=" + QuoteBytes(r.target);
    if (!r.caption.empty()) out += " caption=" + QuoteBytes(r.caption);
    const std::string rect = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                             "," + std::to_string(r.bottom);
    // For placement 1 the cell replaces the placement number, and the rectangle appears only if
    // one of its sides is nonzero. Other placements always show the rectangle, and column and row
    // only when one is nonzero.
    if (r.placement == 1) {
      out += " cell=" + std::to_string(r.column) + "," + std::to_string(r.row);
      if (r.left || r.top || r.right || r.bottom) out += " rect=" + rect;
    } else {
      if (r.placement != 0) out += " placement=" + std::to_string(r.placement);
      if (r.column || r.row) out += " column=" + std::to_string(r.column) + " row=" + std::to_string(r.row);
      out += " rect=" + rect;
    }
    const bool last = i + 1 == areas.records.size();
    // The expected marks are '+' on each record but the last and '#' on the last, so three records
    // run +, +, #. Only a deviation is written out.
    if (r.continuation != static_cast<uint8_t>(last ? '#' : '+')) out += " next=" + Hex(r.continuation, 2);
    if (!HotAreaFault(r).empty()) out += " unchecked";
    out += "\n";
  }
  if (!areas.hasColours)
    out += "@nocolours\n";
  else
    out += "@colours " + std::to_string(areas.colours[0]) + " " + std::to_string(areas.colours[1]) + " " +
           std::to_string(areas.colours[2]) + " " + std::to_string(areas.colours[3]) + "\n";
  if (!areas.tail.empty()) out += "@tail " + QuoteBytes(areas.tail) + "\n";
  return out;
}

}  // namespace qordoc
