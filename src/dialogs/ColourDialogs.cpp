/*
 * Runs two nested dialogs for the colour scheme: a list of entries, each drawn in its own colours,
 * and a chooser of foreground and background opened from it. Both loop over events and turn a
 * mouse release on a field or list row into a key, so that clicks and typed keys end in the same
 * branches. The chooser works on copies until it is confirmed, while the list puts each result
 * into the scheme at once. When the list closes, the derived colours are recomputed and the screen
 * is rebuilt; writing the colour file is a separate command.
 */
#include "dialogs/ColourDialogs.h"

#include <algorithm>
#include <string_view>

#include "base/Cp437.h"
#include "dialogs/SaveFailureMessage.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/FieldList.h"
#include "screen/Input.h"
#include "screen/ScreenLayout.h"

namespace qor {

namespace {

// A colour name of at most 11 characters, in code page 437.
struct ColourNameText {
  // Zero-filled, so a full name of 11 characters still ends in a NUL for the C string that
  // ColourName returns.
  char bytes[12] = {};
  size_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <size_t N>
consteval ColourNameText Name(const Cp437Text<N>& text) {
  ColourNameText out;
  // In a consteval function the throw becomes a compile error. The >= keeps the last byte for the
  // NUL, so "Hellmagenta" with its 11 characters just fits.
  if (text.size >= sizeof out.bytes) throw "colour name too long";
  for (size_t i = 0; i < text.size; ++i) out.bytes[i] = text.bytes[i];
  out.size = text.size;
  return out;
}

constexpr ColourNameText kColourNames[16] = {
    Name(Cp437("Schwarz")),    Name(Cp437("Blau")),        Name(Cp437("Grün")),     Name(Cp437("Cyan")),
    Name(Cp437("Rot")),        Name(Cp437("Magenta")),     Name(Cp437("Braun")),    Name(Cp437("Hellgrau")),
    Name(Cp437("Dunkelgrau")), Name(Cp437("Hellblau")),    Name(Cp437("Hellgrün")), Name(Cp437("Hellcyan")),
    Name(Cp437("Hellrot")),    Name(Cp437("Hellmagenta")), Name(Cp437("Gelb")),     Name(Cp437("Weiss")),
};

constexpr uint8_t kWhite = 15, kBlack = 0, kLightGrey = 7;

// The colour list: its columns on the screen, and the parts of a row.
constexpr int kListLeft = 14, kListRight = 66;
constexpr int kListMostEntries = 20;  // the window then fills rows 0..24
constexpr int kLabelColumn = 6;
constexpr int kLeftMarkerColumn = 2, kRightMarkerColumn = 48;
constexpr int kRowFirstColumn = 2, kRowLastColumn = 50;
constexpr auto kLeftMarker = Cp437("-->");
constexpr auto kRightMarker = Cp437("<--");
constexpr auto kNoMarker = Cp437("   ");
constexpr auto kListEndField = Cp437("F10 : Ende");
constexpr int kListEndColumn = 20;

// The chooser: the whole height of the screen.
constexpr int kChooserLeft = 7, kChooserTop = 0, kChooserRight = 72, kChooserBottom = 24;
constexpr auto kChooserTitle = Cp437(" Farbe definieren ");
constexpr auto kForegroundHeading = Cp437("Vordergrund");
constexpr auto kBackgroundHeading = Cp437("Hintergrund");
constexpr int kHeadingRow = 2, kFirstNameRow = 4;
constexpr auto kSample = Cp437(" Aktuelle Farben ");
// Rows 15 to 17 are clear of the background names, which end at row 4 + 7 = 11.
constexpr int kSampleColumn = 30, kSampleFirstRow = 15, kSampleRows = 3;
constexpr auto kConfirmField = Cp437("F10 : Farben setzen");
constexpr auto kCancelKey = Cp437("ESC : ");
constexpr auto kCancelWord = Cp437("Abbruch");
constexpr int kFieldRow = 22, kConfirmColumn = 6, kCancelRightEdge = 54;

enum ColourList : int { kForegroundList = 0, kBackgroundList = 1 };
// Columns inside the window. With kChooserLeft added they are screen columns 13 and 31, where the
// pick ranges begin, so these constants must change together.
constexpr int kListColumn[2] = {6, 24};
constexpr int kLastColour[2] = {15, 7};
// Where a held button picks a name, in screen cells.
constexpr int kPickFirstColumn[2] = {13, 31}, kPickLastColumn[2] = {28, 46};

bool Between(int value, int low, int high) { return value >= low && value <= high; }

void UseColours(uint8_t foreground, uint8_t background) {
  SetForeground(foreground);
  SetBackground(background);
}

void WriteAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  WriteString(text);
}

// Rows count from 1, below the window's frame, so row i shows entries[i - 1].
struct ListRun {
  ColourListEntry* entries;
  int count;
  int top;
  Window window = kNoWindow;
  int selected = 1;

