#pragma once
// Terminal key sequences as the PC keyboard reported them: a code page 437
// character, or character 0 and the BIOS scan code of the key with its
// modifiers (the codes an enhanced keyboard gives for Shift, Ctrl and Alt).
#include <cstdint>

namespace qor {

// Modifier bits as the parser collects them (not the BIOS shift-state byte).
enum KeyModifier : uint8_t {
  kModShift = 1,
  kModAlt = 2,
  kModCtrl = 4,
};

struct DosKey {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  // The key stands for nothing on a PC (no code page 437 form, no scan code).
  bool IsNone() const { return character == 0 && scanCode == 0; }
};

// Keys that terminals send as sequences.
enum class NamedKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kInsert, kDelete,
  kTab, kEnter, kBackspace, kEscape,
};

// The DOS key of a named key with modifiers. Modifier combinations a PC
// has no code for fall back to the key without them.
DosKey MapNamedKey(NamedKey key, uint8_t modifiers);

// A typed Unicode character with modifiers: Alt+letter and Alt+digit give the
// Alt scan codes, Ctrl+letter the control character, anything else its code
// page 437 form; characters without one give none.
DosKey MapCharacter(char32_t codePoint, uint8_t modifiers);
// The PC's Alt+key scan code of a letter, digit, '-' or '='; 0 for any other key.
uint8_t AltScanCodeFor(char32_t c);

// A single byte typed on its own (ground state): control bytes as the PC
// keyboard gives them (DEL and BS are Backspace, CR is Enter).
DosKey MapControlByte(uint8_t byte, uint8_t modifiers);

// xterm's CSI number ~ keys (also rxvt, the Linux console and tmux).
bool NamedKeyForTilde(int number, NamedKey& key);
// CSI and SS3 final letters for cursor and function keys (A-D, H, F, P-S, Z).
bool NamedKeyForFinal(char final, NamedKey& key, uint8_t& extraModifiers);
// SS3 keypad in application mode (ESC O j..y, ESC O M); false if none.
bool KeypadCharacterForSs3(char final, uint8_t& character);
// Kitty keyboard protocol key codes that are not plain characters.
bool NamedKeyForKittyCode(uint32_t code, NamedKey& key);
// The kitty key code is one of the keypad digits/operators; gives its character.
bool KittyKeypadCharacter(uint32_t code, uint8_t& character);

// xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8 ...).
uint8_t ModifiersFromParameter(int parameter);

// The scan code is one of the Alt+letter or Alt+digit codes of the menus.
bool IsAltHotkeyScanCode(uint8_t scanCode);

}  // namespace qor
