#pragma once
// A picture file's bytes, read through the file service into a buffer that
// is kept from one read to the next, so that reading a picture again touches
// no fresh memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace qor {

class PictureBytes {
 public:
  // The file's first `limit` bytes at most (all of it by default); false,
  // with no bytes, when it cannot be opened.
  bool Read(std::string_view dosName, size_t limit = SIZE_MAX);
  std::span<const uint8_t> View() const { return {data_.get(), size_}; }
  size_t Size() const { return size_; }
  // Gives the memory back.
  void Release();

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace qor