  // The label is written in the colours it stands for and so doubles as a preview; a null label is
  // written as empty text.
  void DrawLabel(int i) {
    const ColourPair& pair = Colour(entries[i - 1].entry);
    UseColours(pair.foreground, pair.background);
    WriteAt(kLabelColumn, i, entries[i - 1].label ? entries[i - 1].label : "");
  }
  void DrawMarkers(int i, bool on) {
    UseColours(kWhite, kBlack);
    WriteAt(kLeftMarkerColumn, i, on ? kLeftMarker.view() : kNoMarker.view());
    WriteAt(kRightMarkerColumn, i, on ? kRightMarker.view() : kNoMarker.view());
  }
  // Clamping stops the marker at both ends instead of wrapping round. The mouse pointer is hidden
  // while cells change, and the old marker is wiped before selected takes the new row.
  void MoveTo(int i) {
    i = std::clamp(i, 1, count);
    if (i == selected) return;
    HideMouse();
    UseWindow(window);
    DrawMarkers(selected, false);
    selected = i;
    DrawMarkers(selected, true);
    ShowMouse();
  }
  // The entry row under a screen cell, 0 when none.
  int RowAt(int x, int y) const {
    // With 6 entries top is 7, so screen row 10 is entry 3; screen columns 16 to 64 count as part
    // of the row.
    const int row = y - top;
    return Between(row, 1, count) && Between(x - kListLeft, kRowFirstColumn, kRowLastColumn) ? row : 0;
  }
};

// The ColourList values index working as well as the column and limit tables, so one set of
// methods serves both lists.
struct ChooserRun {
  uint8_t working[2] = {0, 0};
  ColourList active = kForegroundList;

