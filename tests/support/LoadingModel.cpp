/*
 * Works out from raw bytes the lines a load should give, and turns the document in memory into the
 * same form so that the two can be compared. ModelLoad splits the text by itself when there is no
 * index; with one, it pairs one line of text with one index group until the index or the heap runs
 * out. The readers keep their positions across the helper calls, so the order of reads decides
 * what each helper sees.
 */
#include "support/LoadingModel.h"

#include <cstring>

#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/LineStore.h"

namespace qor::test {

namespace {

// A file read byte by byte: a read past the end fails.
struct Bytes {
  const std::string& data;
  size_t at = 0;
  bool Read(uint8_t& b) {
    if (at >= data.size()) return false;
    b = static_cast<uint8_t>(data[at++]);
    return true;
  }
  bool Peek(uint8_t& b) const {
    if (at >= data.size()) return false;
    b = static_cast<uint8_t>(data[at]);
    return true;
  }
  // Low byte first: 04 00 gives 4. A single leftover byte is used up, so the next Read fails too,
  // and value keeps what it had.
  bool Word(uint16_t& value) {
    if (data.size() - at < 2) {
      at = data.size();
      return false;
    }
    value = static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8);
    at += 2;
    return true;
  }
};

// The text file: 0x1A or the end ends it for good.
struct Text {
  Bytes file;
  bool ended = false;
  bool Read(uint8_t& b) {
    if (ended) return false;
    if (!file.Read(b) || b == 0x1A) {
      ended = true;
      return false;
    }
    return true;
  }
  bool Peek(uint8_t& b) {
    if (ended) return false;
    return file.Peek(b) && b != 0x1A;
  }
};

// A CR takes the byte after it along unchecked, a zero is stored and ends the line at once, and
// the 80th cell skips two bytes as the line end.
void IndexedLine(Text& text, ModelLine& line) {
  int cells = 0;
  for (;;) {
    uint8_t b = 0;
    if (!text.Read(b)) return;
    if (b == 0x0D) {
      text.Read(b);
      return;
    }
    line.cells[cells++] = static_cast<char>(b);
    if (b == 0) return;
    if (cells == 80) {
      text.Read(b);
      text.Read(b);
      return;
    }
  }
}

void PlainLine(Text& text, ModelLine& line) {
  int cells = 0;
  for (;;) {
    uint8_t b = 0;
    if (!text.Peek(b)) {
      text.ended = true;
      return;
    }
    if (b == 0x0D) {
      text.Read(b);
      if (text.Peek(b) && b == 0x0A) text.Read(b);
      return;
    }
    text.Read(b);
    line.cells[cells++] = static_cast<char>(b);
    // A full line still takes a CR that follows directly: 80 characters and CR LF are one line,
    // not a line and a blank one. Without that CR, the 81st character starts the next line.
    if (cells == 80 && (!text.Peek(b) || b != 0x0D)) return;
  }
}

void Field(Bytes& index, std::string& field) {
  uint8_t length = 0;
  if (!index.Read(length)) return;
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = 0;
    if (!index.Read(b)) return;
    // Bytes past the field are read but dropped, which keeps the index in step: of a label of 25,
    // 21 are kept.
    if (i < field.size()) field[i] = static_cast<char>(b);
  }
}

// The insertion rule of InsertLinkByColumn.
void Insert(std::vector<ModelLink>& chain, const ModelLink& link) {
  if (chain.empty() || chain[0].column > link.column) {
    chain.insert(chain.begin(), link);
    return;
  }
  // Goes behind links of the same column: 10 added to 5, 10, 20 lands third.
  size_t at = 0;
  while (at + 1 < chain.size() && link.column >= chain[at + 1].column) ++at;
  chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(at + 1), link);
}

struct Heap {
  long long left;
  bool ok = true;
  void Take(size_t bytes) {
    left -= static_cast<long long>(bytes);
    // The record that crosses the limit is charged all the same: with 13400 left, taking 100
    // leaves 13300 and clears ok.
    ok = left >= 13312;
  }
};

