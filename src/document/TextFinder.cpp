#include "document/TextFinder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/LineStore.h"

namespace qor {

using namespace line_store;

namespace {

// The bytes a pattern byte stands for: itself, and with ignoreCase every
// byte that upper-cases to it (at most two in code page 437).
struct ByteSet {
  uint8_t bytes[2] = {};
  int count = 0;
};

struct Matcher {
  std::string_view pattern;
  bool ignoreCase = false;
  ByteSet first, last;

  Matcher(std::string_view p, bool fold) : pattern(p), ignoreCase(fold) {
    first = SetOf(static_cast<uint8_t>(p.front()));
    last = SetOf(static_cast<uint8_t>(p.back()));
  }
  ByteSet SetOf(uint8_t wanted) const {
    ByteSet set;
    if (!ignoreCase) {
      set.bytes[set.count++] = wanted;
      return set;
    }
    for (int b = 0; b < 256 && set.count < 2; ++b)
      if (UpperCase(static_cast<uint8_t>(b)) == wanted) set.bytes[set.count++] = static_cast<uint8_t>(b);
    return set;
  }
  bool Same(const char* at) const {
    if (!ignoreCase) return std::memcmp(at, pattern.data(), pattern.size()) == 0;
    for (size_t i = 0; i < pattern.size(); ++i)
      if (UpperCase(static_cast<uint8_t>(at[i])) != static_cast<uint8_t>(pattern[i])) return false;
    return true;
  }
  // The cells of one line on their own (cells of its own, no slack after them).
  bool InCells(std::string_view cells) const {
    cells = cells.substr(0, cells.find('\0'));
    for (size_t at = 0; at + pattern.size() <= cells.size(); ++at)
      if (Same(cells.data() + at)) return true;
    return false;
  }
};

// Lines whose cells lie one after another in the text file, gathered to be
// read and scanned as one piece.
constexpr size_t kPieceBytes = size_t{512} << 10;
constexpr size_t kPieceSlack = 64;

struct Piece {
  uint64_t start = 0;  // position of the first line's cells
  uint64_t end = 0;    // position after the last line's cells
  struct Member {
    uint32_t offset;  // of the line's cells from start
    uint32_t count;
    Line* line;
    uint64_t ordinal;  // lines searched before it
  };
  static constexpr int kMembers = 8192;
  Member members[kMembers];
  int size = 0;

  bool Takes(const Line& line) const {
    if (size == 0) return true;
    if (size == kMembers) return false;
    const uint64_t at = line.CellsAt();
    return at >= end && at + line.cellCount - start <= kPieceBytes;
  }
  void Add(Line& line, uint64_t ordinal) {
    if (size == 0) start = end = line.CellsAt();
    members[size++] = {static_cast<uint32_t>(line.CellsAt() - start), line.cellCount, &line, ordinal};
    end = line.CellsAt() + line.cellCount;
  }
};

// The first member whose cells hold the pattern at offset hit (a candidate
// from the scan); member is where the last look ended and moves on.
bool HitInMember(const Piece& piece, const Matcher& m, const char* base, size_t hit, int& member) {
  const size_t length = m.pattern.size();
  while (member < piece.size && piece.members[member].offset + piece.members[member].count < hit + length) ++member;
  if (member == piece.size) return false;
  const Piece::Member& at = piece.members[member];
  if (hit < at.offset) return false;  // between two lines
  if (!m.Same(base + hit)) return false;
  // The cells end at their first NUL.
  return std::memchr(base + at.offset, 0, hit + length - at.offset) == nullptr;
}

#if defined(__x86_64__)
// The scan below, 32 offsets at a time; the offset where the SSE2 scan goes
// on (all before it scanned without a hit), or the member of a hit as -2 - member.
[[gnu::target("avx2")]] ptrdiff_t ScanAvx2(const Piece& piece, const Matcher& m, const char* base, size_t candidates,
                                           int& member) {
  const size_t length = m.pattern.size();
  const __m256i f0 = _mm256_set1_epi8(static_cast<char>(m.first.bytes[0]));
  const __m256i f1 = _mm256_set1_epi8(static_cast<char>(m.first.bytes[m.first.count - 1]));
  const __m256i l0 = _mm256_set1_epi8(static_cast<char>(m.last.bytes[0]));
  const __m256i l1 = _mm256_set1_epi8(static_cast<char>(m.last.bytes[m.last.count - 1]));
  size_t i = 0;
  for (; i + 32 <= candidates; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + length - 1));
    const __m256i firstOk = _mm256_or_si256(_mm256_cmpeq_epi8(a, f0), _mm256_cmpeq_epi8(a, f1));
    const __m256i lastOk = _mm256_or_si256(_mm256_cmpeq_epi8(b, l0), _mm256_cmpeq_epi8(b, l1));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(firstOk, lastOk)));
    for (; mask; mask &= mask - 1) {
      const size_t hit = i + static_cast<size_t>(__builtin_ctz(mask));
      if (HitInMember(piece, m, base, hit, member)) return -2 - member;
      if (member == piece.size) return -1;
    }
  }
  return static_cast<ptrdiff_t>(i);
}
#endif