  void DrawName(ColourList list, bool marked) {
    const int value = working[list];
    // A background from the colour file may lie beyond the list's names.
    if (value > kLastColour[list]) return;
    if (marked)
      UseColours(kBlack, kLightGrey);
    else
      UseColours(kWhite, kBlack);
    WriteAt(kListColumn[list], kFirstNameRow + value, kColourNames[value].view());
  }
  void DrawHeadings() {
    const std::string_view headings[2] = {kForegroundHeading.view(), kBackgroundHeading.view()};
    for (ColourList list : {kForegroundList, kBackgroundList}) {
      if (list == active)
        UseColours(kBlack, kLightGrey);
      else
        UseColours(kWhite, kBlack);
      WriteAt(kListColumn[list], kHeadingRow, headings[list]);
    }
  }
  void DrawSample() {
    UseColours(working[kForegroundList], working[kBackgroundList]);
    for (int r = 0; r < kSampleRows; ++r) WriteAt(kSampleColumn, kSampleFirstRow + r, kSample);
  }
  void SetValue(ColourList list, int value) {
    if (value == working[list]) return;
    HideMouse();
    // DrawName reads working, so the old name must be unmarked before the new value is stored.
    DrawName(list, false);
    working[list] = static_cast<uint8_t>(value);
    DrawName(list, true);
    DrawSample();
    ShowMouse();
  }
  void Activate(ColourList list) {
    if (list == active) return;
    active = list;
    HideMouse();
    DrawHeadings();
    ShowMouse();
  }
  // Steps wrap round within the active list. From a background above 7, which has no name there,
  // down leads to 0 and up to 7.
  void Step(int direction) {
    const int value = working[active], last = kLastColour[active];
    int next;
    if (direction > 0)
      next = value >= last ? 0 : value + 1;
    else
      next = value == 0 || value > last ? last : value - 1;
    SetValue(active, next);
  }
};

// The fields are cleared while their window is still open, and the pointer stays hidden until both
// are gone.
void CloseDialog(Window& window, FieldList& fields) {
  HideMouse();
  fields.Clear();
  CloseWindow(window);
  ShowMouse();
}

}  // namespace

// A number outside 0..15 gives an empty string, not null. The names are constants, so the pointer
// stays valid.
const char* ColourName(int colour) { return Between(colour, 0, 15) ? kColourNames[colour].bytes : ""; }

void ColourDefinitionDialog(ColourPair& pair) {
  // Values no colour name stands for are mended in the pair itself.
  if (pair.foreground > 15) pair.foreground = 15;
  // A background of 8 to 15 is kept, though its list ends at 7 and marks no name until another is
  // chosen.
  if (pair.background > 15) pair.background = 0;

  const Window previous = CurrentWindow();
  InputEvent event;
  FieldList fields;
  fields.Init();
  ChooserRun run;
  run.working[kForegroundList] = pair.foreground;
  run.working[kBackgroundList] = pair.background;

  HideMouse();
  Window window =
      OpenWindow(FramedBox(kChooserLeft, kChooserTop, kChooserRight, kChooserBottom, kWhiteOnBlack, kSingleFrame));
  SetTitle(window, kChooserTitle, kTitleTopCentre);
  UseColours(kWhite, kBlack);
  for (ColourList list : {kForegroundList, kBackgroundList})
    for (int k = 0; k <= kLastColour[list]; ++k) WriteAt(kListColumn[list], kFirstNameRow + k, kColourNames[k].view());
  run.DrawHeadings();
  run.DrawName(kForegroundList, true);
  run.DrawName(kBackgroundList, true);
  UseColours(kBlack, kLightGrey);
  fields.SetEvent(event);
  fields.AddField(kConfirmColumn, kFieldRow, kConfirmField, 0, kScanF10);
  const std::string cancel = std::string(kCancelKey.view()) + std::string(kCancelWord.view());
  fields.AddField(kCancelRightEdge - static_cast<int>(kCancelWord.size), kFieldRow, cancel, kKeyEsc, 0);
  run.DrawSample();
  ShowMouse();

  const uint8_t action = ActionButton();
  bool confirmed = false;
  for (;;) {
    ReadEvent(event);
    if (!event.happened) continue;
    // While the button is held, each event takes the name under the pointer, so dragging moves the
    // choice. A key in the same event is dropped.
    if (event.buttonDown[action]) {
      event.character = 0;
      event.scanCode = 0;
      for (ColourList list : {kForegroundList, kBackgroundList}) {
        if (Between(event.x, kPickFirstColumn[list], kPickLastColumn[list]) &&
            Between(event.y, kFirstNameRow, kFirstNameRow + kLastColour[list])) {
          run.Activate(list);
          // The chooser starts at screen row 0, so screen and window rows agree: row 6 gives 6 - 4
          // = 2, "Grün".
          run.SetValue(list, event.y - kFirstNameRow);
        }
      }
    } else if (event.buttonReleased[action]) {
      // A click on a field counts on release: the field's key goes into the event, and the tests
      // below treat it like a typed one.
      fields.Translate();
    }
    if (event.character == kKeyEnter || IsExtendedKey(event, kScanF10)) {
      confirmed = true;
      break;
    }
    if (event.character == kKeyEsc) break;
    if (IsExtendedKey(event, kScanUp))
      run.Step(-1);
    else if (IsExtendedKey(event, kScanDown))
      run.Step(+1);
    else if (IsExtendedKey(event, kScanLeft) || IsExtendedKey(event, kScanRight) || event.character == kKeyTab)
      run.Activate(run.active == kForegroundList ? kBackgroundList : kForegroundList);
  }
  CloseDialog(window, fields);
  UseWindowIfOpen(previous);
  // After Esc the caller's pair keeps its colours, apart from the mending at the start.
  if (confirmed) {
    pair.foreground = run.working[kForegroundList];
    pair.background = run.working[kBackgroundList];
  }
}

void ColourListDialog(ColourListEntry* entries, int count) {
  if (!entries || count < 1) return;
  // Entries past the twentieth are not shown and cannot be reached.
  const int n = std::min(count, kListMostEntries);
  // Centres the n + 5 rows of the window on a screen of 25: 6 entries take rows 7 to 17, with 7
  // rows free above and below.
  const int top = (21 - n) / 2;
  const Window previous = CurrentWindow();
  InputEvent event;
  FieldList fields;
  fields.Init();
  ListRun run{entries, n, top};

  HideMouse();
  run.window = OpenWindow(FramedBox(kListLeft, top, kListRight, top + n + 4, kWhiteOnBlack, kSingleFrame));
  for (int i = 1; i <= n; ++i) {
    run.DrawLabel(i);
    run.DrawMarkers(i, i == run.selected);
  }
  UseColours(kBlack, kLightGrey);
  fields.SetEvent(event);
  fields.AddField(kListEndColumn, n + 2, kListEndField, 0, kScanF10);
  ShowMouse();

  const uint8_t action = ActionButton();
  for (;;) {
    ReadEvent(event);
    if (!event.happened) continue;
    const int row = run.RowAt(event.x, event.y);
    if (event.buttonReleased[action]) {
      fields.Translate();
      // The end field lies on row n + 2, outside the entries, so a release hits one or the other.
      // On an entry it becomes Enter and opens the chooser for that row.
      if (row != 0) {
        run.MoveTo(row);
        event.character = kKeyEnter;
        event.scanCode = 0;
      }
    } else if (event.buttonDown[action] && row != 0) {
      // Holding the button only moves the marker; the chooser waits for the release.
      run.MoveTo(row);
    }
    if (event.character == kKeyEsc || IsExtendedKey(event, kScanF10)) break;
    if (event.character == kKeyEnter) {
      // The pair as the dialog leaves it, mended even when not confirmed.
      const ColourEntry entry = entries[run.selected - 1].entry;
      ColourPair pair = Colour(entry);
      ColourDefinitionDialog(pair);
      // The change takes effect here, and leaving the list with Esc does not take it back.
      SetColour(entry, pair);
      HideMouse();
      // Drawing goes to the current window, so the list must be made current before its label is
      // redrawn in the new colours.
      UseWindow(run.window);
      run.DrawLabel(run.selected);
      ShowMouse();
    } else if (IsExtendedKey(event, kScanUp)) {
      run.MoveTo(run.selected - 1);
    } else if (IsExtendedKey(event, kScanDown)) {
      run.MoveTo(run.selected + 1);
    } else if (IsExtendedKey(event, kScanHome) || IsExtendedKey(event, kScanPgUp)) {
      run.MoveTo(1);
    } else if (IsExtendedKey(event, kScanEnd) || IsExtendedKey(event, kScanPgDn)) {
      run.MoveTo(n);
    }
  }
  CloseDialog(run.window, fields);
  UseWindowIfOpen(previous);
}

// Speaks up only on failure, passing on the reason that the save left behind.
void SaveColourFileCommand() {
  WriteError reason = WriteError::kNone;
  if (!SaveColourFile(&reason)) ShowSaveFailure(kColourFileName, reason);
}

void EditColourScheme() {
  ColourListEntry table[kColourEntries];
  for (int e = TextColour; e <= HighlightColour; ++e) {
    const ColourEntry entry = static_cast<ColourEntry>(e);
    // Relies on the entries being numbered from 1 without gaps up to kColourEntries, so that the
    // first lands in table[0] and no slot stays unset.
    table[e - 1] = {ColourLabel(entry), entry};
  }
  ColourListDialog(table, kColourEntries);
  // The derived colours come first, so that the screen is rebuilt with them. This happens however
  // the list was left, since its changes already stand.
  RecomputeDerivedColours();
  TearDownScreen();
  BuildScreen();
}

}  // namespace qor
