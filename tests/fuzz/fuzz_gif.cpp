// Any bytes as a GIF file for the decoder alone (no screen, no files): the
// header is refused or read, the image's rows come out in order and within
// its height, or a fault is named; nothing is read outside the bytes, and
// nothing hangs. The code stream from the file's start at any width as well.
// The first byte chooses that width; the rest is the file. The tables are
// kept from one input to the next, as the viewer keeps them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "gif/GifHeader.h"
#include "gif/GifImage.h"
#include "gif/Lzw.h"

namespace {

struct Rows {
  uint32_t next = 0;
  uint32_t limit = 0;
  uint16_t width = 0;
  uint32_t sum = 0;
};

void TakeRow(void* context, uint32_t row, const uint8_t* pixels) {
  Rows& r = *static_cast<Rows*>(context);
  if (row != r.next || row >= r.limit) std::abort();
  ++r.next;
  if (r.width) r.sum += pixels[0] + pixels[r.width - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::unique_ptr<qor::LzwTables> tables = std::make_unique<qor::LzwTables>();
  const uint8_t control = data[0];
  const std::span<const uint8_t> file(data + 1, size - 1);

  qor::GifHeader header;
  if (qor::ReadGifHeader(file, header).fault == qor::GifHeaderFault::kNone) {
    Rows rows;
    rows.limit = header.height;
    rows.width = header.width;
    const qor::LzwOutcome outcome =
        qor::DecodeGifImage(file, header.dataPosition, header.width, header.height, *tables, TakeRow, &rows);
    if (outcome.used > file.size() - std::min<size_t>(header.dataPosition, file.size())) std::abort();
    if ((outcome.fault == qor::LzwFault::kNone) != (outcome.text == nullptr)) std::abort();
  }
  Rows stream;
  stream.limit = UINT32_MAX;
  stream.width = static_cast<uint16_t>(control);
  const qor::LzwOutcome outcome = qor::DecodeLzwStream(file, stream.width, *tables, TakeRow, &stream);
  if (outcome.used > file.size()) std::abort();
  return 0;
}
