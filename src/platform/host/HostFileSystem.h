#pragma once
// The host's real files behind the file adapter.
#include "platform/FileSystem.h"

namespace qor {

// The reason a write failed with the host's error number.
WriteError WriteErrorFor(int hostError);

class HostFileSystem : public FileSystem {
 public:
  bool Stat(const std::string& path, bool& isDirectory) override;
  bool List(const std::string& directory, std::vector<DirEntry>& entries) override;
  std::unique_ptr<ByteReader> Open(const std::string& path) override;
  // pread on the open file: a file cut short or removed meanwhile gives
  // fewer bytes, a file renamed over it leaves this one as it was.
  std::unique_ptr<PositionalFile> OpenPositional(const std::string& path) override;
  // Through a temporary file beside the file (beside a symbolic link's
  // target, which is what is replaced) and a rename; an existing file's
  // mode, and its owner where the host allows, pass to the new one. A link
  // that leads nowhere or to anything but a regular file the user may write
  // is refused, as is any name that holds a device, a pipe or a directory.
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, WriteError& reason,
                   std::string_view kind = {}) override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& path) override;
};

}  // namespace qor
