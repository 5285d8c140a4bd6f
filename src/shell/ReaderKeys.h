#pragma once
// The keys readers of less and info reach for, on a text page: '/' and '?'
// search, '=' and Ctrl-G say where the page is, ':' goes to a line, 'm' and
// a quote set and use marks, 'h' lists the levels, ']' and '[' move through
// a book, 'y' and 'Y' copy. None of them had a meaning before; what they
// show on the page or the bottom row goes with the next key.
#include "screen/Input.h"

namespace qor {

inline constexpr uint8_t kKeyCtrlG = 7;

// Takes away what the last reader key left shown, and acts on a reader key;
// true when the event was one (nothing else is to be done with it).
bool HandleReaderKey(const InputEvent& e);

}  // namespace qor
