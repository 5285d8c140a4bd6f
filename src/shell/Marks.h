#pragma once
// 'm' and a letter mark the page and its selected link; a quote and the
// letter come back to it as a level of its own. Marks last while the program
// runs, each text with its own.
#include <cstdint>

namespace qor {

// The letter of a key for a mark ('a'..'z', 'A'..'Z'), or 0.
char MarkLetter(uint8_t character);
// Marks the page shown under the letter; false for no letter.
bool SetMark(char letter);
// Goes to the mark of the text shown; false when it has none under the letter.
bool GoToMark(char letter);

// The keys: each reads the letter that follows.
void MarkKey();
void GoToMarkKey();

void ResetMarks();

}  // namespace qor
