#pragma once
// Looking for a piece of text in the current section, from the line below
// the page's first line on; a hit becomes the page's first line.
#include <string_view>

namespace qor {

inline constexpr int kSearchTextSize = 21;

struct SearchRequest {
  char searchText[kSearchTextSize] = {};  // ends at the first 0, or fills all 21 characters
  bool ignoreCase = false;                // "Schreibweise ignorieren"
};
const SearchRequest& TheSearchRequest();
// The text and the case rule that N and the next search use.
void SetSearchRequest(const SearchRequest& r);

// The dialog " Text suchen " and, when it is confirmed, the search.
void SearchCommand();
// Edits a copy of the request; true when cancelled (ESC), false when
// confirmed (F10), and only then is the request changed.
bool SearchDialog(std::string_view title, SearchRequest& request);
// The search with the stored request; nothing when its text is empty.
void SearchAgain();

void ResetTextSearch();

}  // namespace qor
