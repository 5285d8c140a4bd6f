#include "shell/DocumentLoading.h"

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "document/Loader.h"
#include "platform/machine/FileService.h"
#include "screen/MessageBoxes.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"

namespace qor {

namespace {

constexpr auto kUnreadable = Cp437("Datei kann nicht gelesen werden");
// A message box line must stay within the screen.
constexpr size_t kShownNameLimit = 70;

bool Openable(const std::string& name) {
  InputFile file;
  const bool opened = file.Open(name, 1);
  file.Close();
  return opened;
}

// Both files are tried before anything is freed: a file that exists but
// cannot be read (no permission, say) must not cost the page on the screen.
void ShowUnreadable(const std::string& name) {
  std::string shown = name;
  if (shown.size() > kShownNameLimit) shown = "..." + shown.substr(shown.size() - (kShownNameLimit - 3));
  ShowMessage(kUnreadable.view(), shown);
}

bool PairReadable(const std::string& textName, const std::string& indexName) {
  const std::string* refused = nullptr;
  if (!Openable(textName))
    refused = &textName;
  else if (!indexName.empty() && FileExists(indexName) && !Openable(indexName))
    refused = &indexName;
  if (!refused) return true;
  ShowUnreadable(*refused);
  return false;
}

}  // namespace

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

void ReportTextFault() {
  if (TakeTextFault()) ShowUnreadable(TheLoaderState().textFileName);
}

bool DocumentReadable(const std::string& textName) { return PairReadable(textName, IndexFileNameFor(textName)); }

namespace {

// The pair named by SetTextFile in place of the current document: all of
// it, or the page and the line after it (for the scroll arrow).
bool ReadPair(PageRedraw redraw, bool whole) {
  if (!TextFileExists() || !PairReadable(TheLoaderState().textFileName, TheLoaderState().indexFileName)) {
    ShowLevelIndicator();
    return false;
  }
  FreeDocument();
  switch (whole ? ReadDocumentFiles() : ReadFirstLines(kPageRows + 1)) {
    case LoadOutcome::kCannotOpen: ShowLevelIndicator(); return false;
    case LoadOutcome::kRejected: return true;
    case LoadOutcome::kLoaded: break;
  }
  if (redraw == PageRedraw::kAfterLoading) RedrawPage();
  ShowLevelIndicator();
  return true;
}

}  // namespace

bool LoadDocument(PageRedraw redraw) { return ReadPair(redraw, true); }

bool OpenDocument(PageRedraw redraw) { return ReadPair(redraw, false); }

void LoadFirstPage() { ReadPair(PageRedraw::kByCaller, false); }

}  // namespace qor
