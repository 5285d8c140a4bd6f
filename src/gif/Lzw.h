#pragma once
// The LZW code stream of a GIF image: codes of 3 to 12 bits packed
// least-significant bit first into data sub-blocks (a length byte 1..255,
// then that many bytes; a length of 0 ends the blocks). Pixels come out
// row by row through a sink the caller owns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace qor {

// Called with each complete row of pixel indices (width bytes, valid during
// the call); rows are numbered from 0 and, for DecodeLzwStream, never stop on
// their own: the sink decides what to keep.
using RowSink = void (*)(void* context, uint32_t row, const uint8_t* pixels);

// What can be wrong with a code stream, each with the text the viewer shows.
enum class LzwFault : uint8_t {
  kNone,
  kBadInitialCode,  // no minimum-code-size byte
  kBadSymbolSize,   // a minimum code size outside 2..8
  // A block terminator before the end code, where the code's first, second
  // or third byte should be; and a sub-block cut short by the end of the data.
  kTerminatorInFirstByte,
  kShortBlockInFirstByte,
  kTerminatorInSecondByte,
  kShortBlockInSecondByte,
  kTerminatorInThirdByte,
  kShortBlockInThirdByte,
  kCodePastTable,      // a code above the next free entry
  kFirstCodeNotThere,  // the next free entry without a previous code
};
const char* LzwFaultText(LzwFault fault);  // null for kNone

struct LzwOutcome {
  LzwFault fault = LzwFault::kNone;
  const char* text = nullptr;  // LzwFaultText(fault)
  // Bytes of the data taken: the sub-blocks are taken only as the codes need
  // them, as a reader one byte at a time would, so this ends after the
  // sub-block that holds the end code (or where the fault was found).
  size_t used = 0;
};

// The decoder's working storage (no allocation per code; some 80 KiB of
// tables, best on the heap), kept by the caller from one call to the next so
// that a decode touches no fresh memory. Two ways to keep the table, each
// copying strings in 8- or 16-byte steps without a stack:
// for a whole picture, `span` holds where an entry's string first came out
// and its length; for a stream of any length,
// an entry keeps its string's last 1..8 bytes (`tail`) and the entry that
// holds the bytes before them (`prefix`, whose length is a multiple of 8).
struct LzwSpan {
  uint32_t start;   // offset in the output
  uint32_t length;  // of the string
};
struct LzwTables {
  LzwSpan span[4096];
  uint64_t tail[4096];
  uint16_t prefix[4096];
  uint16_t length[4096];
  // The sub-blocks being read: at most two bytes left of the previous ones,
  // one sub-block, and room for an 8-byte read at the last byte.
  uint8_t block[2 + 255 + 8];
  // The output of the last call: for a whole picture all its rows, else
  // the window of the rows being made. It grows, and is kept, as needed.
  std::unique_ptr<uint8_t[]> output;
  size_t outputSize = 0;
};

// Decodes `data` from its minimum-code-size byte up to the end code; the end
// of `data` is the end of the file.
LzwOutcome DecodeLzwStream(std::span<const uint8_t> data, uint16_t width, LzwTables& tables, RowSink sink,
                           void* context);

// The same, but only rows 0 .. rows - 1 come out; the rest of the stream is
// still read to the end code and checked for every fault, without building
// strings. Up to 4 Mi pixels (width x rows) the rows are decoded into one
// buffer of that size.
LzwOutcome DecodeLzwRows(std::span<const uint8_t> data, uint16_t width, uint32_t rows, LzwTables& tables, RowSink sink,
                         void* context);

}  // namespace qor
