// Files held in memory in front of another file system: a book imported
// and built for the viewer lies beside its sources without being written.
// Reading finds a held file first; writing goes to the files below.
#pragma once

#include <map>
#include <string>

#include "authoring/BuildFiles.h"

namespace qordoc {

class HeldFiles : public BuildFiles {
 public:
  explicit HeldFiles(qor::FileSystem& below) : below_(below) {}
  // path: absolute, or relative to the current directory below.
  void Add(const std::string& path, const Bytes& bytes) override;
  bool Executable(const std::string&) override { return false; }

  bool Stat(const std::string& path, bool& isDirectory) override;
  bool List(const std::string& directory, std::vector<qor::DirEntry>& entries) override;
  std::unique_ptr<qor::ByteReader> Open(const std::string& path) override;
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override {
    return below_.WriteAtomic(path, bytes);
  }
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, qor::WriteError& reason,
                   std::string_view kind = {}) override {
    return below_.WriteAtomic(path, bytes, reason, kind);
  }
  std::string CurrentDirectory() override { return below_.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& path) override { return below_.ChangeDirectory(path); }

 private:
  std::string Absolute(const std::string& path);
  qor::FileSystem& below_;
  std::map<std::string, Bytes> held_;  // absolute path -> bytes
};

}  // namespace qordoc
