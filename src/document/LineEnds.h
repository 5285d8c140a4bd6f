#pragma once
// Where a text line ends: the scan the loader cuts lines with, on its own
// thread and on the threads that read a large text in parts.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "document/HypertextFormat.h"

namespace qor {

inline constexpr uint8_t kCR = 0x0D;
inline constexpr uint8_t kLF = 0x0A;
// A text line takes at most 80 cells and the two bytes after them.
inline constexpr size_t kTextLineMax = kLineCells + 2;

namespace line_ends {

// The bytes are looked at 32 or 16 at a time, only those up to 0x1A one by
// one: in text, that is the CR LF of a line end and the odd control character.
template <typename Ends>
size_t FindPortable(const uint8_t* p, size_t limit, Ends ends) {
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi8(static_cast<char>(kEndOfText));
  const __m128i zero = _mm_setzero_si128();
  for (size_t i = 0; i < limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, high), zero)));
    for (; low; low &= low - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(low));
      if (at >= limit) return limit;
      if (ends(p[at])) return at;
    }
  }
  return limit;
#else
  for (size_t i = 0; i < limit; ++i)
    if (ends(p[i])) return i;
  return limit;
#endif
}

#if defined(__x86_64__)
template <typename Ends>
[[gnu::target("avx2")]] size_t FindAvx2(const uint8_t* p, size_t limit, Ends ends) {
  const __m256i high = _mm256_set1_epi8(static_cast<char>(kEndOfText));
  const __m256i zero = _mm256_setzero_si256();
  for (size_t i = 0; i < limit; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    unsigned low = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(v, high), zero)));
    for (; low; low &= low - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(low));
      if (at >= limit) return limit;
      if (ends(p[at])) return at;
    }
  }
  return limit;
}
inline const bool avx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace line_ends

// The first byte at or after p (limit bytes) that ends a text line: CR,
// 0x1A and, when nulEnds, NUL. limit when there is none. Reads up to 31
// bytes past limit (the slack at the end of a text buffer).
inline size_t FindLineEnd(const uint8_t* p, size_t limit, bool nulEnds) {
  const auto ends = [nulEnds](uint8_t b) { return b == kCR || b == kEndOfText || (nulEnds && b == 0); };
#if defined(__x86_64__)
  if (line_ends::avx2) return line_ends::FindAvx2(p, limit, ends);
#endif
  return line_ends::FindPortable(p, limit, ends);
}

// One line of an indexed text from the have bytes at p (with kTextLineMax
// of them, the line is whole): at most 80 cells; CR and the byte after it
// end the line; a NUL ends it; after 80 cells the next two bytes are
// dropped. Gives the cells and the bytes the line takes; false when the text
// ends with it: an end of text (0x1A) ends it or lies in what it takes, or
// the bytes end there.
inline bool CutIndexedLine(const uint8_t* p, size_t have, size_t& cells, size_t& take) {
  const size_t limit = have < static_cast<size_t>(kLineCells) ? have : kLineCells;
  const size_t end = FindLineEnd(p, limit, true);
  bool ended = false;
  cells = take = end;
  if (end < limit) {
    take = end + 1;
    if (p[end] == kEndOfText) {
      ended = true;
    } else if (p[end] == kCR) {
      if (take == have || p[take] == kEndOfText) ended = true;
      ++take;
    }
  } else if (limit == static_cast<size_t>(kLineCells)) {
    for (int dropped = 0; dropped < 2 && !ended; ++dropped) {
      if (take == have || p[take] == kEndOfText) ended = true;
      ++take;
    }
  } else {
    ended = true;
  }
  if (take > have) take = have;
  return !ended;
}

// One line of a plain text from the have bytes at p: lines longer than 80
// cells wrap, a lone CR ends a line by itself, CR LF ends it once. False
// when the text ends with it: an end of text (0x1A, which stays unread)
// ends it, or the bytes end within its 80 cells.
inline bool CutPlainLine(const uint8_t* p, size_t have, size_t& cells, size_t& take) {
  const size_t limit = have < static_cast<size_t>(kLineCells) + 1 ? have : kLineCells + 1;
  const size_t end = FindLineEnd(p, limit, false);
  if (end < limit && p[end] == kCR) {
    cells = end;
    take = end + 1;
    if (take < have && p[take] == kLF) ++take;
    return true;
  }
  if (end < limit && end < static_cast<size_t>(kLineCells)) {
    cells = take = end;  // 0x1A
    return false;
  }
  if (have < static_cast<size_t>(kLineCells)) {
    cells = take = have;
    return false;
  }
  cells = take = kLineCells;
  return true;
}

}  // namespace qor
