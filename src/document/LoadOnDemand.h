#pragma once
// A command that needs more of the document than a load spread over the
// main loop's idle turns has read so far first completes the load, with the
// installed wait around it (the wait box, screen/WaitBox.h); then it goes on
// as if the whole document had been there from the start.
#include "document/Document.h"
#include "document/Loader.h"

namespace qor {

// What is shown while the rest of a document is read at once: begin before
// the reading, end after it. Stays installed until replaced.
struct LoadWait {
  void (*begin)() = nullptr;
  void (*end)() = nullptr;
};
void SetLoadWait(LoadWait wait);

// Reads the rest of the document behind the wait, if a load is under way.
void CompleteLoadBehindWaitBox();
// Makes sure that count lines follow line, or that the document has ended:
// a page's worth comes with the next slice of the load, more behind the wait.
void EnsureLinesAfter(const Line* line, int count);
// Makes sure that the section of line is there up to its end.
void EnsureSectionLoaded(const Line* line);

// The first line from line on for which test holds, reading on while a
// load is under way and the lines read so far hold none: a slice at once,
// then slice after slice behind the wait, only as far as needed. Null when
// the document has none.
template <typename Test>
Line* FindReadingOn(Line* line, Test test);

// The installed wait, for a reading that takes more than a slice.
void BeginLoadWait();
void EndLoadWait();

template <typename Test>
Line* FindReadingOn(Line* line, Test test) {
  Line* searched = nullptr;
  bool sliced = false, waiting = false;
  for (;;) {
    for (; line; line = line->next) {
      if (test(*line)) {
        if (waiting) EndLoadWait();
        return line;
      }
      searched = line;
    }
    if (!LoadInProgress()) break;
    if (sliced && !waiting) {
      BeginLoadWait();
      waiting = true;
    }
    sliced = true;
    LoadMore();
    line = searched ? static_cast<Line*>(searched->next) : TheDocument().firstLine;
  }
  if (waiting) EndLoadWait();
  return nullptr;
}

}  // namespace qor
