#pragma once
// The LZW code stream of a GIF image: codes of 3 to 12 bits packed
// least-significant bit first into data sub-blocks (a length byte 1..255,
// then that many bytes; a length of 0 ends the blocks). Pixels come out
// row by row through a sink the caller owns.
#include <cstdint>

#include "platform/machine/FileService.h"

namespace qor {

// Called with each complete row of pixel indices (width bytes, valid during
// the call); rows are numbered from 0 and, for DecodeLzwStream, never stop on
// their own: the sink decides what to keep.
using RowSink = void (*)(void* context, uint32_t row, const uint8_t* pixels);

// The decoder's working storage, one block for one call (no allocation per
// code; some 80 KiB, best on the heap). Two ways to keep the table, each
// copying strings in 8- or 16-byte steps without a stack:
// for a whole picture, `span` holds where an entry's string first came out
// (offset and length, as offset | length << 32); for a stream of any length,
// an entry keeps its string's last 1..8 bytes (`tail`) and the entry that
// holds the bytes before them (`prefix`, whose length is a multiple of 8).
struct LzwTables {
  uint64_t span[4096];
  uint64_t tail[4096];
  uint16_t prefix[4096];
  uint16_t length[4096];
  // The sub-blocks being read: at most two bytes left of the previous ones,
  // one sub-block, and room for an 8-byte read at the last byte.
  uint8_t block[2 + 255 + 8];
};

// Decodes from the minimum-code-size byte at the file's position up to the
// end code. Returns null on success, or the text that names the fault.
// Sub-blocks are read only as the codes need them, as a reader one byte at
// a time would: the file is left after the sub-block that holds the end code
// (or where the fault was found).
const char* DecodeLzwStream(InputFile& file, uint16_t width, LzwTables& tables, RowSink sink, void* context);

// The same, but only rows 0 .. rows - 1 come out; the rest of the stream is
// still read to the end code and checked for every fault, without building
// strings. Up to 4 Mi pixels (width x rows) the rows are decoded into one
// buffer of that size.
const char* DecodeLzwRows(InputFile& file, uint16_t width, uint32_t rows, LzwTables& tables, RowSink sink,
                          void* context);

}  // namespace qor
