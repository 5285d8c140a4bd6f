#pragma once
// The host's real files behind the file adapter.
#include "platform/FileSystem.h"

namespace qor {

class HostFileSystem : public FileSystem {
 public:
  bool Stat(const std::string& path, bool& isDirectory) override;
  bool List(const std::string& directory, std::vector<DirEntry>& entries) override;
  std::unique_ptr<ByteReader> Open(const std::string& path) override;
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& path) override;
};

}  // namespace qor