bool Accepted(const std::string& header) {
  if (header.size() >= 23 && (header.compare(19, 4, "1.10") == 0 || header.compare(19, 4, "1.20") == 0)) return true;
  return header.size() == 22 && header.compare(19, 3, "1.1") == 0;
}

}  // namespace

std::vector<ModelLine> ModelLoad(const std::string& textBytes, const std::string* indexBytes, size_t left) {
  Text text{Bytes{textBytes}};
  Heap heap{static_cast<long long>(left)};
  heap.ok = heap.left >= 13312;
  std::vector<ModelLine> lines(1);
  if (!indexBytes) {
    for (;;) {
      PlainLine(text, lines.back());
      if (text.ended || !heap.ok) break;
      lines.emplace_back();
      heap.Take(kLineRecordBytes);
    }
    // A text ending in CR LF leaves an empty last line that is not in the file: "a" CR LF gives
    // one line.
    if (lines.size() > 1 && lines.back().cells[0] == 0) lines.pop_back();
    return lines;
  }
  Bytes index{*indexBytes};
  std::string header;
  while (header.size() < 80) {
    uint8_t b = 0;
    if (!index.Read(b) || b == 0x0A) break;
    if (b != 0x0D) header += static_cast<char>(b);
  }
  if (!Accepted(header)) return {ModelLine{}};
  for (;;) {
    ModelLine& line = lines.back();
    IndexedLine(text, line);
    uint16_t flags = 0;
    if (index.Word(flags)) {
      line.sectionBreak = flags & 0x0002;
      line.highlighted = flags & 0x0004;
    }
    uint8_t b = 0;
    bool more = index.Read(b);
    while (more && b == 'H') {
      if (heap.ok) {
        heap.Take(kLinkRecordBytes);
        ModelLink link;
        index.Word(link.flags);
        Field(index, link.labelName);
        Field(index, link.target);
        for (char& c : link.target) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
        uint8_t v = 0;
        if (index.Read(v)) link.column = v;
        v = 0;
        if (index.Read(v)) link.extent = v;
        Insert(line.links, link);
        // extent is the distance from the first cell to the last, and the sum wraps at 256: column
        // 6 with extent 7 covers cells 6 to 13, column 70 with extent 200 gives 14 and covers
        // none.
        const int last = static_cast<uint8_t>(link.column + link.extent);
        for (int c = link.column; c <= last && c < 80; ++c)
          if (line.cells[c] == '_') line.cells[c] = ' ';
      }
      more = index.Read(b);
    }
    if (!more || b == 0x1A || !heap.ok) break;
    lines.emplace_back();
    heap.Take(kLineRecordBytes);
  }
  // The last line is the one opened after the final complete group, so it goes: two groups ended
  // by CR open a third line.
  if (lines.size() > 1) lines.pop_back();
  return lines;
}

std::vector<ModelLine> LoadedLines() {
  std::vector<ModelLine> lines;
  for (Line* l = TheDocument().firstLine; l; l = l->next) {
    ModelLine line;
    CopyCells(*l, line.cells.data());
    line.sectionBreak = l->sectionBreak;
    line.highlighted = l->highlighted;
    for (const Link* k = l->links; k; k = k->next) {
      ModelLink link;
      link.flags = k->flags;
      // Copied at full size, so bytes behind a terminating zero are compared too.
      link.labelName.assign(k->labelName, kLabelSize);
      link.target.assign(k->target, kTargetSize);
      link.column = k->column;
      link.extent = k->extent;
      line.links.push_back(link);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Describe(const ModelLine& line) {
  std::string s = "\"";
  for (char c : line.cells) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      s += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      s += hex;
    }
  }
  s += "\"";
  if (line.sectionBreak) s += " section";
  if (line.highlighted) s += " highlighted";
  for (const ModelLink& l : line.links) s += " [" + std::to_string(l.column) + "+" + std::to_string(l.extent) + "]";
  return s;
}

}  // namespace qor::test
