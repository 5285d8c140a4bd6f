#pragma once
// The upper-case rule of link targets and the case-free search: ASCII
// letters and the code page 437 letters ä ö ü é å ç æ ñ.
#include <cstdint>

#include "base/Cp437.h"

namespace qor {

constexpr uint8_t UpperCase(uint8_t c) {
  switch (c) {
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0xA4: return 0xA5;  // ñ
    default: return UpperAscii(c);
  }
}

}  // namespace qor
