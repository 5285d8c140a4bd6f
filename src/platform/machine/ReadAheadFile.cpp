/*
 * Keeps the unread bytes of a file in one stretch, from pos_ to end_ at base_, with next_ as the
 * file position behind them. Refill extends the stretch from the byte reader, the positional file
 * or, while reading ahead, a piece of the PieceReader. In that last case base_ points into the
 * piece, and StopReadAhead brings the unread bytes back into buffer_.
 */
#include "platform/machine/ReadAheadFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Machine.h"
#include "platform/machine/FileService.h"

namespace qor {

bool ReadAheadFile::Open(std::string_view dosName, size_t capacity) {
  Close();
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  reader_ = TheFiles().Open(host);
  if (!reader_) return false;
  Begin(capacity);
  return true;
}

void ReadAheadFile::OpenAt(PositionalFile& file, size_t capacity) {
  Close();
  positional_ = &file;
  Begin(capacity);
}

void ReadAheadFile::Begin(size_t capacity) {
  // With a capacity of 0 Refill would ask for nothing, and a read could never come short to mark
  // the end.
  capacity_ = capacity ? capacity : 1;
  first_ = true;
  buffer_.reset(new uint8_t[capacity_ + kSlack]);
  std::memset(buffer_.get() + capacity_, 0, kSlack);
  base_ = buffer_.get();
}

void ReadAheadFile::Close() {
  // The thread has to end before the positional file it reads from is let go.
  if (ahead_) ahead_->Stop();
  ahead_.reset();
  positional_ = nullptr;
  ownedPositional_.reset();
  reader_.reset();
  buffer_.reset();
  base_ = nullptr;
  capacity_ = pos_ = end_ = 0;
  next_ = 0;
  drained_ = false;
}

bool ReadAheadFile::ReadAtPositions(std::unique_ptr<PositionalFile> file) {
  if (positional_) return true;
  if (!reader_ || !file) return false;
  ownedPositional_ = std::move(file);
  // From now on Refill prefers this file to reader_; next_ carries over, so reading continues
  // where the reader stood.
  positional_ = ownedPositional_.get();
  return true;
}

bool ReadAheadFile::ReadAhead(std::unique_ptr<PositionalFile> file, size_t pieceBytes) {
  return ReadAtPositions(std::move(file)) && ReadAhead(pieceBytes);
}

bool ReadAheadFile::SkipTo(uint64_t position, std::unique_ptr<PositionalFile> file) {
  if (ahead_ || position < Position() || !ReadAtPositions(std::move(file))) return false;
  // With Data() at 900 and next_ at 1000, going to 950 just takes 50 buffered bytes, while going
  // to 5000 drops the buffer.
  if (position > next_) return ReadFrom(position);
  Take(static_cast<size_t>(position - Position()));
  return true;
}

bool ReadAheadFile::ReadFrom(uint64_t position) {
  if (ahead_ || !positional_) return false;
  pos_ = end_ = 0;
  next_ = position;
  drained_ = false;
  first_ = false;
  return true;
}

bool ReadAheadFile::ReadAhead(size_t pieceBytes) {
  if (!positional_ || drained_ || ahead_) return false;
  // A quarter of the capacity is the room for carried bytes. Reading starts at next_, so the bytes
  // already buffered are still handed out first.
  ahead_ = std::make_unique<PieceReader>(pieceBytes, 4, capacity_ / 4);
  ahead_->Start(*positional_, next_);
  return true;
}

void ReadAheadFile::StopReadAhead() {
  if (!ahead_) return;
  const size_t left = end_ - pos_;
  if (left > capacity_) {
    // A piece and what was carried into it can be more than the buffer.
    capacity_ = left;
    std::unique_ptr<uint8_t[]> larger(new uint8_t[capacity_ + kSlack]);
    std::memcpy(larger.get(), base_ + pos_, left);
    buffer_ = std::move(larger);
  } else {
    std::memcpy(buffer_.get(), base_ + pos_, left);
  }
  // Stop frees the pieces, so the unread bytes had to be copied out before it.
  ahead_->Stop();
  base_ = buffer_.get();
  pos_ = 0;
  end_ = left;
  std::memset(base_ + end_, 0, kSlack);
  // What the pieces not taken held is read again, at its position.
  ahead_.reset();
}

size_t ReadAheadFile::Refill() {
  if (!reader_ && !positional_) return end_ - pos_;
  const size_t carried = end_ - pos_;
  size_t asked = 0, got = 0;
  if (ahead_) {
    // Want's limit of a quarter of the capacity keeps carried within the lead. After a short piece
    // drained_ stops further calls, so the null piece that Next would then return is not met here.
    const PieceReader::Piece piece = ahead_->Next(base_ + pos_, carried);
    base_ = piece.bytes - carried;
    asked = piece.asked;
    got = piece.count;
  } else {
    // The unread tail moves to the front of the same buffer, where the two ranges may overlap.
    std::memmove(buffer_.get(), base_ + pos_, carried);
    base_ = buffer_.get();
    // The first read is small: the start of a file is wanted at once.
    asked = first_ ? std::min(kFirstRead, capacity_ - carried) : capacity_ - carried;
    first_ = false;
    got = positional_ ? positional_->ReadAt(next_, base_ + carried, asked) : reader_->Read(base_ + carried, asked);
  }
  pos_ = 0;
  end_ = carried + got;
  next_ += got;
  // A reader delivers fewer bytes than asked only at the end of the file.
  if (got < asked) drained_ = true;
  // Clears the slack again, as the new end has moved and older bytes may lie behind it.
  std::memset(base_ + end_, 0, kSlack);
  return end_;
}

}  // namespace qor
