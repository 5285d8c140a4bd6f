#include "document/LoadOnDemand.h"

#include "document/Document.h"
#include "document/Loader.h"

namespace qor {

namespace {

LoadWait wait;

bool LinesFollow(const Line* line, int count) {
  for (int i = 0; i < count && line; ++i) line = line->next;
  return line != nullptr;
}

}  // namespace

void SetLoadWait(LoadWait installed) { wait = installed; }

void BeginLoadWait() {
  if (wait.begin) wait.begin();
}

void EndLoadWait() {
  if (wait.end) wait.end();
}

void CompleteLoadBehindWaitBox() {
  if (!LoadInProgress()) return;
  BeginLoadWait();
  CompleteLoad();
  EndLoadWait();
}

void EnsureLinesAfter(const Line* line, int count) {
  if (!line || !LoadInProgress() || LinesFollow(line, count)) return;
  // A page's worth is one slice away, read at once without the box; only
  // lines with very many links make it more.
  LoadMore();
  if (!LinesFollow(line, count)) CompleteLoadBehindWaitBox();
}

void EnsureSectionLoaded(const Line* line) {
  if (!line || !LoadInProgress()) return;
  while (line && !line->sectionBreak) line = line->next;
  if (!line) CompleteLoadBehindWaitBox();
}

}  // namespace qor
