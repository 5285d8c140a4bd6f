#pragma once
// Terminal key sequences: which key of the PC keyboard (base/PcKeyboard.h)
// each escape sequence and kitty key code stands for.
#include <cstdint>

#include "base/PcKeyboard.h"

namespace qor {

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

}  // namespace qor
