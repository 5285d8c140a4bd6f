#pragma once
// UTF-8 as the terminal's input and the program's texts are decoded: one
// byte at a time, only the shortest form of a code point, no surrogates,
// nothing above U+10FFFF.
#include <cstdint>

namespace qor {

// A sequence begun and not yet finished.
struct Utf8Decoder {
  char32_t value = 0;
  char32_t minimum = 0;  // smallest code point of the sequence's length
  int remaining = 0;     // continuation bytes still to come
};

enum class Utf8Step : uint8_t {
  kNeedMore,    // the byte began or continued a sequence, or was dropped
  kComplete,    // cp holds the character the byte completed
  kSingleByte,  // an ASCII byte or control, standing alone
};

// One byte. An unfinished sequence before an ASCII byte or a new lead byte
// is dropped, and so are stray continuation bytes, bytes that never begin
// a sequence (C0, C1, F5-FF), overlong forms and surrogates: each of these
// gives kNeedMore with nothing remaining.
constexpr Utf8Step StepUtf8(Utf8Decoder& d, uint8_t b, char32_t& cp) {
  if (d.remaining > 0) {
    if ((b & 0xC0) == 0x80) {
      d.value = (d.value << 6) | (b & 0x3F);
      if (--d.remaining > 0) return Utf8Step::kNeedMore;
      cp = d.value;
      const bool valid = cp >= d.minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      return valid ? Utf8Step::kComplete : Utf8Step::kNeedMore;
    }
    d.remaining = 0;
  }
  if (b < 0x80) return Utf8Step::kSingleByte;
  if (b >= 0xC2 && b <= 0xDF) {
    d.value = b & 0x1F;
    d.remaining = 1;
    d.minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.value = b & 0x0F;
    d.remaining = 2;
    d.minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.value = b & 0x07;
    d.remaining = 3;
    d.minimum = 0x10000;
  }
  return Utf8Step::kNeedMore;
}

}  // namespace qor
