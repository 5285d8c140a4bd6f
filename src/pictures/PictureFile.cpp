/*
 * Reads a file into a growing buffer that later reads reuse until Release frees it.
 */
#include "pictures/PictureFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Machine.h"
#include "platform/machine/FileService.h"

namespace qor {

bool PictureBytes::Read(std::string_view dosName, size_t limit) {
  size_ = 0;
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  const std::unique_ptr<ByteReader> reader = TheFiles().Open(host);
  if (!reader) return false;
  // Straight into the kept buffer, which grows while the file goes on.
  while (size_ < limit) {
    if (size_ == capacity_) {
      // The first allocation is 64 KiB, then the capacity doubles: a 100 KiB file fills 64 KiB,
      // has that copied into 128 KiB and reads the other 36 there.
      const size_t grown = std::max<size_t>(capacity_ * 2, size_t{64} * 1024);
      std::unique_ptr<uint8_t[]> more(new uint8_t[grown]);
      if (size_) std::memcpy(more.get(), data_.get(), size_);
      data_ = std::move(more);
      capacity_ = grown;
    }
    const size_t want = std::min(capacity_, limit) - size_;
    const size_t got = reader->Read(data_.get() + size_, want);
    size_ += got;
    // A short read marks the end of the file.
    if (got < want) break;
  }
  return true;
}

void PictureBytes::Release() {
  data_.reset();
  capacity_ = size_ = 0;
}

}  // namespace qor
