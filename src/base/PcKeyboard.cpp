#include "base/PcKeyboard.h"

#include "base/Cp437.h"

namespace qor {

namespace {

// One key's codes on an enhanced PC keyboard: the character (0 for an
// extended key) and scan code, plain and with Shift, Ctrl and Alt. A zero
// pair means the BIOS gives nothing for that combination.
struct KeyCodes {
  DosKey plain, shift, ctrl, alt;
};

constexpr DosKey Ext(uint8_t scan) { return DosKey{0, scan}; }
constexpr DosKey Chr(uint8_t c) { return DosKey{c, 0}; }
constexpr DosKey kNone{};

// Indexed by NamedKey.
constexpr KeyCodes kNamedKeys[] = {
    {Ext(0x3B), Ext(0x54), Ext(0x5E), Ext(0x68)},  // F1
    {Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)}, {Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)},
    {Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)}, {Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)},
    {Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)}, {Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)},
    {Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)}, {Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)},
    {Ext(0x44), Ext(0x5D), Ext(0x67), Ext(0x71)},  // F10
    {Ext(0x85), Ext(0x87), Ext(0x89), Ext(0x8B)},  // F11
    {Ext(0x86), Ext(0x88), Ext(0x8A), Ext(0x8C)},  // F12
    {Ext(0x47), Ext(0x47), Ext(0x77), Ext(0x97)},  // Home
    {Ext(0x48), Ext(0x48), Ext(0x8D), Ext(0x98)},  // Up
    {Ext(0x49), Ext(0x49), Ext(0x84), Ext(0x99)},  // PgUp
    {Ext(0x4B), Ext(0x4B), Ext(0x73), Ext(0x9B)},  // Left
    {Ext(0x4D), Ext(0x4D), Ext(0x74), Ext(0x9D)},  // Right
    {Ext(0x4F), Ext(0x4F), Ext(0x75), Ext(0x9F)},  // End
    {Ext(0x50), Ext(0x50), Ext(0x91), Ext(0xA0)},  // Down
    {Ext(0x51), Ext(0x51), Ext(0x76), Ext(0xA1)},  // PgDn
    {Ext(0x52), Ext(0x52), Ext(0x92), Ext(0xA2)},  // Insert
    {Ext(0x53), Ext(0x53), Ext(0x93), Ext(0xA3)},  // Delete
    {Chr(9), Ext(0x0F), Ext(0x94), Ext(0xA5)},     // Tab
    {Chr(13), Chr(13), Chr(10), Ext(0x1C)},        // Enter
    {Chr(8), Chr(8), Chr(127), Ext(0x0E)},         // Backspace
    {Chr(27), Chr(27), Chr(27), Ext(0x01)},        // Escape
};
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == static_cast<int>(NamedKey::kEscape) + 1);

}  // namespace

namespace {

// The Alt+letter and Alt+digit scan codes: each row of keys from its first code on.
struct AltRow {
  uint8_t firstScanCode;
  const char* keys;  // upper case, as AltKeyLetter gives them
};
constexpr AltRow kAltRows[] = {{0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}, {0x78, "1234567890"}};
constexpr uint8_t kAltMinus = 0x82;
constexpr uint8_t kAltEquals = 0x83;

}  // namespace

uint8_t AltScanCodeFor(char32_t c) {
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  if (c == '-') return kAltMinus;
  if (c == '=') return kAltEquals;
  for (const AltRow& row : kAltRows)
    for (int i = 0; row.keys[i]; ++i)
      if (static_cast<char32_t>(row.keys[i]) == c) return static_cast<uint8_t>(row.firstScanCode + i);
  return 0;
}

char AltKeyLetter(uint8_t scanCode) {
  for (const AltRow& row : kAltRows) {
    int length = 0;
    while (row.keys[length]) ++length;
    if (scanCode >= row.firstScanCode && scanCode < row.firstScanCode + length)
      return row.keys[scanCode - row.firstScanCode];
  }
  return 0;
}

bool IsAltHotkeyScanCode(uint8_t scanCode) { return AltKeyLetter(scanCode) != 0; }

DosKey MapNamedKey(NamedKey key, uint8_t modifiers) {
  const KeyCodes& k = kNamedKeys[static_cast<int>(key)];
  DosKey chosen = kNone;
  // The PC gives one code per key press; Alt wins over Ctrl over Shift.
  if (modifiers & kModAlt)
    chosen = k.alt;
  else if (modifiers & kModCtrl)
    chosen = k.ctrl;
  else if (modifiers & kModShift)
    chosen = k.shift;
  return chosen.IsNone() ? k.plain : chosen;
}

DosKey MapCharacter(char32_t codePoint, uint8_t modifiers) {
  if (modifiers & kModAlt) {
    const uint8_t scan = AltScanCodeFor(codePoint);
    if (scan != 0) return Ext(scan);
  }
  if (modifiers & kModCtrl) {
    if (codePoint >= 'a' && codePoint <= 'z') return Chr(static_cast<uint8_t>(codePoint - 'a' + 1));
    if (codePoint >= 'A' && codePoint <= 'Z') return Chr(static_cast<uint8_t>(codePoint - 'A' + 1));
    if (codePoint == '[') return Chr(27);
    if (codePoint == '\\') return Chr(28);
    if (codePoint == ']') return Chr(29);
  }
  if (codePoint < 0x20) return MapControlByte(static_cast<uint8_t>(codePoint), modifiers & ~kModCtrl);
  if (codePoint == 0x7F) return MapNamedKey(NamedKey::kBackspace, modifiers);
  const int b = UnicodeToCp437(codePoint);
  return b > 0 ? Chr(static_cast<uint8_t>(b)) : kNone;
}

DosKey MapControlByte(uint8_t byte, uint8_t modifiers) {
  switch (byte) {
    case 0x7F:
    case 0x08: return MapNamedKey(NamedKey::kBackspace, modifiers);
    case 0x0D: return MapNamedKey(NamedKey::kEnter, modifiers);
    case 0x09: return MapNamedKey(NamedKey::kTab, modifiers);
    case 0x1B: return MapNamedKey(NamedKey::kEscape, modifiers);
    case 0x00: return kNone;  // Ctrl+Space: nothing the program reads
    default: break;
  }
  if (byte < 0x20) return Chr(byte);
  return MapCharacter(byte, modifiers);
}

}  // namespace qor
