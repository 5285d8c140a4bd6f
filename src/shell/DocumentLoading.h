#pragma once
// Replacing the document in memory, with what the screen and the levels
// must do around it.
namespace qor {

// Frees the document and the levels' kept texts, then shows an empty page.
void FreeDocument();
// An empty document with the page redrawn and no link selected.
void NewEmptyDocument();
// Loads the pair named by SetTextFile in place of the current document; the
// page is redrawn when asked, the level indicator always.
void LoadDocument(bool redraw);

}  // namespace qor
