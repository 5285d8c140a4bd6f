#include "platform/terminal/TerminalKeyMap.h"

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
    {Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)},
    {Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)},
    {Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)},
    {Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)},
    {Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)},
    {Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)},
    {Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)},
    {Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)},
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

// Alt+key scan codes of the US layout, by the unshifted ASCII key.
uint8_t AltScanCodeFor(char32_t c) {
  static constexpr char kRows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kStarts[3] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (static_cast<char32_t>(kRows[r][i]) == c) return static_cast<uint8_t>(kStarts[r] + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

uint8_t ModifiersFromParameter(int parameter) {
  if (parameter <= 1) return 0;
  const int bits = parameter - 1;
  uint8_t m = 0;
  if (bits & 1) m |= kModShift;
  if (bits & 2) m |= kModAlt;
  if (bits & 4) m |= kModCtrl;
  return m;
}

DosKey MapNamedKey(NamedKey key, uint8_t modifiers) {
  const KeyCodes& k = kNamedKeys[static_cast<int>(key)];
  DosKey chosen = kNone;
  // The PC gives one code per key press; Alt wins over Ctrl over Shift.
  if (modifiers & kModAlt) chosen = k.alt;
  else if (modifiers & kModCtrl) chosen = k.ctrl;
  else if (modifiers & kModShift) chosen = k.shift;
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

bool NamedKeyForTilde(int number, NamedKey& key) {
  switch (number) {
    case 1: case 7: key = NamedKey::kHome; return true;
    case 2: key = NamedKey::kInsert; return true;
    case 3: key = NamedKey::kDelete; return true;
    case 4: case 8: key = NamedKey::kEnd; return true;
    case 5: key = NamedKey::kPgUp; return true;
    case 6: key = NamedKey::kPgDn; return true;
    case 11: key = NamedKey::kF1; return true;
    case 12: key = NamedKey::kF2; return true;
    case 13: key = NamedKey::kF3; return true;
    case 14: key = NamedKey::kF4; return true;
    case 15: key = NamedKey::kF5; return true;
    case 17: key = NamedKey::kF6; return true;
    case 18: key = NamedKey::kF7; return true;
    case 19: key = NamedKey::kF8; return true;
    case 20: key = NamedKey::kF9; return true;
    case 21: key = NamedKey::kF10; return true;
    case 23: key = NamedKey::kF11; return true;
    case 24: key = NamedKey::kF12; return true;
    default: return false;
  }
}

bool NamedKeyForFinal(char final, NamedKey& key, uint8_t& extraModifiers) {
  extraModifiers = 0;
  switch (final) {
    case 'A': key = NamedKey::kUp; return true;
    case 'B': key = NamedKey::kDown; return true;
    case 'C': key = NamedKey::kRight; return true;
    case 'D': key = NamedKey::kLeft; return true;
    case 'H': key = NamedKey::kHome; return true;
    case 'F': key = NamedKey::kEnd; return true;
    case 'P': key = NamedKey::kF1; return true;
    case 'Q': key = NamedKey::kF2; return true;
    case 'R': key = NamedKey::kF3; return true;
    case 'S': key = NamedKey::kF4; return true;
    case 'Z': key = NamedKey::kTab; extraModifiers = kModShift; return true;
    // rxvt: Shift+arrows as CSI a..d, Ctrl+arrows as SS3 a..d (the caller adds Ctrl).
    case 'a': key = NamedKey::kUp; extraModifiers = kModShift; return true;
    case 'b': key = NamedKey::kDown; extraModifiers = kModShift; return true;
    case 'c': key = NamedKey::kRight; extraModifiers = kModShift; return true;
    case 'd': key = NamedKey::kLeft; extraModifiers = kModShift; return true;
    default: return false;
  }
}

bool KeypadCharacterForSs3(char final, uint8_t& character) {
  if (final == 'M') { character = 13; return true; }
  if (final == 'X') { character = '='; return true; }
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final >= 'j' && final <= 'y') {
    character = static_cast<uint8_t>(kKeypad[final - 'j']);
    return true;
  }
  return false;
}

bool NamedKeyForKittyCode(uint32_t code, NamedKey& key) {
  switch (code) {
    case 9: key = NamedKey::kTab; return true;
    case 13: case 57414: key = NamedKey::kEnter; return true;  // Enter, keypad Enter
    case 8: case 127: key = NamedKey::kBackspace; return true;
    case 27: key = NamedKey::kEscape; return true;
    case 57417: key = NamedKey::kLeft; return true;
    case 57418: key = NamedKey::kRight; return true;
    case 57419: key = NamedKey::kUp; return true;
    case 57420: key = NamedKey::kDown; return true;
    case 57421: key = NamedKey::kPgUp; return true;
    case 57422: key = NamedKey::kPgDn; return true;
    case 57423: key = NamedKey::kHome; return true;
    case 57424: key = NamedKey::kEnd; return true;
    case 57425: key = NamedKey::kInsert; return true;
    case 57426: key = NamedKey::kDelete; return true;
    default: return false;
  }
}

bool KittyKeypadCharacter(uint32_t code, uint8_t& character) {
  static constexpr char kKeypad[] = "0123456789./*-+";  // 57399 .. 57413
  if (code >= 57399 && code <= 57413) {
    character = static_cast<uint8_t>(kKeypad[code - 57399]);
    return true;
  }
  if (code == 57415) { character = '='; return true; }
  if (code == 57416) { character = ','; return true; }
  return false;
}

bool IsAltHotkeyScanCode(uint8_t scanCode) {
  return (scanCode >= 0x10 && scanCode <= 0x19) || (scanCode >= 0x1E && scanCode <= 0x26) ||
         (scanCode >= 0x2C && scanCode <= 0x32) || (scanCode >= 0x78 && scanCode <= 0x81);
}

}  // namespace qor
