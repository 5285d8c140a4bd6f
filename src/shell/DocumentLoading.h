#pragma once
// Replacing the document in memory, with what the screen and the levels
// must do around it.
#include <string>

namespace qor {

// Frees the document and the levels' kept texts, then shows an empty page.
void FreeDocument();
// An empty document with the page redrawn and no link selected.
void NewEmptyDocument();
// Loads the pair named by SetTextFile in place of the current document; the
// page is redrawn when asked, the level indicator always. False when the
// text is missing or one of the pair cannot be read; the current document
// then stays as it was.
bool LoadDocument(bool redraw);
// True when the text and, if there is one, its index can be opened; when not,
// a message names the file that cannot be read.
bool DocumentReadable(const std::string& textName);

}  // namespace qor
