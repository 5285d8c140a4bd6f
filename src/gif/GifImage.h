#pragma once
// The rows of a GIF file's first image, from the file's bytes as its header
// found them: the data from the minimum-code-size byte on, rows 0 up to the
// image's height; the codes after them are only checked.
#include <cstdint>
#include <span>

#include "gif/Lzw.h"

namespace qor {

// A file shorter than dataPosition has an empty stream ("Bad initial code").
LzwOutcome DecodeGifImage(std::span<const uint8_t> file, uint32_t dataPosition, uint16_t width, uint16_t height,
                          LzwTables& tables, RowSink sink, void* context);

}  // namespace qor
