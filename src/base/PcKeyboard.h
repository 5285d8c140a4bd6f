#pragma once
// The PC keyboard as the BIOS reported it: a code page 437 character, or
// character 0 and the scan code of the key with its modifiers (the codes an
// enhanced keyboard gives for Shift, Ctrl and Alt).
#include <cstdint>

namespace qor {

// Extended key scan codes the program uses.
enum ScanCode : uint8_t {
  kScanShiftTab = 0x0F,
  kScanF1 = 0x3B,
  kScanF9 = 0x43,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanDel = 0x53,
  kScanCtrlPgDn = 0x76,
  kScanCtrlPgUp = 0x84,
};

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
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kInsert,
  kDelete,
  kTab,
  kEnter,
  kBackspace,
  kEscape,
};

// The DOS key of a named key with modifiers. Modifier combinations a PC
// has no code for fall back to the key without them.
DosKey MapNamedKey(NamedKey key, uint8_t modifiers);

// A typed Unicode character with modifiers: Alt+letter and Alt+digit give the
// Alt scan codes, Ctrl+letter the control character, anything else its code
// page 437 form; characters without one give none.
DosKey MapCharacter(char32_t codePoint, uint8_t modifiers);

// A single byte typed on its own (ground state): control bytes as the PC
// keyboard gives them (DEL and BS are Backspace, CR is Enter).
DosKey MapControlByte(uint8_t byte, uint8_t modifiers);

// The PC's Alt+key scan code of a letter, digit, '-' or '='; 0 for any other key.
uint8_t AltScanCodeFor(char32_t c);
// The letter or digit (upper case) of an Alt+letter or Alt+digit scan code; 0 for any other.
char AltKeyLetter(uint8_t scanCode);
// The scan code is one of the Alt+letter or Alt+digit codes of the menus.
bool IsAltHotkeyScanCode(uint8_t scanCode);

}  // namespace qor
