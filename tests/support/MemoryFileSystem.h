#pragma once
// A file tree held in memory behind the file adapter.
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qor {

// A file tree held in memory, for tests. Directories exist implicitly
// above every file and explicitly through AddDirectory.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  void AddFile(const std::string& path, const std::string& bytes);
  void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
  void AddDirectory(const std::string& path);
  bool Remove(const std::string& path);
  // A file that exists but cannot be opened, as without read permission.
  void SetReadable(const std::string& path, bool readable);
  // A file the user may read but not write (a write through a link to it fails).
  void SetWritable(const std::string& path, bool writable);
  // A symbolic link at path saying target (relative to the link's directory or absolute).
  void AddLink(const std::string& path, const std::string& target);
  // Something that is neither file nor directory, as a device or a pipe; it reads as empty.
  void AddSpecial(const std::string& path);
  // What is at path, links not followed: "file", "directory", "link", "special" or "".
  std::string KindOf(const std::string& path) const;
  // The bytes of a file, if it exists.
  bool Contents(const std::string& path, std::string& bytes) const;

  bool Stat(const std::string& path, bool& isDirectory) override;
  bool List(const std::string& directory, std::vector<DirEntry>& entries) override;
  std::unique_ptr<ByteReader> Open(const std::string& path) override;
  std::unique_ptr<PositionalFile> OpenPositional(const std::string& path) override;
  // Cuts the file short in place, as `truncate` does under open readers
  // (AddFile and WriteAtomic put a new file in its place instead).
  bool Truncate(const std::string& path, size_t size);
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, WriteError& reason,
                   std::string_view kind = {}) override;
  // When set, every write fails for this reason and changes nothing.
  WriteError failWrites = WriteError::kNone;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& path) override;

 private:
  std::string Absolute(const std::string& path) const;
  struct Node {
    std::string path;  // absolute
    bool directory;
    std::shared_ptr<const std::string> bytes;  // shared with the readers opened on it
    bool readable = true;
    bool writable = true;
    std::string link = {};  // a symbolic link's target when not empty
    bool special = false;
  };
  // The node a path leads to once links are followed; null when it leads nowhere.
  Node* Follow(const std::string& absolute, std::string* end = nullptr);
  std::vector<Node> nodes_;  // creation order is the directory order
  std::string cwd_ = "/";
  Node* Find(const std::string& absolute);
  const Node* Find(const std::string& absolute) const;
};

}  // namespace qor
