#include "shell/DocumentLoading.h"

#include "document/Document.h"
#include "document/Loader.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"

namespace qor {

void FreeDocument() {
  FreeDocumentLines();
  CompactLevels();
  NewEmptyDocument();
}

void NewEmptyDocument() {
  StartEmptyDocument();
  ResetLinkCursor();
  RedrawPage();
}

void LoadDocument(PageRedraw redraw) {
  if (!TextFileExists()) {
    ShowLevelIndicator();
    return;
  }
  FreeDocument();
  switch (ReadDocumentFiles()) {
    case LoadOutcome::kCannotOpen:
      ShowLevelIndicator();
      return;
    case LoadOutcome::kRejected:
      return;
    case LoadOutcome::kLoaded:
      break;
  }
  if (redraw == PageRedraw::kAfterLoading) RedrawPage();
  ShowLevelIndicator();
}

void LoadFirstPage() {
  if (!TextFileExists()) {
    ShowLevelIndicator();
    return;
  }
  FreeDocument();
  if (ReadFirstPage() == LoadOutcome::kRejected) return;
  ShowLevelIndicator();
}

}  // namespace qor
