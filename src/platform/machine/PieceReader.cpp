/*
 * Fills a ring of buffers on a worker thread while one consumer takes them in file order. Work
 * raises produced_ after each read and Next waits for that; Next raises released_, which lets Work
 * reuse a slot. The buffers themselves are touched without the lock, because these counters keep
 * the two sides on different slots.
 */
#include "platform/machine/PieceReader.h"

#include <cstring>

#include "platform/machine/QuietThread.h"

namespace qor {

// At least two slots: Next gives the held piece back only after the following one has arrived, so
// a single slot would leave both threads waiting.
PieceReader::PieceReader(size_t pieceBytes, int pieces, size_t lead)
    : pieceBytes_(pieceBytes), lead_(lead), slots_(static_cast<size_t>(pieces < 2 ? 2 : pieces)) {}

PieceReader::~PieceReader() { Stop(); }

void PieceReader::Start(PositionalFile& file, uint64_t position) {
  Stop();
  // Not cleared: the thread's reads are the first to touch them.
  for (Slot& s : slots_)
    if (!s.buffer) s.buffer = std::make_unique_for_overwrite<uint8_t[]>(lead_ + pieceBytes_ + kSlack);
  worker_ = StartQuietThread([this, f = &file, position] { Work(f, position); });
}

void PieceReader::Work(PositionalFile* file, uint64_t position) {
  const uint64_t ring = slots_.size();
  for (uint64_t i = 0;; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Piece i takes the slot of piece i - ring, once that is given back.
      changed_.wait(lock, [&] { return stop_ || i < released_ + ring; });
      if (stop_) return;
    }
    Slot& slot = slots_[i % ring];
    const size_t count = file->ReadAt(position, slot.buffer.get() + lead_, pieceBytes_);
    position += count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.count = count;
      produced_ = i + 1;
    }
    changed_.notify_all();
    if (count < pieceBytes_) return;
  }
}

PieceReader::Piece PieceReader::Next(const uint8_t* carry, size_t carried) {
  if (ended_ || !worker_.joinable()) return {};
  const uint64_t ring = slots_.size();
  Slot& slot = slots_[taken_ % ring];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return produced_ > taken_; });
  }
  if (carried > lead_) carried = lead_;
  uint8_t* bytes = slot.buffer.get() + lead_;
  // Must come before the release below: carry may point into the previous piece, which the worker
  // can overwrite once it is given back.
  if (carried) std::memcpy(bytes - carried, carry, carried);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With taken_ at 3 and four slots, pieces 0 to 2 are free and the worker may read up to piece
    // 6.
    released_ = taken_;  // every piece before this one
  }
  changed_.notify_all();
  ++taken_;
  if (slot.count < pieceBytes_) ended_ = true;
  return {bytes, slot.count, pieceBytes_};
}

void PieceReader::Stop() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  // The worker has been joined, so no lock is needed. Pointers from earlier pieces die with the
  // buffers below.
  stop_ = false;
  produced_ = released_ = taken_ = 0;
  ended_ = false;
  for (Slot& s : slots_) s.buffer.reset();
}

}  // namespace qor
