/*
 * Gives file systems a fallback for reads at any position, by loading the whole file, and handles
 * '/' separated paths.
 */
#include "platform/FileSystem.h"

#include <cstring>

namespace qor {

namespace {

class BytesInMemory : public PositionalFile {
 public:
  explicit BytesInMemory(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t position, uint8_t* buffer, size_t n) override {
    // Tested first because the subtraction below would wrap. With 10 bytes, position 8 and n = 4,
    // two bytes are copied.
    if (position >= bytes_.size()) return 0;
    const size_t left = bytes_.size() - static_cast<size_t>(position);
    const size_t take = n < left ? n : left;
    std::memcpy(buffer, bytes_.data() + position, take);
    return take;
  }
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<PositionalFile> FileSystem::OpenPositional(const std::string& path) {
  std::unique_ptr<ByteReader> reader = Open(path);
  if (!reader) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t got; (got = reader->Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  // An empty file gives an object of size 0; null stands only for a failed open.
  return std::make_unique<BytesInMemory>(std::move(bytes));
}

std::string ParentOf(const std::string& absolute) {
  const size_t slash = absolute.rfind('/');
  // "/a/b" gives "/a", while "/a" and "/" both give "/".
  if (slash == 0 || slash == std::string::npos) return "/";
  return absolute.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // The root already ends in the separator, so it gets no second one.
  if (directory.empty() || directory == "/") return "/" + name;
  return directory + "/" + name;
}

}  // namespace qor
