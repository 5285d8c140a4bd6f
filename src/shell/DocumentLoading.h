#pragma once
// Replacing the document in memory, with what the screen and the levels
// must do around it.
#include <cstdint>
#include <string>

namespace qor {

// Frees the document and the levels' kept texts, then shows an empty page.
void FreeDocument();
// An empty document with the page redrawn and no link selected.
void NewEmptyDocument();
// Who draws the page after a load: the load itself, or the caller, who has
// more to change first.
enum class PageRedraw : uint8_t { kAfterLoading, kByCaller };
// Loads the pair named by SetTextFile in place of the current document; the
// level indicator is drawn always. False when the text is missing or one of
// the pair cannot be read; the current document then stays as it was.
bool LoadDocument(PageRedraw redraw);
// As LoadDocument, but only the first page is read; the main loop reads the
// rest in its idle turns (LoadMore), a command that needs more reads on
// (LoadOnDemand.h). Following a link, "Text Laden" and going back load so.
bool OpenDocument(PageRedraw redraw);
// As OpenDocument without the redraw (start-up, behind the wait box).
void LoadFirstPage();
// The text shown has turned out shorter than when it was read (cut short,
// or no longer readable): "Datei kann nicht gelesen werden" with its name,
// once for the text; what was read stays.
void ReportTextFault();
// True when the text and, if there is one, its index can be opened; when not,
// a message names the file that cannot be read.
bool DocumentReadable(const std::string& textName);

}  // namespace qor
