/*
 * Turns a typed line number or percentage into a line of the document and moves the page there.
 * The key procedure parses first, so that bad input costs no loading, then completes the load,
 * looks the line up and passes it to the jump. The jump records the place being left before it
 * changes the top line, which is what lets the reader come back.
 */
#include "shell/GoToLine.h"

#include <string>

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/LoadOnDemand.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/PositionInfo.h"
#include "shell/ReaderLine.h"

namespace qor {

namespace {
constexpr auto kPrompt = Cp437("Gehe zu Zeile (1204) oder Prozent des Abschnitts (50%): ");
constexpr auto kInvalid = Cp437("Keine Zeile und kein Prozentwert: ");
constexpr int kPromptWidth = 10;
constexpr uint32_t kLargestNumber = 99999999;
}  // namespace

// Each early return hands back the request as it was made, of kind kInvalid; the kind is set only
// after all checks of its branch.
GoToRequest ParseGoTo(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  GoToRequest request;
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text.remove_suffix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  // A line as the position shows it ("1.204"): the dots between groups of
  // three digits are taken out.
  std::string digits;
  if (!percent && text.find('.') != std::string_view::npos) {
    // Groups are taken from the right: "1.204" gives "204", then "1" in front of it, so "1204". A
    // group behind a dot must have exactly three digits, the leftmost one to three; "1.20" and
    // "1204.500" are refused.
    for (size_t end = text.size(); end > 0;) {
      const size_t dot = text.rfind('.', end - 1);
      const size_t start = dot == std::string_view::npos ? 0 : dot + 1;
      const size_t group = end - start;
      if (group == 0 || group > 3 || (dot != std::string_view::npos && group != 3)) return request;
      digits.insert(0, text.substr(start, group));
      end = dot == std::string_view::npos ? 0 : dot;
      // A dot at the very front has no group before it, so ".204" is refused.
      if (dot == 0) return request;
    }
    text = digits;
  }
  // Eight digits at most keep the sum below well within 32 bits.
  if (text.empty() || text.size() > 8) return request;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return request;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > kLargestNumber) return request;
  if (percent) {
    if (value > 100) return request;
    request.kind = GoToRequest::kPercent;
  } else {
    if (value == 0) return request;
    request.kind = GoToRequest::kLine;
  }
  request.value = value;
  return request;
}

// The section runs between the breaks around the page's first line, or to the ends of the text. 0
// gives its first line and 100 its last: with 21 lines, 50 gives 20 * 50 / 100 = 10 steps, the
// eleventh line. Fractions are dropped.
Line* LineAtPercentOfSection(uint32_t percent) {
  Line* first = TheDocument().topLine;
  if (!first) return nullptr;
  while (first->previous && !first->previous->sectionBreak) first = first->previous;
  uint32_t count = 1;
  for (Line* l = first; l->next && !l->next->sectionBreak; l = l->next) ++count;
  // Multiplied in 64 bits, since the product could overflow 32 in a very long section.
  const uint32_t steps = static_cast<uint32_t>(uint64_t{count - 1} * percent / 100);
  Line* line = first;
  for (uint32_t n = 0; n < steps; ++n) line = line->next;
  return line;
}

void JumpToLine(Line* line) {
  if (!line) return;
  // A section break is never shown: the page starts below it.
  while (line->sectionBreak && line->next) line = line->next;
  // Still on a break here means the text ends with one; the line before it is taken instead.
  if (line->sectionBreak && line->previous) line = line->previous;
  if (line == TheDocument().topLine) return;
  // Must come before SetTopLine, or the level would record the new place and not the one left.
  PushJumpLevel(true);
  SetTopLine(line);
  RedrawPage();
  ShowLevelIndicator();
  RequestFirstLinkSelection();
}

void GoToLineKey() {
  std::string text;
  if (!ReadPrompt(kPrompt, text, kPromptWidth)) {
    CloseReaderLine();
    return;
  }
  const GoToRequest request = ParseGoTo(text);
  if (request.kind == GoToRequest::kInvalid) {
    // Nothing typed just closes the row; blanks alone count as input and get the message.
    if (text.empty())
      CloseReaderLine();
    else
      ReplaceReaderLine(std::string(kInvalid.view()) + text);
    return;
  }
  CloseReaderLine();
  // The count and the level's record want the whole text, as an anchor does.
  CompleteLoadBehindWaitBox();
  JumpToLine(request.kind == GoToRequest::kLine ? LineWithNumber(request.value)
                                                : LineAtPercentOfSection(request.value));
}

}  // namespace qor
