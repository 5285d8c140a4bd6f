#pragma once
// The DOS file services the program expects, on the host: names as documents
// spell them ('\' separators, "X:" drives, any case) are resolved against the
// host's directories, matching each component case-insensitively.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qor {

// Maps a drive letter to a host directory; an empty directory removes it.
// By default C: is "/" and no other drive exists.
void SetDriveRoot(char letter, const std::string& hostDirectory);
void ResetDriveRoots();
bool DriveExists(char letter);
// The host directory behind a drive letter; empty for an absent drive.
const std::string& DriveRoot(char letter);

// Resolves a DOS name (code page 437) to a host path. True when every
// component exists; otherwise host is the best path for creating it.
bool ResolveDosName(std::string_view dosName, std::string& host);
bool FileExists(std::string_view dosName);  // an existing regular file

// Where the last component of a DOS name begins: after its last '\' or '/',
// or after a drive "X:". The parts that cut a name at its '.' look here only,
// since directory names such as v1.2 are common on the host.
size_t LastComponentStart(std::string_view dosName);
// The part of a DOS name before its last component ("DOCS\", "C:", or empty).
std::string DirectoryPartOf(std::string_view dosName);

// The file a document names, found as a reader on the host expects: first
// as DOS found it, from the current directory (where one started the DOS
// program, and which stored documents may rely on); then, for a name without
// drive and leading separator, from the directory of holderName, the text or
// picture that holds the link, with the same case-insensitive matching.
// True when it names an existing regular file; resolved is then the DOS name
// that opens it (the holder's directory part put before the name in the
// second case). Otherwise resolved is the name itself.
bool ResolveLinkedName(std::string_view name, std::string_view holderName, std::string& resolved);

// DOS wildcard match ('*', '?'), case-insensitive as DOS compares names.
bool MatchesMask(std::string_view name, std::string_view mask);
// "Directory order": the host keeps no meaningful order of its own, so the
// entries (named as the host spells them) are sorted by the bytes of their
// upper-cased code page 437 form, ties by the host's own bytes.
bool ComesFirstInDirectoryOrder(const std::string& a, const std::string& b);
void SortInDirectoryOrder(std::vector<DirEntry>& entries);
// The first normal file, in directory order, that matches the last component
// of mask, in the directory its other part names (the current directory when
// it has none), as DOS searches "DOCS\*.ZXT"; the file's name alone, in code
// page 437.
bool FindFirstFile(std::string_view mask, std::string& name);
// All entries of a directory (DOS name) in directory order, names in code page 437.
bool ListDosDirectory(std::string_view dosDirectory, std::vector<DirEntry>& entries);

// Replaces a whole file through a temporary file and a rename; on failure
// the old file stays and reason, when given, says why. A symbolic link is
// written through only to a file that begins with kind when one is given.
bool WriteWholeFile(std::string_view dosName, const std::vector<uint8_t>& bytes, WriteError* reason = nullptr,
                    std::string_view kind = {});

// A file opened for reading through a buffer of a given size.
// The end-of-file state follows DOS: a single-byte read sets it when it
// delivers 0x1A or finds no more data and clears it otherwise; a block read
// clears it and sets it when fewer bytes than asked for came.
class InputFile {
 public:
  bool Open(std::string_view dosName, size_t bufferSize);
  void Close();
  bool IsOpen() const { return reader_ != nullptr; }
  // False (and eof set) when no byte is left; a delivered 0x1A also sets eof.
  bool ReadByte(uint8_t& byte) {
    if (pos_ >= end_ && !Fill()) {
      eof_ = true;
      byte = 0x1A;
      return false;
    }
    byte = buffer_[pos_++];
    eof_ = byte == 0x1A;
    return true;
  }
  // Looks at the next byte without consuming it.
  bool PeekByte(uint8_t& byte) {
    if (pos_ >= end_ && !Fill()) {
      byte = 0x1A;
      return false;
    }
    byte = buffer_[pos_];
    return true;
  }
  // The bytes already buffered, for readers that scan ahead; Consume takes
  // n of them as read (none of them may be 0x1A).
  const uint8_t* Buffered(size_t& count) const {
    count = end_ - pos_;
    return buffer_.data() + pos_;
  }
  void Consume(size_t n) {
    pos_ += n;
    if (n) eof_ = false;
  }
  size_t ReadBlock(uint8_t* buffer, size_t n);
  bool Eof() const { return eof_; }

 private:
  bool Fill();
  std::unique_ptr<ByteReader> reader_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace qor
