#pragma once
// A file read front to back by a thread of its own, a few pieces ahead of
// its one consumer, so that the kernel's copy out of the page cache runs
// beside the consumer's scan instead of before it. Each piece has room in
// front of its bytes for what the consumer carries over from the piece
// before, and slack behind them for a scan that reads a few bytes too far.
//
// The thread only reads: a piece shorter than asked is where the file
// ended (or could no longer be read); what that means is the consumer's to
// say. Signals are never delivered to the thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"

namespace qor {

class PieceReader {
 public:
  static constexpr size_t kSlack = 128;

  // lead: the most a consumer carries from one piece to the next.
  PieceReader(size_t pieceBytes, int pieces, size_t lead);
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // Begins reading the file from position; the file outlives the reading.
  void Start(PositionalFile& file, uint64_t position);
  bool Started() const { return worker_.joinable(); }

  struct Piece {
    uint8_t* bytes = nullptr;  // lead bytes before and kSlack after may be used
    size_t count = 0;          // fewer than asked: the file ends after them
    size_t asked = 0;
  };
  // The next piece in order, once it has been read, with the carried bytes
  // copied in front of it (at most lead: they start at bytes - carried).
  // The piece taken before is given back: neither it nor carry may be used
  // after this call. After a short piece, every further one is empty.
  Piece Next(const uint8_t* carry, size_t carried);
  // Waits for the thread; pieces not taken are dropped.
  void Stop();

 private:
  void Work(PositionalFile* file, uint64_t position);
  struct Slot {
    std::unique_ptr<uint8_t[]> buffer;
    size_t count = 0;
  };
  size_t pieceBytes_;
  size_t lead_;
  std::vector<Slot> slots_;
  std::thread worker_;
  std::mutex mutex_;  // guards the three below and the slots' counts
  std::condition_variable changed_;
  uint64_t produced_ = 0;  // pieces read
  uint64_t released_ = 0;  // pieces the consumer is done with
  bool stop_ = false;
  uint64_t taken_ = 0;  // pieces handed out
  bool ended_ = false;  // a short piece has been handed out
};

}  // namespace qor
