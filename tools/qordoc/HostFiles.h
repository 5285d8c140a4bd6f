// Files as the command line and the check reach them: whole-file reads and
// writes on the host, and the DOS names of documents resolved the way the
// viewer resolves them ('\' separators, "C:" the root, any case).
#pragma once

#include <map>
#include <string>

#include "HypertextFiles.h"

namespace qordoc {

bool ReadHostFile(const std::string& path, Bytes& bytes);
// Writes through a temporary file and a rename.
bool WriteHostFile(const std::string& path, const Bytes& bytes);
// The entry of directory whose name equals name ignoring case (an exact
// match first); false when there is none.
bool FindInDirectory(const std::string& directory, const std::string& name, std::string& found);

// Where the check reads the files a document names.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // False when the name does not lead to an existing file.
  virtual bool Read(const std::string& dosName, Bytes& bytes) = 0;
  virtual bool Exists(const std::string& dosName) = 0;
  // True when a program link to the file can start it: batch files run
  // through the command interpreter, anything else must be executable.
  virtual bool Runnable(const std::string& dosName) { return Exists(dosName); }
};

// The host's files, names relative to a directory as if the viewer ran there.
class HostFileSource : public FileSource {
 public:
  explicit HostFileSource(std::string directory) : directory_(std::move(directory)) {}
  bool Read(const std::string& dosName, Bytes& bytes) override;
  bool Exists(const std::string& dosName) override;
  bool Runnable(const std::string& dosName) override;
  // The host path of a DOS name; false when some component does not exist.
  bool Resolve(const std::string& dosName, std::string& host) const;

 private:
  std::string directory_;
};

// Files held in memory, for tests: names compare without regard to case and
// '/' equals '\'.
class MemoryFileSource : public FileSource {
 public:
  void Add(const std::string& name, const Bytes& bytes) { files_[Key(name)] = bytes; }
  bool Read(const std::string& dosName, Bytes& bytes) override;
  bool Exists(const std::string& dosName) override { return files_.count(Key(dosName)) != 0; }

 private:
  static std::string Key(const std::string& name);
  std::map<std::string, Bytes> files_;
};

}  // namespace qordoc