// Reads and scans the piece; the member holding the first hit, or -1.
int ScanPiece(const Piece& piece, const Matcher& m) {
  static const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kPieceBytes + kPieceSlack);
  char* base = buffer.get();
  // Where the file has become shorter, only what is left is searched.
  const size_t size = ReadTextFile(piece.start, reinterpret_cast<uint8_t*>(base), piece.end - piece.start);
  std::memset(base + size, 0, kPieceSlack);
  const size_t length = m.pattern.size();
  if (size < length) return -1;
  const size_t candidates = size - length + 1;  // offsets where a hit may start
  int member = 0;
  size_t from = 0;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    const ptrdiff_t went = ScanAvx2(piece, m, base, candidates, member);
    if (went < -1) return static_cast<int>(-2 - went);
    if (went == -1) return -1;
    from = static_cast<size_t>(went);
  }
#endif
#if defined(__SSE2__)
  // The first and the last byte of the pattern compared sixteen offsets at a
  // time; only where both agree are the bytes between compared. The loads
  // reach at most 15 bytes past the piece: the buffer's slack.
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(m.first.bytes[0]));
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(m.first.bytes[m.first.count - 1]));
  const __m128i l0 = _mm_set1_epi8(static_cast<char>(m.last.bytes[0]));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(m.last.bytes[m.last.count - 1]));
  for (size_t i = from; i < candidates; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + length - 1));
    const __m128i firstOk = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
    const __m128i lastOk = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstOk, lastOk)));
    for (; mask; mask &= mask - 1) {
      const size_t hit = i + static_cast<size_t>(__builtin_ctz(mask));
      if (hit >= candidates) break;
      if (HitInMember(piece, m, base, hit, member)) return member;
      if (member == piece.size) return -1;
    }
  }
#else
  for (size_t hit = from; hit < candidates; ++hit) {
    const uint8_t b = static_cast<uint8_t>(base[hit]);
    if (b != m.first.bytes[0] && b != m.first.bytes[m.first.count - 1]) continue;
    if (HitInMember(piece, m, base, hit, member)) return member;
    if (member == piece.size) return -1;
  }
#endif
  return -1;
}

}  // namespace

TextFound FindText(Line* line, std::string_view pattern, bool ignoreCase) {
  TextFound found;
  if (!line || pattern.empty() || pattern.size() > kLineCells) {
    for (; line && !line->sectionBreak; line = line->next) {
      found.last = line;
      ++found.passed;
    }
    found.atBreak = line != nullptr;
    return found;
  }
  const Matcher m(pattern, ignoreCase);
  Piece piece;
  const auto scan = [&]() {
    const int hit = piece.size ? ScanPiece(piece, m) : -1;
    if (hit >= 0) {
      found.line = piece.members[hit].line;
      found.passed = piece.members[hit].ordinal;
    }
    piece.size = 0;
    return hit >= 0;
  };
  uint64_t ordinal = 0;
  Chunk* c = ChunkOfEntry(line);
  uint32_t i = IndexInChunk(c, line);
  for (; c; c = c->next, i = 0) {
    for (; i < c->count; ++i) {
      Line& entry = *EntryAt(c, i);
      const uint32_t count = entry.cellCount;
      if (count == kDeletedMark) continue;
      if (entry.breakBit) {
        if (scan()) return found;
        found.atBreak = true;
        found.passed = ordinal;
        return found;
      }
      if (count == kOwnCellsMark) {
        if (scan()) return found;
        if (m.InCells(StoredCells(entry))) {
          found.line = &entry;
          found.passed = ordinal;
          return found;
        }
      } else if (count != 0) {
        if (!piece.Takes(entry) && scan()) return found;
        piece.Add(entry, ordinal);
      }
      found.last = &entry;
      ++ordinal;
    }
  }
  if (scan()) return found;
  found.passed = ordinal;
  return found;
}

}  // namespace qor
