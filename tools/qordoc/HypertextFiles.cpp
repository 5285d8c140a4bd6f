/*
 * Turns the raw bytes of the text and index files into the fields of a Hypertext and back, and
 * also splits a text into the lines an indexed document has. Each parser clears and fills only its
 * own fields, so the two can run in either order on the same model. Bytes that fit no complete
 * group go into the tail, which lets the writers join the fields again without loss.
 */
#include "HypertextFiles.h"

namespace qordoc {

void ParseTextFile(const Bytes& zxt, Hypertext& doc) {
  doc.lines.clear();
  size_t pos = 0;
  while (pos < zxt.size()) {
    const size_t crlf = zxt.find("\r\n", pos);
    // A text that ends in CR LF gives no empty last piece: "A\r\n" is one piece with lineEnd set,
    // "A\r\nB" is two, the second without it.
    if (crlf == Bytes::npos) {
      doc.lines.push_back({zxt.substr(pos), false});
      break;
    }
    doc.lines.push_back({zxt.substr(pos, crlf - pos), true});
    pos = crlf + 2;
  }
}

Bytes WriteTextFile(const Hypertext& doc) {
  Bytes out;
  for (const TextLine& line : doc.lines) {
    out += line.bytes;
    if (line.lineEnd) out += "\r\n";
  }
  return out;
}

namespace {

// Reads one link record at pos; false when the file ends inside it.
bool ReadLinkRecord(const Bytes& qda, size_t& pos, LinkRecord& link) {
  // Works on a copy of pos, which moves only when the whole record was read.
  size_t p = pos + 1;  // past the 'H'
  if (p + 3 > qda.size()) return false;
  link.flags = static_cast<uint16_t>(static_cast<uint8_t>(qda[p]) | (static_cast<uint8_t>(qda[p + 1]) << 8));
  p += 2;
  const size_t n = static_cast<uint8_t>(qda[p++]);
  // Each size check also covers the fixed bytes after the string: here the target's length,
  // further down column and extent. A label of 2 and a target of 5 bytes make a record of 14
  // bytes, marker included.
  if (p + n + 1 > qda.size()) return false;
  link.label = qda.substr(p, n);
  p += n;
  const size_t m = static_cast<uint8_t>(qda[p++]);
  if (p + m + 2 > qda.size()) return false;
  link.target = qda.substr(p, m);
  p += m;
  link.column = static_cast<uint8_t>(qda[p++]);
  link.extent = static_cast<uint8_t>(qda[p++]);
  pos = p;
  return true;
}

}  // namespace

void ParseIndexFile(const Bytes& qda, Hypertext& doc) {
  doc.hasIndex = true;
  doc.header.clear();
  doc.groups.clear();
  doc.tail.clear();
  // The header: CR skipped, LF ends it, at most 80 other characters.
  size_t pos = 0;
  int taken = 0;
  // The loop stops right after the 80th counted character, so a CR LF behind a full header is not
  // consumed and becomes the flags of the first group.
  while (pos < qda.size() && taken < static_cast<int>(qor::kHeaderLimit)) {
    const char c = qda[pos++];
    if (c == '\n') break;
    if (c != '\r') ++taken;
  }
  doc.header = qda.substr(0, pos);
  while (pos < qda.size()) {
    // Kept so that a group cut off by the end of the file goes into the tail whole, flags and
    // finished links included.
    const size_t start = pos;
    LineGroup group;
    bool complete = false;
    if (pos + 2 <= qda.size()) {
      group.flags = static_cast<uint16_t>(static_cast<uint8_t>(qda[pos]) | (static_cast<uint8_t>(qda[pos + 1]) << 8));
      pos += 2;
      while (pos < qda.size()) {
        if (static_cast<uint8_t>(qda[pos]) != qor::kLinkMarker) {
          group.end = static_cast<uint8_t>(qda[pos++]);
          complete = true;
          break;
        }
        LinkRecord link;
        if (!ReadLinkRecord(qda, pos, link)) break;
        group.links.push_back(std::move(link));
      }
    }
    if (!complete) {
      doc.tail = qda.substr(start);
      return;
    }
    doc.groups.push_back(std::move(group));
    if (doc.groups.back().end == qor::kEndOfText) {
      doc.tail = qda.substr(pos);
      return;
    }
  }
}

Bytes WriteIndexFile(const Hypertext& doc) {
  Bytes out = doc.header;
  for (const LineGroup& group : doc.groups) {
    out += static_cast<char>(group.flags & 0xFF);
    out += static_cast<char>(group.flags >> 8);
    for (const LinkRecord& link : group.links) {
      out += static_cast<char>(qor::kLinkMarker);
      out += static_cast<char>(link.flags & 0xFF);
      out += static_cast<char>(link.flags >> 8);
      // Lengths take one byte each, so label and target must not exceed 255 bytes or the reader
      // would lose its place in the file.
      out += static_cast<char>(link.label.size());
      out += link.label;
      out += static_cast<char>(link.target.size());
      out += link.target;
      out += static_cast<char>(link.column);
      out += static_cast<char>(link.extent);
    }
    out += static_cast<char>(group.end);
  }
  out += doc.tail;
  return out;
}

std::string LinkFault(const LinkRecord& link, size_t lineLength) {
  // The last cell covered, so the extent counts the cells after the first: column 70 with extent 9
  // ends in cell 79 and fits, extent 10 does not.
  const size_t last = static_cast<size_t>(link.column) + link.extent;
  if (link.label.size() > kLabelLimit)
    return "label '" + link.label + "' is " + std::to_string(link.label.size()) + " characters long; at most 21 fit";
  if (link.target.size() > kTargetLimit)
    return "target is " + std::to_string(link.target.size()) + " characters long; at most 51 fit";
  if (last >= kLineCells) return "link reaches beyond the 80 cells of its line";
  if ((link.flags & kReference) && last >= lineLength) return "link lies outside the text of its line";
  return "";
}

Bytes DefaultHeader(const Bytes& version) { return "QORDOC Hypertext   " + version; }

bool HeaderVersionAccepted(const Bytes& header) {
  // The version as the viewer sees it: CR dropped, up to LF, at most 80 characters.
  Bytes line;
  for (char c : header) {
    if (c == '\n' || line.size() == qor::kHeaderLimit) break;
    if (c != '\r') line += c;
  }
  return qor::IndexVersionAccepted(line);
}

std::vector<Bytes> IndexedLines(const Bytes& zxt) {
  // 0x1A or the physical end ends the text for good, also when it is one of
  // the bytes skipped after a CR or after a full line.
  size_t pos = 0;
  bool ended = false;
  auto read = [&](char& c) {
    if (ended || pos >= zxt.size() || static_cast<uint8_t>(zxt[pos]) == qor::kEndOfText) {
      ended = true;
      return false;
    }
    c = zxt[pos++];
    return true;
  };
  std::vector<Bytes> lines;
  while (!ended && pos < zxt.size() && static_cast<uint8_t>(zxt[pos]) != qor::kEndOfText) {
    Bytes line;
    char c = 0;
    while (read(c)) {
      // Only a CR ends a line early, and the byte after it is dropped whatever it is; a lone LF
      // stays in the line.
      if (c == '\r') {
        read(c);
        break;
      }
      line += c;
      if (c == '\0') break;
      // A full line drops the next two bytes unseen, normally its CR LF. A run of 85 characters
      // thus gives lines of 80 and 3.
      if (line.size() == kLineCells) {
        read(c);
        read(c);
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace qordoc
