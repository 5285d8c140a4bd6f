#include "pictures/Lzw.h"

#include <cstring>
#include <memory>

namespace qor {

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The fault texts by the byte of the code that could not be had: the one it
// starts in, its second or its third. A terminator met before the end code,
// or a sub-block cut short by the end of the file.
constexpr const char* kTerminator[3] = {"Unexpected end of file 1", "Unexpected end of file 3",
                                        "Unexpected end of file 5"};
constexpr const char* kShortBlock[3] = {"Unexpected end of file 2", "Unexpected end of file 4",
                                        "Unexpected end of file 6"};

// Where the reader stands in the sub-block buffer: `bytes` bytes in it, the
// next code starting at bit `bit`.
struct ReaderPosition {
  size_t bytes = 0;
  size_t bit = 0;
  uint8_t lastLength = 0;  // the length byte read last
};

// Fetches sub-blocks until `size` bits from the position are there: one at a
// time, only when a code needs a byte of it. Keeps the bytes the code has
// begun in at the front of the buffer.
[[gnu::noinline]] const char* Refill(InputFile& file, uint8_t* block, ReaderPosition& at, int size) {
  while (at.bit + static_cast<size_t>(size) > at.bytes * 8) {
    const size_t from = at.bit >> 3;
    std::memmove(block, block + from, at.bytes - from);
    at.bytes -= from;
    at.bit -= from * 8;
    // Now at most two bytes are left, and the first missing byte is the
    // code's first, second or third.
    uint8_t n = 0;
    // Past the end of the file the previous length is used again, so that
    // the short read below reports it.
    if (!file.ReadByte(n)) n = at.lastLength;
    at.lastLength = n;
    if (n == 0) return kTerminator[at.bytes];
    if (file.ReadBlock(block + at.bytes, n) < n) return kShortBlock[at.bytes];
    at.bytes += n;
  }
  return nullptr;
}

// Writes the string of a code (of `length` bytes) at out, from its end: the
// last 1..8 bytes, then 8 bytes per prefix. Up to 7 bytes after the string
// are overwritten. Returns the string's first byte.
inline uint8_t WriteString(const LzwTables& t, unsigned code, unsigned length, uint8_t* out) {
  unsigned at = (length - 1u) & ~7u;
  uint64_t chunk = t.tail[code];
  Store64(out + at, chunk);
  if (at) {
    unsigned c = t.prefix[code];
    do {
      at -= 8;
      chunk = t.tail[c];
      Store64(out + at, chunk);
      c = t.prefix[c];
    } while (at);
  }
  return static_cast<uint8_t>(chunk);
}

// The entry `n` = the string of `old` and one more byte. The bytes of a tail
// beyond its string are kept 0, so the byte is put in with an OR.
// Without branches: which case applies depends on the data.
inline void AddEntry(LzwTables& t, unsigned n, unsigned old, uint8_t byte) {
  const unsigned length = t.length[old];
  const unsigned used = length & 7;
  // A full tail starts a new one, with the old entry as its prefix.
  const uint64_t keep = used ? ~uint64_t{0} : 0;
  t.tail[n] = (t.tail[old] & keep) | static_cast<uint64_t>(byte) << (8 * used);
  t.prefix[n] = static_cast<uint16_t>(used ? t.prefix[old] : old);
  t.length[n] = static_cast<uint16_t>(length + 1);
}

constexpr unsigned kLongestString = 4096;

// The codes after the minimum-code-size byte s; one copy per s, so that the
// code values that mean something are constants.
template <unsigned s>
const char* DecodeCodes(InputFile& file, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink, void* context) {
  constexpr unsigned clear = 1u << s;
  constexpr unsigned end = clear + 1;
  for (unsigned c = 0; c < clear; ++c) {
    t.tail[c] = c;
    t.prefix[c] = 0;
    t.length[c] = 1;
  }
  unsigned next = clear + 2;
  unsigned codeSize = s + 1u;
  unsigned mask = (1u << codeSize) - 1;
  unsigned old = 0;
  uint8_t first = 0;

  uint8_t* const block = t.block;
  ReaderPosition position;  // bytes and bit are kept below while decoding
  size_t bit = 0, bits = 0;  // the next code's first bit; the bits in the buffer
  const char* fault = nullptr;

  // Strings are written into a window that holds the row being made and the
  // longest string after it; finished rows are handed out from there, and
  // the unfinished one moves back to the start when the window runs out.
  const size_t capacity = (width > 4096 ? 4u * width : 16384u) + kLongestString + 8;
  std::unique_ptr<uint8_t[]> window(width > 0 && rows > 0 ? new uint8_t[capacity] : nullptr);
  uint8_t* const out = window.get();
  uint8_t* at = out;                 // where the next string goes
  uint8_t* rowStart = out;           // the row being made
  uint8_t* rowEnd = out + width;
  uint32_t row = 0;

// The next code into `code`, or the fault out of the function.
#define QOR_LZW_READ_CODE(code)                                                         \
  if (bit + codeSize > bits) {                                                          \
    position.bytes = bits / 8;                                                          \
    position.bit = bit;                                                                 \
    fault = Refill(file, block, position, static_cast<int>(codeSize));                 \
    if (fault) return fault;                                                            \
    bit = position.bit;                                                                 \
    bits = position.bytes * 8;                                                          \
  }                                                                                     \
  const unsigned code = static_cast<unsigned>(Load64(block + (bit >> 3)) >> (bit & 7)) & mask; \
  bit += codeSize

  if (!out) goto followCodes;

afterClear:
  // After a clear code (and at the start) there is no previous code: the
  // table is not extended, and the next free entry is no string yet.
  for (;;) {
    QOR_LZW_READ_CODE(code);
    if (code == end) return nullptr;
    if (code > next) return "Bad code (ici)";
    if (code == clear) continue;
    if (code == next) return "Bad first code (here)";
    // Any other code below next is a single byte.
    *at++ = static_cast<uint8_t>(code);
    first = static_cast<uint8_t>(code);
    old = code;
    break;
  }
  for (;;) {
    if (at >= rowEnd) {
      do {
        sink(context, row, rowStart);
        rowStart += width;
        if (++row == rows) goto followCodes;
      } while (at >= rowStart + width);
      if (static_cast<size_t>(rowStart + width - out) + kLongestString + 8 > capacity) {
        const size_t begun = static_cast<size_t>(at - rowStart);
        std::memmove(out, rowStart, begun);
        at = out + begun;
        rowStart = out;
      }
      rowEnd = rowStart + width;
    }
    QOR_LZW_READ_CODE(code);
    // Single bytes and table entries alike; the rest is rare.
    if (code - clear < 2 || code >= next) [[unlikely]] {
      if (code == end) return nullptr;
      if (code > next) return "Bad code (ici)";
      if (code == clear) {
        next = clear + 2;
        codeSize = s + 1u;
        mask = (1u << codeSize) - 1;
        goto afterClear;
      }
      // Not in the table yet: the previous string and its own first byte.
      const unsigned length = t.length[old];
      WriteString(t, old, length, at);
      at += length;
      *at++ = first;
    } else {
      const unsigned length = t.length[code];
      first = WriteString(t, code, length, at);
      at += length;
    }
    if (next < 4096) {
      AddEntry(t, next, old, first);
      ++next;
      if (next > mask && next < 4096) {
        ++codeSize;
        mask = mask * 2 + 1;
      }
    }
    old = code;
  }

followCodes:
  // No more rows: the codes are only followed for their faults, which need
  // nothing but the table's size and whether there is a previous code.
  {
    bool haveOld = out != nullptr;  // rows end only after a code
    for (;;) {
      QOR_LZW_READ_CODE(code);
      if (code >= clear) {
        if (code == end) return nullptr;
        if (code > next) return "Bad code (ici)";
        if (code == clear) {
          next = clear + 2;
          codeSize = s + 1u;
          mask = (1u << codeSize) - 1;
          haveOld = false;
          continue;
        }
        if (code == next && !haveOld) return "Bad first code (here)";
      }
      if (next < 4096 && haveOld) {
        ++next;
        if (next > mask && next < 4096) {
          ++codeSize;
          mask = mask * 2 + 1;
        }
      }
      haveOld = true;
    }
  }
#undef QOR_LZW_READ_CODE
}

}  // namespace

const char* DecodeLzwRows(InputFile& file, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink,
                          void* context) {
  uint8_t s = 0;
  if (!file.ReadByte(s)) return "Bad initial code";
  switch (s) {
    case 2: return DecodeCodes<2>(file, width, rows, t, sink, context);
    case 3: return DecodeCodes<3>(file, width, rows, t, sink, context);
    case 4: return DecodeCodes<4>(file, width, rows, t, sink, context);
    case 5: return DecodeCodes<5>(file, width, rows, t, sink, context);
    case 6: return DecodeCodes<6>(file, width, rows, t, sink, context);
    case 7: return DecodeCodes<7>(file, width, rows, t, sink, context);
    case 8: return DecodeCodes<8>(file, width, rows, t, sink, context);
    default: return "Bad symbol size";
  }
}

const char* DecodeLzwStream(InputFile& file, uint16_t width, LzwTables& tables, RowSink sink, void* context) {
  return DecodeLzwRows(file, width, UINT32_MAX, tables, sink, context);
}

}  // namespace qor
