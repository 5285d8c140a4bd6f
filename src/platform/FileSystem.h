#pragma once
// The file adapter: host paths, as the host spells them. DOS names are
// resolved onto it by the file service (FileService.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

struct DirEntry {
  std::string name;
  bool directory = false;
};

// Host paths ('/' separated, absolute).
std::string ParentOf(const std::string& absolute);
std::string JoinPath(const std::string& directory, const std::string& name);

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to n bytes; fewer only at the end of the file.
  virtual size_t Read(uint8_t* buffer, size_t n) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool Stat(const std::string& path, bool& isDirectory) = 0;
  // Entries of a directory in the order the directory keeps them.
  virtual bool List(const std::string& directory, std::vector<DirEntry>& entries) = 0;
  virtual std::unique_ptr<ByteReader> Open(const std::string& path) = 0;
  // Replaces the file as a whole: a crash leaves the old file or the new one.
  virtual bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
  virtual std::string CurrentDirectory() = 0;  // absolute, no trailing '/' except for "/"
  virtual bool ChangeDirectory(const std::string& path) = 0;
};

}  // namespace qor
