#include "gif/Lzw.h"

#include <cstring>
#include <memory>
#include <span>

namespace qor {

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// 16 bytes from `from` to `to` (plain moves of the baseline instruction set).
inline void Copy16(uint8_t* to, const uint8_t* from) {
  uint8_t v[16];
  std::memcpy(v, from, 16);
  std::memcpy(to, v, 16);
}

// The fault texts by the byte of the code that could not be had: the one it
// starts in, its second or its third. A terminator met before the end code,
// or a sub-block cut short by the end of the file.
constexpr LzwFault kTerminator[3] = {LzwFault::kTerminatorInFirstByte, LzwFault::kTerminatorInSecondByte,
                                     LzwFault::kTerminatorInThirdByte};
constexpr LzwFault kShortBlock[3] = {LzwFault::kShortBlockInFirstByte, LzwFault::kShortBlockInSecondByte,
                                     LzwFault::kShortBlockInThirdByte};

constexpr unsigned kLongestString = 4096;
constexpr uint32_t kNoString = 0xFFFF;  // a length no string has
// Pictures up to this many pixels are decoded into one buffer (the viewer's
// largest is 640 x 480); larger row counts use the bounded window.
constexpr size_t kWholePictureLimit = size_t{4} << 20;

// The sub-blocks in `block` (`bytes` bytes) and the codes' bits: `have` bits
// in `buf`, the next ones from block[index] on (so the next code starts at
// bit index * 8 - have). Sub-blocks are fetched one at a time, only when a
// code needs a byte of one, as a reader one byte at a time would.
struct CodeReader {
  const uint8_t* data = nullptr;  // the stream's bytes and how many
  size_t size = 0;
  size_t taken = 0;  // of them
  uint8_t* block = nullptr;
  size_t bytes = 0;
  uint8_t lastLength = 0;  // the length byte read last
  uint64_t buf = 0;
  unsigned have = 0;
  size_t index = 0;
};

// Makes `size` bits ready when the buffer cannot: fetches the sub-blocks the
// code needs a byte of, keeping the bytes it has begun in at the front.
[[gnu::noinline]] LzwFault MakeReady(CodeReader& r, unsigned size) {
  size_t bit = r.index * 8 - r.have;
  while (bit + size > r.bytes * 8) {
    const size_t from = bit >> 3;
    std::memmove(r.block, r.block + from, r.bytes - from);
    r.bytes -= from;
    bit -= from * 8;
    // Now at most two bytes are left, and the first missing byte is the
    // code's first, second or third.
    uint8_t n = 0;
    // Past the end of the file the previous length is used again, so that
    // the short read below reports it.
    if (r.taken < r.size)
      n = r.data[r.taken++];
    else
      n = r.lastLength;
    r.lastLength = n;
    if (n == 0) return kTerminator[r.bytes];
    const size_t got = n < r.size - r.taken ? n : r.size - r.taken;
    std::memcpy(r.block + r.bytes, r.data + r.taken, got);
    r.taken += got;
    if (got < n) return kShortBlock[r.bytes];
    r.bytes += n;
  }
  // Eight bytes from the code's first, or as many bits as there are.
  const size_t first = bit >> 3;
  const uint64_t word = Load64(r.block + first) >> (bit & 7);
  if (r.bytes - first >= 8) {
    r.buf = word;
    r.have = 64 - static_cast<unsigned>(bit & 7);
    r.index = first + 8;
  } else {
    r.have = static_cast<unsigned>(r.bytes * 8 - bit);
    r.buf = word & ((uint64_t{1} << r.have) - 1);
    r.index = r.bytes;
  }
  return LzwFault::kNone;
}

// The next code of codeSize bits into the unsigned `code`, or the fault out
// of the function. The reader's buffer state lives in the locals buf, have and index
// while a loop runs; `reader` has it only across MakeReady.
#define QOR_LZW_TAKE(code)                                                                            \
  if (have < codeSize) [[unlikely]] {                                                                 \
    if (reader.bytes - index >= 8) {                                                                  \
      buf |= Load64(block + index) << have;                                                           \
      index += (63 - have) >> 3;                                                                      \
      have |= 56;                                                                                     \
    } else {                                                                                          \
      reader.buf = buf;                                                                               \
      reader.have = have;                                                                             \
      reader.index = index;                                                                           \
      if (const LzwFault fault = MakeReady(reader, codeSize); fault != LzwFault::kNone) return fault; \
      buf = reader.buf;                                                                               \
      have = reader.have;                                                                             \
      index = reader.index;                                                                           \
    }                                                                                                 \
  }                                                                                                   \
  (code) = static_cast<unsigned>(buf) & mask;                                                         \
  buf >>= codeSize;                                                                                   \
  have -= codeSize

// The code counters of one stream.
struct TableSize {
  unsigned next;      // the next free entry
  unsigned codeSize;  // bits of the next code
  unsigned mask;      // 2^codeSize - 1
};

// Codes from here on only for their faults, which need nothing but the
// table's size and whether there is a previous code: no strings are made.
template <unsigned s>
[[gnu::noinline]] LzwFault FollowCodes(CodeReader& reader, TableSize size, bool haveOld) {
  constexpr unsigned clear = 1u << s, end = clear + 1;
  uint8_t* const block = reader.block;
  uint64_t buf = reader.buf;
  unsigned have = reader.have;
  size_t index = reader.index;
  unsigned next = size.next, codeSize = size.codeSize, mask = size.mask;
  for (;;) {
    unsigned code;
    QOR_LZW_TAKE(code);
    if (code >= clear) {
      if (code == end) return LzwFault::kNone;
      if (code > next) return LzwFault::kCodePastTable;
      if (code == clear) {
        next = clear + 2;
        codeSize = s + 1;
        mask = (1u << codeSize) - 1;
        haveOld = false;
        continue;
      }
      if (code == next && !haveOld) return LzwFault::kFirstCodeNotThere;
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

// The output buffer of at least `bytes`, kept from the calls before when it is
// large enough. Its bytes are not cleared: the decoders write before they read.
uint8_t* OutputOf(LzwTables& t, size_t bytes) {
  if (t.outputSize < bytes) {
    t.output.reset(new uint8_t[bytes]);
    t.outputSize = bytes;
  }
  return t.output.get();
}

// The rows being handed out of an output buffer, kept apart from the
// decoding loops' registers: they are needed once a row.
struct RowsOut {
  uint8_t* base = nullptr;
  size_t rowStart = 0;  // offset of the row being made
  uint16_t width = 0;
  uint32_t row = 0, rows = 0;
  RowSink sink = nullptr;
  void* context = nullptr;
};

// Hands out the rows complete before `at` and sets where the next one ends;
// false when the last one is out.
[[gnu::noinline]] bool HandOutRows(RowsOut& r, size_t at, size_t& rowEnd) {
  do {
    r.sink(r.context, r.row, r.base + r.rowStart);
    r.rowStart += r.width;
    if (++r.row == r.rows) return false;
  } while (at >= r.rowStart + r.width);
  rowEnd = r.rowStart + r.width;
  return true;
}

// Whole pictures: the output is one buffer of all rows (and room for the
// longest string after them), and a table entry is where its string first
// came out, as (offset, length): a code is one copy in 16-byte steps from
// earlier output. The single bytes stand before the picture. Rows go to the
// sink as they complete; after the last one the codes are only followed.
template <unsigned s>
[[gnu::noinline]] LzwFault DecodeSpans(CodeReader& reader, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink,
                                       void* context) {
  constexpr unsigned clear = 1u << s, end = clear + 1;
  // Bytes every string copy moves at once: with a minimum code size of 2
  // (at most four symbols) strings are long.
  constexpr unsigned kFirstCopy = s == 2 ? 32 : 16;
  const size_t pictureBytes = static_cast<size_t>(width) * rows;
  uint8_t* const base = OutputOf(t, clear + pictureBytes + kLongestString + 32);
  LzwSpan* const span = t.span;
  for (unsigned c = 0; c < clear; ++c) {
    base[c] = static_cast<uint8_t>(c);
    span[c] = LzwSpan{c, 1};
  }
  // The clear and end codes look like strings too long to be, so that only
  // long strings need a second look.
  span[clear] = span[end] = LzwSpan{0, kNoString};
  unsigned next = clear + 2, codeSize = s + 1, mask = (1u << codeSize) - 1;
  size_t at = clear;  // where the next string goes
  RowsOut out;
  out.base = base;
  out.rowStart = at;
  out.width = width;
  out.rows = rows;
  out.sink = sink;
  out.context = context;
  size_t rowEnd = at + width;
  // The previous code's string: where it starts and its length (it ends at `at`).
  size_t oldStart = at;
  unsigned oldLength = 0;

  uint8_t* const block = reader.block;
  uint64_t buf = reader.buf;
  unsigned have = reader.have;
  size_t index = reader.index;

afterClear:
  // After a clear code (and at the start) there is no previous code: the
  // table is not extended, and the next free entry is no string yet.
  for (;;) {
    unsigned code;
    QOR_LZW_TAKE(code);
    if (code == end) return LzwFault::kNone;
    if (code > next) return LzwFault::kCodePastTable;
    if (code == clear) continue;
    if (code == next) return LzwFault::kFirstCodeNotThere;
    // Any other code below next is a single byte.
    base[at] = static_cast<uint8_t>(code);
    oldStart = at;
    oldLength = 1;
    ++at;
    break;
  }
  for (;;) {
    if (at >= rowEnd) [[unlikely]] {
      if (!HandOutRows(out, at, rowEnd)) {
        reader.buf = buf;
        reader.have = have;
        reader.index = index;
        return FollowCodes<s>(reader, TableSize{next, codeSize, mask}, true);
      }
    }
    unsigned code;
    QOR_LZW_TAKE(code);
    // Single bytes and table entries alike; the rest is rare.
    unsigned codeLength;
    if (code >= next) [[unlikely]] {
      if (code > next) return LzwFault::kCodePastTable;
      // Not in the table yet: the previous string and its own first byte.
      // The copy reads only bytes before `at`, beyond the string it may read
      // what it writes itself: those bytes are overwritten afterwards.
      const uint8_t* from = base + oldStart;
      uint8_t* to = base + at;
      for (unsigned k = 0; k < oldLength; k += 16) Copy16(to + k, from + k);
      to[oldLength] = from[0];
      codeLength = oldLength + 1;
    } else {
      const uint8_t* from = base + span[code].start;
      uint8_t* to = base + at;
      codeLength = span[code].length;
      // A string lies wholly before `at`; the same holds for the copy.
      Copy16(to, from);
      if constexpr (kFirstCopy == 32) Copy16(to + 16, from + 16);
      if (codeLength > kFirstCopy) [[unlikely]] {
        if (codeLength == kNoString) {
          if (code == end) return LzwFault::kNone;
          next = clear + 2;
          codeSize = s + 1;
          mask = (1u << codeSize) - 1;
          goto afterClear;
        }
        for (unsigned k = kFirstCopy; k < codeLength; k += 16) Copy16(to + k, from + k);
      }
    }
    // Below the last code of this size (and so below 4096) the entry is all;
    // at it the code size grows unless the table is then full.
    if (next < mask) [[likely]] {
      span[next++] = LzwSpan{static_cast<uint32_t>(oldStart), oldLength + 1};
    } else if (next < 4096) {
      span[next++] = LzwSpan{static_cast<uint32_t>(oldStart), oldLength + 1};
      if (next < 4096) {
        ++codeSize;
        mask = mask * 2 + 1;
      }
    }
    oldStart = at;
    oldLength = codeLength;
    at += codeLength;
  }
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
inline void AddEntry(LzwTables& t, unsigned n, unsigned old, uint8_t byte) {
  const unsigned length = t.length[old];
  const unsigned used = length & 7;
  // A full tail starts a new one, with the old entry as its prefix.
  const uint64_t keep = used ? ~uint64_t{0} : 0;
  t.tail[n] = (t.tail[old] & keep) | static_cast<uint64_t>(byte) << (8 * used);
  t.prefix[n] = static_cast<uint16_t>(used ? t.prefix[old] : old);
  t.length[n] = static_cast<uint16_t>(length + 1);
}

// Any number of rows in bounded memory: a table entry keeps its string as the
// last 1..8 bytes and the entry holding the bytes before them, so a string is
// written from its end in 8-byte steps into a window that holds the row
// being made and the longest string after it; finished rows are handed out
// from there, and the unfinished one moves to the start when the window runs out.
template <unsigned s>
[[gnu::noinline]] LzwFault DecodeChunks(CodeReader& reader, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink,
                                        void* context) {
  constexpr unsigned clear = 1u << s, end = clear + 1;
  if (width == 0 || rows == 0) return FollowCodes<s>(reader, TableSize{clear + 2, s + 1, (2u << s) - 1}, false);
  for (unsigned c = 0; c < clear; ++c) {
    t.tail[c] = c;
    t.prefix[c] = 0;
    t.length[c] = 1;
  }
  unsigned next = clear + 2, codeSize = s + 1, mask = (1u << codeSize) - 1;
  unsigned old = 0;
  uint8_t first = 0;  // of the previous code's string

  const size_t capacity = (width > 4096 ? 4u * width : 16384u) + kLongestString + 8;
  uint8_t* const out = OutputOf(t, capacity);
  uint8_t* at = out;  // where the next string goes
  uint8_t* rowStart = out;
  uint8_t* rowEnd = out + width;
  uint32_t row = 0;

  uint8_t* const block = reader.block;
  uint64_t buf = reader.buf;
  unsigned have = reader.have;
  size_t index = reader.index;

afterClear:
  for (;;) {
    unsigned code;
    QOR_LZW_TAKE(code);
    if (code == end) return LzwFault::kNone;
    if (code > next) return LzwFault::kCodePastTable;
    if (code == clear) continue;
    if (code == next) return LzwFault::kFirstCodeNotThere;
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
        if (++row == rows) {
          reader.buf = buf;
          reader.have = have;
          reader.index = index;
          return FollowCodes<s>(reader, TableSize{next, codeSize, mask}, true);
        }
      } while (at >= rowStart + width);
      if (static_cast<size_t>(rowStart + width - out) + kLongestString + 8 > capacity) {
        const size_t begun = static_cast<size_t>(at - rowStart);
        std::memmove(out, rowStart, begun);
        at = out + begun;
        rowStart = out;
      }
      rowEnd = rowStart + width;
    }
    unsigned code;
    QOR_LZW_TAKE(code);
    if (code - clear < 2 || code >= next) [[unlikely]] {
      if (code == end) return LzwFault::kNone;
      if (code > next) return LzwFault::kCodePastTable;
      if (code == clear) {
        next = clear + 2;
        codeSize = s + 1;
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
}

#undef QOR_LZW_TAKE

// The minimum code size s as a constant of the decoding loops.
template <template <unsigned> class Decoder>
LzwOutcome WithSymbolSize(std::span<const uint8_t> data, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink,
                          void* context) {
  LzwOutcome outcome;
  if (data.empty()) {
    outcome.fault = LzwFault::kBadInitialCode;
  } else {
    CodeReader reader;
    reader.data = data.data();
    reader.size = data.size();
    reader.taken = 1;
    reader.block = t.block;
    switch (data[0]) {
      case 2: outcome.fault = Decoder<2>::Run(reader, width, rows, t, sink, context); break;
      case 3: outcome.fault = Decoder<3>::Run(reader, width, rows, t, sink, context); break;
      case 4: outcome.fault = Decoder<4>::Run(reader, width, rows, t, sink, context); break;
      case 5: outcome.fault = Decoder<5>::Run(reader, width, rows, t, sink, context); break;
      case 6: outcome.fault = Decoder<6>::Run(reader, width, rows, t, sink, context); break;
      case 7: outcome.fault = Decoder<7>::Run(reader, width, rows, t, sink, context); break;
      case 8: outcome.fault = Decoder<8>::Run(reader, width, rows, t, sink, context); break;
      default: outcome.fault = LzwFault::kBadSymbolSize; break;
    }
    outcome.used = reader.taken;
  }
  outcome.text = LzwFaultText(outcome.fault);
  return outcome;
}

template <unsigned s>
struct Spans {
  static LzwFault Run(CodeReader& r, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink, void* c) {
    return DecodeSpans<s>(r, width, rows, t, sink, c);
  }
};

template <unsigned s>
struct Chunks {
  static LzwFault Run(CodeReader& r, uint16_t width, uint32_t rows, LzwTables& t, RowSink sink, void* c) {
    return DecodeChunks<s>(r, width, rows, t, sink, c);
  }
};

}  // namespace

const char* LzwFaultText(LzwFault fault) {
  switch (fault) {
    case LzwFault::kNone: return nullptr;
    case LzwFault::kBadInitialCode: return "Bad initial code";
    case LzwFault::kBadSymbolSize: return "Bad symbol size";
    case LzwFault::kTerminatorInFirstByte: return "Unexpected end of file 1";
    case LzwFault::kShortBlockInFirstByte: return "Unexpected end of file 2";
    case LzwFault::kTerminatorInSecondByte: return "Unexpected end of file 3";
    case LzwFault::kShortBlockInSecondByte: return "Unexpected end of file 4";
    case LzwFault::kTerminatorInThirdByte: return "Unexpected end of file 5";
    case LzwFault::kShortBlockInThirdByte: return "Unexpected end of file 6";
    case LzwFault::kCodePastTable: return "Bad code (ici)";
    case LzwFault::kFirstCodeNotThere: return "Bad first code (here)";
  }
  return nullptr;
}

LzwOutcome DecodeLzwRows(std::span<const uint8_t> data, uint16_t width, uint32_t rows, LzwTables& tables, RowSink sink,
                         void* context) {
  const size_t pixels = static_cast<size_t>(width) * rows;
  if (pixels > 0 && pixels <= kWholePictureLimit)
    return WithSymbolSize<Spans>(data, width, rows, tables, sink, context);
  return WithSymbolSize<Chunks>(data, width, rows, tables, sink, context);
}

LzwOutcome DecodeLzwStream(std::span<const uint8_t> data, uint16_t width, LzwTables& tables, RowSink sink,
                           void* context) {
  return WithSymbolSize<Chunks>(data, width, UINT32_MAX, tables, sink, context);
}

}  // namespace qor
