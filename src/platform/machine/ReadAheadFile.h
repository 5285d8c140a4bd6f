#pragma once
// A file read front to back through a large buffer whose bytes are looked
// at in place: Want(n) puts at least n bytes (or all that are left) in one
// piece, so that a reader can scan and take whole records without asking
// byte by byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/FileSystem.h"

namespace qor {

class ReadAheadFile {
 public:
  // Bytes after the buffered ones that may be read (their values are not
  // the file's), so that a scan can look at 16 bytes at a time.
  static constexpr size_t kSlack = 128;
  static constexpr size_t kFirstRead = size_t{16} << 10;

  bool Open(std::string_view dosName, size_t capacity);
  void Close();
  // The buffered bytes: at least n of them (n at most the capacity), or all
  // that are left of the file.
  size_t Want(size_t n) {
    const size_t have = end_ - pos_;
    return have >= n || drained_ ? have : Refill();
  }
  const uint8_t* Data() const { return buffer_.get() + pos_; }
  void Take(size_t n) { pos_ += n; }

 private:
  size_t Refill();
  std::unique_ptr<ByteReader> reader_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool drained_ = false;
  bool first_ = true;
};

}  // namespace qor
