#pragma once
// One page of the document: 20 rows of the text window, with the scroll and
// level indicators on the info line.
#include "document/Document.h"
#include "screen/ScreenLayout.h"

namespace qor {

struct PageState {
  Line* pageLines[kPageRows + 1] = {};  // rows 1..20; null for an empty row
  bool moreAbove = false;
  bool moreBelow = false;
};

const PageState& ThePageState();

// Takes the page's lines from the top line to the section's end and, with
// the text window open, draws them with highlights, links, the selected
// link and the scroll indicator.
void RedrawPage();
void PaintRowLinks(Link* first, int row);
// The cells of a link on page row 1..20 take an attribute; nothing beyond column 79.
void PaintLinkCells(const Link& link, int row, uint8_t attribute);
void ShowLevelIndicator();
void LineUp();
void LineDown();
void PageUp();
void PageDown();
void ScrollHome();
void ScrollEnd();

void ResetPageViewer();

}  // namespace qor
