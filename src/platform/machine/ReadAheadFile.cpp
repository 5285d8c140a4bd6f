#include "platform/machine/ReadAheadFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Machine.h"
#include "platform/machine/FileService.h"

namespace qor {

bool ReadAheadFile::Open(std::string_view dosName, size_t capacity) {
  Close();
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  reader_ = TheFiles().Open(host);
  if (!reader_) return false;
  capacity_ = capacity ? capacity : 1;
  first_ = true;
  buffer_.reset(new uint8_t[capacity_ + kSlack]);
  std::memset(buffer_.get() + capacity_, 0, kSlack);
  return true;
}

void ReadAheadFile::Close() {
  reader_.reset();
  buffer_.reset();
  capacity_ = pos_ = end_ = 0;
  drained_ = false;
}

size_t ReadAheadFile::Refill() {
  if (!reader_) return end_ - pos_;
  std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  // The first read is small: the start of a file is wanted at once.
  const size_t asked = first_ ? std::min(kFirstRead, capacity_ - end_) : capacity_ - end_;
  first_ = false;
  const size_t got = reader_->Read(buffer_.get() + end_, asked);
  end_ += got;
  // A reader delivers fewer bytes than asked only at the end of the file.
  if (got < asked) drained_ = true;
  std::memset(buffer_.get() + end_, 0, kSlack);
  return end_;
}

}  // namespace qor
