#pragma once
// The file adapter: host paths, as the host spells them. DOS names are
// resolved onto it by the file service (FileService.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct DirEntry {
  std::string name;
  bool directory = false;
};

// Host paths ('/' separated, absolute).
std::string ParentOf(const std::string& absolute);
std::string JoinPath(const std::string& directory, const std::string& name);

// Why a file could not be written as a whole.
enum class WriteError : uint8_t {
  kNone,
  kDiskFull,         // no space left (or the quota is used up)
  kReadOnly,         // a file system mounted read-only
  kNoPermission,     // the directory may not be written to
  kNoDirectory,      // the directory does not exist
  kNotRegularFile,   // the name (or the file a link leads to) is a device, a pipe, a directory or nothing
  kFileNotWritable,  // a link leads to a file the user may not write
  kForeignFile,      // a link leads to a file of another kind than the one written
  kOther,
};

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to n bytes; fewer only at the end of the file.
  virtual size_t Read(uint8_t* buffer, size_t n) = 0;
};

// A file read at any position, as the document reads its text again and
// again while it is shown. The file may change meanwhile: a read gives what
// the file holds then, fewer bytes (down to none) where it has become
// shorter or cannot be read any more; never bytes that are not the file's.
class PositionalFile {
 public:
  virtual ~PositionalFile() = default;
  virtual size_t ReadAt(uint64_t position, uint8_t* buffer, size_t n) = 0;
  // The file's size now.
  virtual uint64_t Size() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool Stat(const std::string& path, bool& isDirectory) = 0;
  // Entries of a directory in the order the directory keeps them.
  virtual bool List(const std::string& directory, std::vector<DirEntry>& entries) = 0;
  virtual std::unique_ptr<ByteReader> Open(const std::string& path) = 0;
  // The file for reads at any position. A back end without its own takes
  // the bytes Open gives at once, in memory.
  virtual std::unique_ptr<PositionalFile> OpenPositional(const std::string& path);
  // Replaces the file as a whole: a crash leaves the old file or the new one,
  // and a failure leaves the old file as it was. Only a regular file is
  // replaced; a symbolic link is written through only to a regular file the
  // user may write, and stays a link.
  virtual bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
  // The same, saying why it failed; a back end that cannot tell says kOther.
  // With a kind (a format's first bytes), a link is written through only to
  // a file that begins with them: one of the same kind, never some other
  // file of the user's that a link in a strange folder leads to.
  virtual bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, WriteError& reason,
                           std::string_view kind = {}) {
    (void)kind;  // a back end without links
    const bool written = WriteAtomic(path, bytes);
    reason = written ? WriteError::kNone : WriteError::kOther;
    return written;
  }
  virtual std::string CurrentDirectory() = 0;  // absolute, no trailing '/' except for "/"
  virtual bool ChangeDirectory(const std::string& path) = 0;
};

}  // namespace qor
