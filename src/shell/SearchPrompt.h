#pragma once
// Searching as readers of less do: '/' forward and '?' backward from the
// page, through the whole text, with a prompt on the bottom row; the page
// follows the first hit while the text is typed, and every hit on the page
// is shown in its own colour until a key that is no search key.
#include <string>
#include <string_view>

namespace qor {

// The prompt for the direction; an empty text repeats the last search in it.
void SearchPromptKey(bool backward);
// Smart case: a text without capitals matches any case, one with a capital
// only as written.
bool SearchIgnoresCase(std::string_view text);
// The hits are shown on the page.
bool SearchHitsShown();
// The page as it is without the hits' colour.
void ClearSearchHits();

void ResetSearchPrompt();

}  // namespace qor
