#pragma once
// A command that needs more of the document than a load spread over the
// main loop's idle turns has read so far first completes the load behind the
// wait box ("Datei wird geladen.", "Bitte warten."); then it goes on as if
// the whole document had been there from the start.
#include "platform/machine/WindowService.h"

namespace qor {

struct Line;

// The wait box of a load (columns 22-57, rows 9-15, yellow on red), and
// taking it off again.
Window OpenWaitBox();
void CloseWaitBox(Window box);

// Reads the rest of the document behind the wait box, if a load is under way.
void CompleteLoadBehindWaitBox();
// Makes sure that count lines follow line, or that the document has ended:
// a page's worth comes with the next slice of the load, more behind the box.
void EnsureLinesAfter(const Line* line, int count);
// Makes sure that the section of line is there up to its end.
void EnsureSectionLoaded(const Line* line);

}  // namespace qor
