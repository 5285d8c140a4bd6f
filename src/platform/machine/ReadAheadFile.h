#pragma once
// A file read front to back through a large buffer whose bytes are looked
// at in place: Want(n) puts at least n bytes (or all that are left) in one
// piece, so that a reader can scan and take whole records without asking
// byte by byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/machine/PieceReader.h"

namespace qor {

class ReadAheadFile {
 public:
  // Bytes after the buffered ones that may be read (their values are not
  // the file's), so that a scan can look at 16 bytes at a time.
  static constexpr size_t kSlack = 128;
  static constexpr size_t kFirstRead = size_t{16} << 10;

  bool Open(std::string_view dosName, size_t capacity);
  // The file read at positions from its start; it outlives the reading.
  void OpenAt(PositionalFile& file, size_t capacity);
  void Close();
  // From here to the end the file is read at positions, a few pieces ahead
  // on another thread until StopReadAhead; a Want of more than the
  // capacity's quarter is then not allowed. A file opened by name is read
  // as the same file at positions (file). False when nothing is left.
  bool ReadAhead(size_t pieceBytes);
  bool ReadAhead(std::unique_ptr<PositionalFile> file, size_t pieceBytes);
  void StopReadAhead();
  // Reading goes on from a position at or after Position(), at positions
  // (a file opened by name is read as the same file at positions, file).
  // Not while reading ahead. False when the file is not read at positions.
  bool SkipTo(uint64_t position, std::unique_ptr<PositionalFile> file = nullptr);
  // Reading starts again at any position of a file read at positions,
  // through the same buffer. Not while reading ahead.
  bool ReadFrom(uint64_t position);
  // The buffered bytes: at least n of them (n at most the capacity), or all
  // that are left of the file.
  size_t Want(size_t n) {
    const size_t have = end_ - pos_;
    return have >= n || drained_ ? have : Refill();
  }
  const uint8_t* Data() const { return base_ + pos_; }
  void Take(size_t n) { pos_ += n; }
  // The file position of Data(), and after the bytes read so far.
  uint64_t Position() const { return next_ - (end_ - pos_); }
  uint64_t ReadTo() const { return next_; }
  // A read came short: the file has no bytes after ReadTo().
  bool Drained() const { return drained_; }

 private:
  void Begin(size_t capacity);
  bool ReadAtPositions(std::unique_ptr<PositionalFile> file);
  size_t Refill();
  std::unique_ptr<ByteReader> reader_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* base_ = nullptr;  // the bytes: buffer_, or a piece read ahead
  uint64_t next_ = 0;        // the file position after the bytes read
  PositionalFile* positional_ = nullptr;
  std::unique_ptr<PositionalFile> ownedPositional_;
  std::unique_ptr<PieceReader> ahead_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool drained_ = false;
  bool first_ = true;
};

}  // namespace qor
