#pragma once
// A large text read to its end on several threads, with its index where
// it has one. Neither file can
// be cut into lines from the middle: a text line's start depends on every
// line before it (80 cells, the two bytes dropped after them), and an index
// group's on every record before it. So each part is read from a guessed
// start, and the part before it reads on into it until both meet at the
// same line; where they never meet, or anything unusual lies in the middle
// (an end of text, a file that has become shorter, too little memory),
// nothing is done and the caller reads the pair alone as before. The lines
// are counted first, then written into their entries, each part by a thread.
// The files' last bytes are always left to the caller, who reads the end of
// the pair by its own rules.
#include <cstddef>
#include <cstdint>

#include "platform/FileSystem.h"

namespace qor {

struct PartedRead {
  PositionalFile* text = nullptr;
  uint64_t textAt = 0;  // where the next line's cells begin
  uint64_t textSize = 0;
  PositionalFile* index = nullptr;  // none for a plain text
  uint64_t indexAt = 0;             // where that line's group begins
  uint64_t indexSize = 0;
  size_t room = 0;  // bytes of records the heap budget still allows
};

struct PartedOutcome {
  uint64_t lines = 0;      // lines read into the chain; 0: nothing was done
  uint64_t textAt = 0;     // where the line after them begins, in the text
  uint64_t indexAt = 0;    // and in the index
  size_t counted = 0;      // bytes of records: the lines' and their links', and the entry opened after them
  bool textShort = false;  // the text became shorter while it was read
};

// Worth it from this many bytes of text on.
inline constexpr uint64_t kPartedReadFrom = uint64_t{8} << 20;

// The open entry (the store's last) is the first line's place; the lines
// join the chain, and the entry after them is left open.
PartedOutcome ReadInParts(const PartedRead& read);

// How many lines the last ReadInParts read (for the tests and the benchmark,
// which must know that the parts were taken).
uint64_t LinesReadInParts();

}  // namespace qor
