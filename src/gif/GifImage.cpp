/*
 * Passes the file's bytes from dataPosition on to DecodeLzwRows.
 */
#include "gif/GifImage.h"

#include <algorithm>

namespace qor {

LzwOutcome DecodeGifImage(std::span<const uint8_t> file, uint32_t dataPosition, uint16_t width, uint16_t height,
                          LzwTables& tables, RowSink sink, void* context) {
  // Clamped, since subspan needs an offset within the file.
  const std::span<const uint8_t> data = file.subspan(std::min<size_t>(dataPosition, file.size()));
  return DecodeLzwRows(data, width, height, tables, sink, context);
}

}  // namespace qor
