#include "shell/SearchPrompt.h"

#include "base/ProgramState.h"
#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "platform/machine/WindowService.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/ReaderLine.h"
#include "shell/TextSearch.h"

namespace qor {

namespace {

constexpr int kPromptWidth = 40;
constexpr auto kNotFound = Cp437("Nicht gefunden: ");
constexpr auto kNotFoundNote = Cp437("nicht gefunden");

struct SearchPromptState {
  std::string lastText;      // the last search taken with Enter
  std::string shownPattern;  // the hits painted on the page, folded
  bool shownIgnoreCase = false;
  bool hitsShown = false;
};
SearchPromptState state;

bool IsCapital(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  switch (c) {
    case 0x8E:
    case 0x99:
    case 0x9A:
    case 0x90:
    case 0x8F:
    case 0x80:
    case 0x92:
    case 0xA5: return true;
    default: return false;
  }
}

std::string Folded(std::string_view text, bool ignoreCase) {
  std::string out(text);
  if (ignoreCase)
    for (char& c : out) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return out;
}

// Where the page was when the prompt opened, to go back to on ESC.
struct PagePlace {
  Line* top = nullptr;
  LinkCursor cursor;
  Line* selectedLine = nullptr;  // the line of the selected link
};

PagePlace CurrentPlace() {
  PagePlace place{TheDocument().topLine, TheLinkCursor(), nullptr};
  if (place.cursor.selected && place.cursor.row >= 1 && place.cursor.row <= kPageRows)
    place.selectedLine = ThePageState().pageLines[place.cursor.row];
  return place;
}

// The page from top on; the link selected before stays selected while its
// line is still on the page.
void ShowPageFrom(Line* top, const PagePlace& before) {
  ResetLinkCursor();
  SetTopLine(top);
  RedrawPage();
  if (!before.selectedLine || !before.cursor.link) return;
  for (int r = 1; r <= kPageRows; ++r)
    if (ThePageState().pageLines[r] == before.selectedLine) {
      SelectLinkAt(before.cursor.link->column, r);
      return;
    }
}

void PaintHits(const std::string& pattern, bool ignoreCase) {
  if (pattern.empty()) return;
  const uint8_t attribute = Colour(SearchInverseColour).Attribute();
  bool painted = false;
  for (int r = 1; r <= kPageRows; ++r) {
    const Line* line = ThePageState().pageLines[r];
    if (!line) continue;
    std::string_view cells = StoredCells(*line);
    cells = cells.substr(0, cells.find('\0'));
    const std::string text = Folded(cells, ignoreCase);
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
      Link cellsOfHit;
      cellsOfHit.column = static_cast<uint8_t>(at);
      cellsOfHit.extent = static_cast<uint8_t>(pattern.size() - 1);
      PaintLinkCells(cellsOfHit, r, attribute);
      painted = true;
    }
  }
  if (!painted) return;
  UseWindow(TheScreenLayout().textWindow);
  SnapshotWindow();
  state.shownPattern = pattern;
  state.shownIgnoreCase = ignoreCase;
  state.hitsShown = true;
}

// The line a search starts from: the one after (before) the page's first,
// so that repeating it moves on.
Line* StartLine(Line* top, bool backward) {
  if (!top) return nullptr;
  return backward ? static_cast<Line*>(top->previous) : static_cast<Line*>(top->next);
}

// Shows the first hit from the place; false when there is none.
bool SearchFrom(const PagePlace& place, std::string_view text, bool backward) {
  const bool ignoreCase = SearchIgnoresCase(text);
  const std::string pattern = Folded(text, ignoreCase);
  Line* hit = FindLineWithText(StartLine(place.top, backward), pattern, ignoreCase, backward);
  if (!hit) return false;
  state.hitsShown = false;
  ShowPageFrom(hit, place);
  PaintHits(pattern, ignoreCase);
  return true;
}

}  // namespace

bool SearchIgnoresCase(std::string_view text) {
  for (char c : text)
    if (IsCapital(static_cast<uint8_t>(c))) return false;
  return true;
}

bool SearchHitsShown() { return state.hitsShown; }

void ClearSearchHits() {
  if (!state.hitsShown) return;
  state.hitsShown = false;
  RedrawPage();  // the selected link is painted again with the page
}

void SearchPromptKey(bool backward) {
  // The hits of the last search stay until the prompt searches anew.
  const PagePlace place = CurrentPlace();
  bool found = true;
  std::string text;
  // Incremental: each change searches again from where the page was.
  const auto edited = [&](std::string_view now) {
    found = now.empty() || SearchFrom(place, now, backward);
    SetPromptNote(found ? std::string_view{} : kNotFoundNote.view());
    if (found && !now.empty()) return;
    if (TheDocument().topLine != place.top || state.hitsShown) {
      state.hitsShown = false;
      ShowPageFrom(place.top, place);
    }
  };
  const bool taken = ReadPrompt(backward ? "?" : "/", text, kPromptWidth, edited);
  if (!taken) {
    if (TheDocument().topLine != place.top || state.hitsShown) {
      state.hitsShown = false;
      ShowPageFrom(place.top, place);
    }
    CloseReaderLine();
    return;
  }
  if (text.empty()) {
    text = state.lastText;
    if (text.empty()) {
      CloseReaderLine();
      return;
    }
    found = SearchFrom(CurrentPlace(), text, backward);
  }
  state.lastText = text;
  if (found) {
    CloseReaderLine();
    return;
  }
  // The page stays where it was; the prompt's row says why until the next key.
  ReplaceReaderLine(std::string(kNotFound.view()) + text);
}

void ResetSearchPrompt() { state = SearchPromptState{}; }
namespace {
const StateReset searchPromptReset(StateFloor::kShell, ResetSearchPrompt);
}  // namespace

}  // namespace qor
