#pragma once
// Link selection on the page, and the levels a reader goes down and back.
#include <cstdint>
#include <string>

#include "document/Document.h"
#include "document/Loader.h"

namespace qor {

struct LinkCursor {
  int row = 0;
  Link* link = nullptr;
  bool selected = false;
  uint8_t paintAttribute = 0;
};
const LinkCursor& TheLinkCursor();
// The attribute the selected link is painted with (after a colour change).
void SetSelectedLinkPaint(uint8_t attribute);
// Puts a selection in place, e.g. one saved before a search that found nothing.
void SetLinkCursor(const LinkCursor& saved);
// The depth the level indicator shows (0: "Haupttext").
void SetLevelDepth(uint16_t depth);

struct Level {
  // The whole text file name, so that a long path is reloaded as it was.
  char fileName[kFileNameSize] = {};
  uint16_t position = 0;
  int16_t cursorRow = 0;
  uint8_t linkColumn = 0;
  bool wasPicture = false;
  bool keepDocument = false;
  bool relocated = false;
  Level* next = nullptr;
};

struct NavigationState {
  Level* levelList = nullptr;
  uint16_t levelDepth = 0;
  Link* activeLink = nullptr;    // working copy, allocated at start-up
  Level* poppedLevel = nullptr;  // working copy, allocated at start-up
};
const NavigationState& TheNavigationState();

void ResetLinkCursor();
void PaintSelectedLink();
void CursorRowDown();
void CursorRowUp();
void SelectFirstLinkOnPage();
void SelectLastLinkOnPage();
void SelectNextLink();
void SelectPreviousLink();
bool SelectLinkAt(int column, int row);

// Follows the selected link, in a picture the current hot area: to a label
// in this text or another, to a picture or to a program run, each a new
// level; "&Ende" asks to end the program.
void ActivateLink();
// Back to the level the last link left, text or picture, where it was left.
void GoBack();
void PushLevel();
Level* PopLevel();
void ClearLevels();
void CompactLevels();

// Start-up: the level list empty, the working copies allocated and cleared.
void InitNavigation();
void ResetNavigation();

}  // namespace qor
