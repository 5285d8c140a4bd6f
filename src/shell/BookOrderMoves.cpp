/*
 * Steps through a book whose reading order lies in a side file next to the shown text. Each move
 * reads that file afresh, finds the place the top line belongs to, adds the step and shows the
 * place reached. No position is kept between moves: it is derived from the loader's file name and
 * the document's top line, so scrolling or following links changes where the next step starts.
 */
#include "shell/BookOrderMoves.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/LinkStore.h"
#include "document/Loader.h"
#include "platform/machine/FileService.h"
#include "screen/LoadOnDemand.h"
#include "shell/DocumentLoading.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/PositionInfo.h"
#include "shell/ReaderLine.h"

namespace qor {

namespace {

constexpr size_t kLargestSideFile = size_t{1} << 20;
constexpr auto kNoBook = Cp437("Kein Buch: neben dem Text liegt keine Reihenfolge (BUCH.ORD)");
constexpr auto kNotInBook = Cp437("Dieser Text steht nicht in der Reihenfolge des Buches");
constexpr auto kLastPlace = Cp437("Das ist das Ende des Buches");
constexpr auto kFirstPlace = Cp437("Das ist der Anfang des Buches");
constexpr auto kMissing = Cp437("Datei nicht gefunden: ");

std::string SideFileName() { return DirectoryPartOf(TheLoaderState().textFileName) + std::string(kBookOrderFileName); }

// The host file a place's text is, seen from the side file.
bool HostFileOf(const std::string& text, std::string& dosName, std::string& host) {
  // The name is resolved against the side file; dosName serves for loading, host for telling
  // whether two names mean one file.
  return ResolveLinkedName(text, SideFileName(), dosName) && ResolveDosName(dosName, host);
}

// An empty label means the start of the text; nullptr means that no line holds the label.
Line* AnchorLine(const std::string& label) {
  if (label.empty()) return TheDocument().firstLine;
  char field[kLabelSize + 1] = {};
  label.copy(field, kLabelSize);
  for (Line* l = TheDocument().firstLine; l; l = l->next)
    if (HoldsAnchor(*l, field)) return l;
  return nullptr;
}

void ShowPlace(const BookPlace& place, bool sameText, const std::string& dosName) {
  if (sameText) {
    PushJumpLevel(true);
  } else {
    // Tested before anything changes, so an unreadable target leaves the jump levels and the shown
    // text alone.
    if (!DocumentReadable(dosName)) return;
    PushJumpLevel(false);
    SetTextFile(dosName);
    LoadDocument(PageRedraw::kByCaller);
  }
  // The anchor may stand in a part not yet read, so the load must be complete before the search.
  CompleteLoadBehindWaitBox();
  Line* line = AnchorLine(place.label);
  SetTopLine(line ? line : TheDocument().firstLine);
  RedrawPage();
  ShowLevelIndicator();
  RequestFirstLinkSelection();
}

}  // namespace

bool ReadBookOrderBesideText(BookOrder& order) {
  const std::string name = SideFileName();
  if (!FileExists(name)) return false;
  InputFile file;
  if (!file.Open(name, 4096)) return false;
  std::string bytes;
  uint8_t block[4096];
  // Reading stops once 1 MiB is collected; what was read until then is still parsed.
  for (size_t n; (n = file.ReadBlock(block, sizeof block)) > 0 && bytes.size() < kLargestSideFile;)
    bytes.append(reinterpret_cast<const char*>(block), n);
  file.Close();
  return ParseBookOrder(bytes, order);
}

int CurrentBookPlace(const BookOrder& order) {
  std::string shownHost;
  if (!ResolveDosName(TheLoaderState().textFileName, shownHost)) return -1;
  CompleteLoadBehindWaitBox();
  const uint32_t top = LineNumberOf(TheDocument().topLine);
  int current = -1;
  uint32_t currentLine = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    std::string dosName, host;
    if (!HostFileOf(order[i].text, dosName, host) || host != shownHost) continue;
    const Line* line = AnchorLine(order[i].label);
    if (!line) continue;
    const uint32_t number = LineNumberOf(line);
    // The nearest place above the page; the first of several on one line.
    if (number <= top && (current < 0 || number > currentLine)) {
      current = static_cast<int>(i);
      currentLine = number;
    }
  }
  return current;
}

void MoveInBookOrder(int step) {
  BookOrder order;
  if (!ReadBookOrderBesideText(order) || order.empty()) {
    ShowReaderLine(kNoBook);
    return;
  }
  const int current = CurrentBookPlace(order);
  if (current < 0) {
    ShowReaderLine(kNotInBook);
    return;
  }
  const int next = current + step;
  if (next < 0 || next >= static_cast<int>(order.size())) {
    if (step > 0)
      ShowReaderLine(kLastPlace);
    else
      ShowReaderLine(kFirstPlace);
    return;
  }
  const BookPlace& place = order[static_cast<size_t>(next)];
  std::string dosName, host, shownHost;
  if (!HostFileOf(place.text, dosName, host)) {
    ShowReaderLine(std::string(kMissing.view()) + place.text);
    return;
  }
  // Host names are compared because differently written names can resolve to one file, which then
  // needs no reload.
  const bool sameText = ResolveDosName(TheLoaderState().textFileName, shownHost) && host == shownHost;
  ShowPlace(place, sameText, dosName);
}

}  // namespace qor
