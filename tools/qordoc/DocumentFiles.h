// Files as qordoc reaches them. The names documents use go through the
// viewer's own file service (DOS names, drives, any case), resolved as by a
// viewer started in a given directory; files held in memory (a build not
// yet written, a test's fixture) lie in front of the host's.
#pragma once

#include <map>
#include <string>

#include "authoring/BuildFiles.h"
#include "authoring/HypertextFiles.h"
#include "platform/host/HostFileSystem.h"

namespace qordoc {

// Host paths named on the command line, read whole; written through the
// viewer's atomic writer (a temporary file and a rename).
bool ReadHostFile(const std::string& path, Bytes& bytes);
bool WriteHostFile(const std::string& path, const Bytes& bytes);
// The absolute, normalised form of a host path.
std::string AbsoluteHostPath(const std::string& path);

class DocumentFiles : public BuildFiles {
 public:
  // directory: where the viewer would be started (a host path); onHost:
  // the host's files lie beneath the held ones.
  explicit DocumentFiles(const std::string& directory = "/", bool onHost = false);
  // A held file; a relative path lies in the directory. Directories above it exist.
  void Add(const std::string& path, const Bytes& bytes) override;
  // A program at that host path can be started: a held file, or a host
  // file the user may execute.
  bool Executable(const std::string& hostPath) override;

  bool Stat(const std::string& path, bool& isDirectory) override;
  bool List(const std::string& directory, std::vector<qor::DirEntry>& entries) override;
  std::unique_ptr<qor::ByteReader> Open(const std::string& path) override;
  bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;
  std::string CurrentDirectory() override { return directory_; }
  bool ChangeDirectory(const std::string& path) override;

 private:
  std::string Absolute(const std::string& path) const;
  bool HeldDirectory(const std::string& absolute) const;
  std::string directory_;
  bool onHost_;
  qor::HostFileSystem host_;
  std::map<std::string, Bytes> held_;  // absolute path -> bytes
};

// A document's file by its DOS name (code page 437), read whole through the
// file service in use; false when the name leads to no file.
bool ReadDocumentFile(const std::string& dosName, Bytes& bytes);

// A program link to the DOS name can start it, as the viewer runs it: a
// batch file through the command interpreter, anything else executable.
bool ProgramRunnable(DocumentFiles& files, const std::string& dosName);

// The host path a DOS name leads to, shown relative to the directory of
// the files in use when it lies inside it; the name itself (as UTF-8) when
// it leads nowhere.
std::string ShownPath(const std::string& dosName);

}  // namespace qordoc
