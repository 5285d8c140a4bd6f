/*
 * Stateless lookups that turn the numbers and final letters of escape sequences into PC keys,
 * keypad characters and modifier bits. A lookup that does not know its code returns false and
 * leaves the key or character argument untouched, so callers must test the result before they read
 * it. A key and its modifiers come from separate calls and have to be combined by the caller. The
 * two kitty lookups accept disjoint sets of codes, so they can be tried in either order.
 */
#include "platform/terminal/TerminalKeyMap.h"

namespace qor {

// The parameter is a bit set plus one: 6 gives 5, which is Shift and Ctrl. Values of 1 or less,
// among them the parser's -1 for an empty parameter, mean no modifiers. Higher bits are ignored,
// so 9 (Meta alone) also gives 0.
uint8_t ModifiersFromParameter(int parameter) {
  if (parameter <= 1) return 0;
  const int bits = parameter - 1;
  uint8_t m = 0;
  if (bits & 1) m |= kModShift;
  if (bits & 2) m |= kModAlt;
  if (bits & 4) m |= kModCtrl;
  return m;
}

// Home and End have two numbers each because terminals differ. The numbering has gaps: 9, 10, 16
// and 22 name no key here and return false.
bool NamedKeyForTilde(int number, NamedKey& key) {
  switch (number) {
    case 1:
    case 7: key = NamedKey::kHome; return true;
    case 2: key = NamedKey::kInsert; return true;
    case 3: key = NamedKey::kDelete; return true;
    case 4:
    case 8: key = NamedKey::kEnd; return true;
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
  // Cleared before the switch, so the caller may OR it in even for letters that imply no modifier,
  // or after a false result.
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
    // Back-tab has a letter of its own, so its Shift comes from the letter and not from a modifier
    // parameter.
    case 'Z':
      key = NamedKey::kTab;
      extraModifiers = kModShift;
      return true;
    // rxvt: Shift+arrows as CSI a..d, Ctrl+arrows as SS3 a..d (the caller adds Ctrl).
    case 'a':
      // Only the letter is visible here, not the introducer, so a to d report Shift for SS3 as
      // well as for CSI.
      key = NamedKey::kUp;
      extraModifiers = kModShift;
      return true;
    case 'b':
      key = NamedKey::kDown;
      extraModifiers = kModShift;
      return true;
    case 'c':
      key = NamedKey::kRight;
      extraModifiers = kModShift;
      return true;
    case 'd':
      key = NamedKey::kLeft;
      extraModifiers = kModShift;
      return true;
    default: return false;
  }
}

bool KeypadCharacterForSs3(char final, uint8_t& character) {
  if (final == 'M') {
    character = 13;
    return true;
  }
  if (final == 'X') {
    character = '=';
    return true;
  }
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  // The range j to y has 16 letters, one for each character of the table: 'p' is 6 after 'j' and
  // gives '0'. Change the bounds and the table together.
  if (final >= 'j' && final <= 'y') {
    character = static_cast<uint8_t>(kKeypad[final - 'j']);
    return true;
  }
  return false;
}

bool NamedKeyForKittyCode(uint32_t code, NamedKey& key) {
  switch (code) {
    case 9: key = NamedKey::kTab; return true;
    case 13:
    case 57414: key = NamedKey::kEnter; return true;  // Enter, keypad Enter
    case 8:
    case 127: key = NamedKey::kBackspace; return true;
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
  // Fifteen codes index fifteen characters: 57409 gives index 10, the '.'. The next code, 57414,
  // is keypad Enter and belongs to NamedKeyForKittyCode.
  if (code >= 57399 && code <= 57413) {
    character = static_cast<uint8_t>(kKeypad[code - 57399]);
    return true;
  }
  if (code == 57415) {
    character = '=';
    return true;
  }
  if (code == 57416) {
    character = ',';
    return true;
  }
  return false;
}

}  // namespace qor
