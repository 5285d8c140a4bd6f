#pragma once
// The LZW code stream of a GIF image: codes of 3 to 12 bits packed
// least-significant bit first into data sub-blocks (a length byte 1..255,
// then that many bytes; a length of 0 ends the blocks). Pixels come out
// row by row through a sink the caller owns.
#include <cstdint>

#include "platform/machine/FileService.h"

namespace qor {

// Called with each complete row of pixel indices (width bytes); rows are
// numbered from 0 and never stop on their own: the sink decides what to keep.
using RowSink = void (*)(void* context, uint32_t row, const uint8_t* pixels);

// The decoder's working storage, one block for one call (no allocation per code).
struct LzwTables {
  uint16_t prefix[4096] = {};
  uint8_t suffix[4096] = {};
  uint8_t stack[4096] = {};
  uint8_t block[255] = {};
  uint16_t mask[16] = {};
};

// Decodes from the minimum-code-size byte at the file's position up to the
// end code. Returns null on success, or the text that names the fault.
const char* DecodeLzwStream(InputFile& file, uint16_t width, LzwTables& tables, RowSink sink, void* context);

}  // namespace qor
