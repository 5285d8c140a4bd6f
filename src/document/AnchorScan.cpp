#include "document/AnchorScan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "document/HypertextFormat.h"
#include "platform/machine/QuietThread.h"

namespace qor {

namespace {

constexpr size_t kPiece = size_t{1} << 20;
// A record that starts in a part may reach this far past it.
constexpr size_t kOverlap = 4 + kLabelSize + 1;
// Below this a file is looked through by the caller alone.
constexpr uint64_t kPartBytes = uint64_t{8} << 20;
constexpr unsigned kMostParts = 8;

struct Scan {
  const char* label;
  size_t length;
  std::atomic<bool> found{false};
};

// An anchor's record: the marker, flags with the reference bit clear, the
// label's length and the label, whose 21-character field compares equal
// (a longer label is cut, a NUL ends it). Anything that looks like one
// counts.
bool AnchorAt(const Scan& s, const uint8_t* p, const uint8_t* end) {
  if (end - p < 4 || p[0] != kLinkMarker || (p[1] & kLinkReference)) return false;
  const size_t stated = p[3];
  if (stated < s.length || static_cast<size_t>(end - p - 4) < s.length) return false;
  if (std::memcmp(p + 4, s.label, s.length) != 0) return false;
  return stated == s.length || s.length == kLabelSize ||
         (end - p > static_cast<ptrdiff_t>(4 + s.length) && p[4 + s.length] == 0);
}

// Looks at the records that start in from .. to (reading up to kOverlap
// past it); stops early once any part has found one.
void ScanPart(PositionalFile& file, Scan& s, uint64_t from, uint64_t to) {
  std::vector<uint8_t> buffer(kPiece + kOverlap);
  for (uint64_t position = from; position < to && !s.found.load(std::memory_order_relaxed);) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, to - position)) + kOverlap;
    const size_t got = file.ReadAt(position, buffer.data(), want);
    const uint8_t* begin = buffer.data();
    const uint8_t* end = begin + got;
    // Records starting before here are this part's; the rest of the bytes
    // only complete them.
    const size_t own = static_cast<size_t>(std::min<uint64_t>(got, std::min<uint64_t>(kPiece, to - position)));
    const uint8_t* ownEnd = begin + own;
    if (s.length == 0) {
      for (const uint8_t* p = begin; p < ownEnd; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, kLinkMarker, static_cast<size_t>(ownEnd - p)));
        if (!p) break;
        if (AnchorAt(s, p, end)) {
          s.found = true;
          return;
        }
      }
    } else {
      // The label's bytes are rarer than markers: found first, the record
      // is looked at around them (its start 4 bytes before).
      for (const uint8_t* p = begin + 4; p < ownEnd + 4 && p < end; ++p) {
        p = static_cast<const uint8_t*>(memmem(p, static_cast<size_t>(end - p), s.label, s.length));
        if (!p || p >= ownEnd + 4) break;
        if (AnchorAt(s, p - 4, end)) {
          s.found = true;
          return;
        }
      }
    }
    if (got < want && position + got < to) return;  // the file ends here
    position += own;
    if (own == 0) return;
  }
}

}  // namespace

bool FileMayHoldAnchor(PositionalFile& file, const char* label) {
  Scan s;
  s.label = label;
  s.length = strnlen(label, kLabelSize);
  const uint64_t size = file.Size();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const uint64_t parts = std::clamp<uint64_t>(size / kPartBytes, 1, std::min(kMostParts, cores));
  if (parts == 1) {
    // The size may be out of date: read to where the file ends.
    ScanPart(file, s, 0, UINT64_MAX);
    return s.found;
  }
  // An anchor near the start is found before any thread is started.
  ScanPart(file, s, 0, kPiece);
  if (s.found) return true;
  std::vector<std::thread> others;
  const uint64_t step = (size - kPiece) / parts;
  const auto from = [&](uint64_t i) { return kPiece + step * i; };
  for (uint64_t i = 1; i < parts; ++i) {
    const uint64_t start = from(i), end = i + 1 == parts ? UINT64_MAX : from(i + 1);
    others.push_back(StartQuietThread([&file, &s, start, end] { ScanPart(file, s, start, end); }));
  }
  ScanPart(file, s, kPiece, from(1));
  for (std::thread& t : others) t.join();
  return s.found;
}

}  // namespace qor
