#include "pictures/Lzw.h"

#include <memory>

namespace qor {

namespace {

// A fault found while reading; the stream is abandoned at once.
struct BitReader {
  InputFile* file = nullptr;
  LzwTables* t = nullptr;
  int count = 0;         // bytes in the current sub-block
  int index = -1;        // current byte in it
  int bitPos = 8;        // bits of the current byte already used
  uint8_t current = 0;   // the current byte, its unused bits at the bottom
  uint8_t lastLength = 0;
  const char* fault = nullptr;

  // Fetches the next sub-block; the two texts name a terminator met before
  // the end code and a sub-block cut short by the end of the file.
  bool Fetch(const char* terminator, const char* shortBlock) {
    uint8_t n = 0;
    // Past the end of the file the previous length is reused, so that the
    // short read below reports it.
    if (!file->ReadByte(n)) n = lastLength;
    lastLength = n;
    if (n == 0) { fault = terminator; return false; }
    const size_t got = file->ReadBlock(t->block, n);
    if (got < n) { fault = shortBlock; return false; }
    count = n;
    index = 0;
    return true;
  }

  bool Advance(const char* terminator, const char* shortBlock) {
    ++index;
    if (index >= count && !Fetch(terminator, shortBlock)) return false;
    current = t->block[index];
    return true;
  }

  bool ReadCode(int codeSize, unsigned& code) {
    if (bitPos == 8) {
      if (!Advance("Unexpected end of file 1", "Unexpected end of file 2")) return false;
      bitPos = 0;
    }
    code = current;
    const int total = bitPos + codeSize;
    if (total <= 8) {
      current = static_cast<uint8_t>(current >> codeSize);
      bitPos = total;
      return true;
    }
    if (!Advance("Unexpected end of file 3", "Unexpected end of file 4")) return false;
    code |= static_cast<unsigned>(current) << (8 - bitPos);
    if (total <= 16) {
      bitPos = total - 8;
      current = static_cast<uint8_t>(current >> bitPos);
      return true;
    }
    if (!Advance("Unexpected end of file 5", "Unexpected end of file 6")) return false;
    code |= static_cast<unsigned>(current) << (16 - bitPos);
    bitPos = total - 16;
    current = static_cast<uint8_t>(current >> bitPos);
    return true;
  }
};

constexpr int kNone = -1;

}  // namespace

const char* DecodeLzwStream(InputFile& file, uint16_t width, LzwTables& t, RowSink sink, void* context) {
  uint8_t s = 0;
  if (!file.ReadByte(s)) return "Bad initial code";
  if (s < 2 || s > 8) return "Bad symbol size";
  for (int n = 0; n < 16; ++n) t.mask[n] = static_cast<uint16_t>((1u << n) - 1);

  const int clear = 1 << s;
  const int end = clear + 1;
  int next = clear + 2;
  int codeSize = s + 1;
  int limit = 1 << codeSize;
  int old = kNone;
  int first = kNone;

  std::unique_ptr<uint8_t[]> rowSink(new uint8_t[width ? width : 1]());
  uint32_t row = 0;  // counts on past any height: surplus rows are the sink's to drop
  uint16_t column = 0;

  BitReader reader;
  reader.file = &file;
  reader.t = &t;
  for (;;) {
    unsigned raw = 0;
    if (!reader.ReadCode(codeSize, raw)) return reader.fault;
    const int code = static_cast<int>(raw & t.mask[codeSize]);
    if (code == end) break;
    if (code > next) return "Bad code (ici)";
    if (code == clear) {
      next = clear + 2;
      codeSize = s + 1;
      limit = 1 << codeSize;
      old = kNone;
      first = kNone;
      continue;
    }
    // The string of the code, last character first, on the stack.
    int sp = 0;
    int c;
    if (code == next) {
      if (old == kNone) return "Bad first code (here)";
      t.stack[sp++] = static_cast<uint8_t>(first);
      c = old;
    } else {
      c = code;
    }
    // Every table entry's prefix is a smaller code, so this ends within 4,096 steps.
    while (c >= clear) {
      t.stack[sp++] = t.suffix[c];
      c = t.prefix[c];
    }
    first = c;
    // Fast path: the character goes straight into the row.
    uint8_t out = static_cast<uint8_t>(first);
    for (;;) {
      if (width) {
        rowSink[column] = out;
        if (++column == width) {
          sink(context, row, rowSink.get());
          column = 0;
          ++row;
        }
      }
      if (sp == 0) break;
      out = t.stack[--sp];
    }
    if (next < 4096 && old != kNone) {
      t.prefix[next] = static_cast<uint16_t>(old);
      t.suffix[next] = static_cast<uint8_t>(first);
      ++next;
      if (next >= limit && codeSize < 12) {
        ++codeSize;
        limit = 1 << codeSize;
      }
    }
    old = code;
  }
  return nullptr;
}

}  // namespace qor
