/*
 * Answers file lookups from a map of byte strings first and passes the rest to the file system
 * below. Every lookup turns its path into the same absolute, normalised key that Add used, so
 * different spellings of a path meet. Readers refer to the bytes in the map without copying them.
 */
#include "authoring/HeldFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace qordoc {

namespace {

class HeldReader : public qor::ByteReader {
 public:
  // The bytes must outlive the reader and stay unchanged while it reads.
  explicit HeldReader(const Bytes& bytes) : bytes_(bytes) {}
  size_t Read(uint8_t* buffer, size_t n) override {
    const size_t count = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  const Bytes& bytes_;
  size_t at_ = 0;
};

}  // namespace

// Resolves "." and ".." by text alone, without asking the disk: "/books/a/../b/" becomes
// "/books/b".
std::string HeldFiles::Absolute(const std::string& path) {
  const std::string joined = path.starts_with("/") ? path : qor::JoinPath(below_.CurrentDirectory(), path);
  std::string normal = std::filesystem::path(joined).lexically_normal().generic_string();
  while (normal.size() > 1 && normal.ends_with("/")) normal.pop_back();
  return normal;
}

void HeldFiles::Add(const std::string& path, const Bytes& bytes) { held_[Absolute(path)] = bytes; }

bool HeldFiles::Stat(const std::string& path, bool& isDirectory) {
  if (held_.count(Absolute(path))) {
    isDirectory = false;
    return true;
  }
  return below_.Stat(path, isDirectory);
}

bool HeldFiles::List(const std::string& directory, std::vector<qor::DirEntry>& entries) {
  const bool found = below_.List(directory, entries);
  const std::string absolute = Absolute(directory);
  const std::string prefix = absolute == "/" ? "/" : absolute + "/";
  bool held = false;
  // The map is sorted, so the keys under the prefix lie side by side.
  for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first.starts_with(prefix); ++it) {
    const std::string name = it->first.substr(prefix.size());
    // A file deeper down is skipped and its directory is not listed for it.
    if (name.find('/') != std::string::npos) continue;
    held = true;
    if (std::none_of(entries.begin(), entries.end(), [&](const qor::DirEntry& e) { return e.name == name; }))
      entries.push_back({name, false});
  }
  return found || held;
}

std::unique_ptr<qor::ByteReader> HeldFiles::Open(const std::string& path) {
  const auto it = held_.find(Absolute(path));
  if (it != held_.end()) return std::make_unique<HeldReader>(it->second);
  return below_.Open(path);
}

}  // namespace qordoc
