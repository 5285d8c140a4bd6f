#pragma once
// The code stream rules in their plainest form, as a model to compare the
// decoder with: sub-blocks fetched when a code needs a byte of one, a code
// read a byte at a time, strings walked through prefix and suffix tables
// onto a stack, one pixel after the other into the row.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/FileService.h"

namespace qor::test {

struct ReferenceResult {
  std::string fault = "ok";   // the fault text, or "ok" at the end code
  std::vector<uint8_t> rows;  // every complete row, one after the other
  size_t rowCount = 0;
};

class ReferenceLzw {
 public:
  explicit ReferenceLzw(InputFile& file) : file_(file) {}

  ReferenceResult Decode(uint16_t width) {
    ReferenceResult r;
    r.fault = Run(width, r);
    return r;
  }

 private:
  // Fetches the next sub-block; the two texts name a terminator met before
  // the end code and a sub-block cut short by the end of the file. Past the
  // end of the file the previous length byte counts again.
  bool Fetch(const char* terminator, const char* shortBlock) {
    uint8_t n = 0;
    if (!file_.ReadByte(n)) n = lastLength_;
    lastLength_ = n;
    if (n == 0) return Fail(terminator);
    if (file_.ReadBlock(block_, n) < n) return Fail(shortBlock);
    count_ = n;
    index_ = 0;
    return true;
  }
  bool Fail(const char* text) {
    fault_ = text;
    return false;
  }
  bool Advance(const char* terminator, const char* shortBlock) {
    ++index_;
    if (index_ >= count_ && !Fetch(terminator, shortBlock)) return false;
    current_ = block_[index_];
    return true;
  }
  bool ReadCode(int size, unsigned& code) {
    if (bitPos_ == 8) {
      if (!Advance("Unexpected end of file 1", "Unexpected end of file 2")) return false;
      bitPos_ = 0;
    }
    code = current_;
    const int total = bitPos_ + size;
    if (total <= 8) {
      current_ = static_cast<uint8_t>(current_ >> size);
      bitPos_ = total;
      return true;
    }
    if (!Advance("Unexpected end of file 3", "Unexpected end of file 4")) return false;
    code |= static_cast<unsigned>(current_) << (8 - bitPos_);
    if (total <= 16) {
      bitPos_ = total - 8;
      current_ = static_cast<uint8_t>(current_ >> bitPos_);
      return true;
    }
    if (!Advance("Unexpected end of file 5", "Unexpected end of file 6")) return false;
    code |= static_cast<unsigned>(current_) << (16 - bitPos_);
    bitPos_ = total - 16;
    current_ = static_cast<uint8_t>(current_ >> bitPos_);
    return true;
  }

  std::string Run(uint16_t width, ReferenceResult& r) {
    uint8_t s = 0;
    if (!file_.ReadByte(s)) return "Bad initial code";
    if (s < 2 || s > 8) return "Bad symbol size";
    const int clear = 1 << s, end = clear + 1;
    int next = clear + 2, size = s + 1, limit = 1 << size;
    int old = -1, first = -1;
    std::vector<uint16_t> prefix(4096, 0);
    std::vector<uint8_t> suffix(4096, 0), stack;
    std::vector<uint8_t> row;
    for (;;) {
      unsigned raw = 0;
      if (!ReadCode(size, raw)) return fault_;
      const int code = static_cast<int>(raw & ((1u << size) - 1));
      if (code == end) return "ok";
      if (code > next) return "Bad code (ici)";
      if (code == clear) {
        next = clear + 2;
        size = s + 1;
        limit = 1 << size;
        old = first = -1;
        continue;
      }
      stack.clear();
      int c = code;
      if (code == next) {
        if (old < 0) return "Bad first code (here)";
        stack.push_back(static_cast<uint8_t>(first));
        c = old;
      }
      while (c >= clear) {
        stack.push_back(suffix[c]);
        c = prefix[c];
      }
      first = c;
      stack.push_back(static_cast<uint8_t>(first));
      for (size_t k = stack.size(); k-- > 0;) {
        if (!width) break;
        row.push_back(stack[k]);
        if (row.size() == width) {
          r.rows.insert(r.rows.end(), row.begin(), row.end());
          ++r.rowCount;
          row.clear();
        }
      }
      if (next < 4096 && old >= 0) {
        prefix[next] = static_cast<uint16_t>(old);
        suffix[next] = static_cast<uint8_t>(first);
        ++next;
        if (next >= limit && size < 12) limit = 1 << ++size;
      }
      old = code;
    }
  }

  InputFile& file_;
  uint8_t block_[255] = {};
  int count_ = 0, index_ = -1, bitPos_ = 8;
  uint8_t current_ = 0, lastLength_ = 0;
  std::string fault_;
};

}  // namespace qor::test
