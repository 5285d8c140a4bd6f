#pragma once
// ']' and '[': the next and the previous place of the book the text belongs
// to, in the order its side file beside the texts gives (document/BookOrder),
// each a level of its own as a link would be.
#include "document/BookOrder.h"

namespace qor {

// The order beside the text shown; false when there is none.
bool ReadBookOrderBesideText(BookOrder& order);
// The place the page stands at: the last place of the text shown that
// begins at or above the page's first line; -1 when the text has none.
int CurrentBookPlace(const BookOrder& order);
// Moves step places on (1) or back (-1); the bottom row says why not.
void MoveInBookOrder(int step);

}  // namespace qor
