/*
 * Runs the selector as one loop over input events, with its whole state in a single static
 * SelectorState. FileSelector fills it, draws the layout and enters the start drive; RunListModes
 * then hands each event to HandleMouse first and to HandleKey only when the mouse did not take it.
 * Entering a drive or directory changes selector.path and calls ReadDirectory, which rebuilds and
 * redraws both lists. The loop ends when ChooseFile or a cancel sets the outcome. A selection is a
 * 1-based first shown entry plus a 0-based row.
 */
#include "dialogs/FileSelector.h"

#include <algorithm>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "dialogs/DriveTable.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/machine/DosDrives.h"
#include "platform/machine/FileService.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/DrawBox.h"
#include "screen/Input.h"
#include "settings/ColourScheme.h"

namespace qor {

namespace {

constexpr auto kDirectoriesHeading = Cp437(" Verzeichnisse ");
constexpr auto kFilesHeading = Cp437(" Dateien ");
constexpr auto kDriveHeading = Cp437(" Laufwerk ");
constexpr auto kCancelHint = Cp437(" ESC : Abbruch ");
constexpr auto kDriveHint = Cp437("A - F : Laufwerk wählen");
constexpr char kRuleCharacter = Cp437("─").bytes[0];

// Screen cells (columns 0-79, rows 0-24) of the layout.
constexpr int kTitleRow = 3;
constexpr int kPathColumn = 10, kPathRow = 6, kPathShown = 58;
constexpr int kHeadingRow = 8;
constexpr int kDirectoriesHeadingColumn = 10, kFilesHeadingColumn = 33, kDriveHeadingColumn = 56;
constexpr int kBoxTop = 10, kListBoxBottom = 21, kDriveBoxBottom = 16;
constexpr int kDirectoryBoxLeft = 9, kDirectoryBoxRight = 26;
constexpr int kFileBoxLeft = 29, kFileBoxRight = 46;
constexpr int kDriveBoxLeft = 51, kDriveBoxRight = 71;
constexpr int kDirectoryColumn = 12, kFileColumn = 32;
constexpr int kFirstListRow = 11, kListRows = 10, kLastListRow = kFirstListRow + kListRows - 1;
constexpr int kDriveCellWidth = 6;
constexpr int kDriveColumnLeft = 53, kDriveColumnRight = 64;
constexpr int kDriveCellsShown = 6;  // A to F
constexpr int kRuleRow = 23, kRuleFirst = 5, kRuleLast = 74;
constexpr int kCancelHintColumn = 32;
constexpr int kDriveHintColumn = 5, kDriveHintRow = 24;
constexpr int kTrackStepMs = 30;

// The two forms are kept apart because shown may be cut or padded: different names can look the
// same in the list, so paths are built from name alone.
struct Entry {
  std::string shown;  // the display form
  std::string name;   // the name as the directory holds it, code page 437
};

struct EntryList {
  std::vector<Entry> entries;  // one blank entry when nothing was found
  int count = 0;               // entries that can be chosen
  int firstShown = 1;          // 1-based
  int cursorRow = 0;           // 0 .. kListRows - 1
  int column = 0;              // screen column of the entries
  int Selected() const { return firstShown + cursorRow; }
};

enum class ListKind { kDirectories, kFiles };
enum class Outcome { kRunning, kChosen, kCancelled };

struct SelectorState {
  std::string path;      // e.g. "C:\", "C:\DOCS", "C:" after leaving a directory
  int currentDrive = 0;  // 0 until a drive change succeeds
  EntryList directories;
  EntryList files;
  ListKind active = ListKind::kFiles;
  std::vector<std::string> masks;
  Outcome outcome = Outcome::kRunning;
  std::string* result = nullptr;
  size_t resultSize = 0;
};
SelectorState selector;

EntryList& ListOf(ListKind kind) { return kind == ListKind::kDirectories ? selector.directories : selector.files; }
ListKind Other(ListKind kind) { return kind == ListKind::kDirectories ? ListKind::kFiles : ListKind::kDirectories; }

// Writes at a screen cell; the selector's window covers the screen without a frame.
void Put(int column, int row, std::string_view text) {
  GotoXY(column + 1, row + 1);
  WriteString(text);
}

void Box(int left, int top, int right, int bottom, std::string_view frame) {
  DrawBox(left + 1, top + 1, right + 1, bottom + 1, frame);
}

bool EndsWithBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }

std::string Joined(const std::string& path, const std::string& name) {
  return path + (EndsWithBackslash(path) ? "" : "\\") + name;
}

// "C:" and "C:\" are both a drive's root.
bool AtRoot(const std::string& path) { return path.size() <= 3; }

// What DOS would not show: names starting with '.' are hidden on the host;
// a name without an exact code page 437 form (utf8 as the host spells it)
// could not be opened again by its DOS name.
bool Listable(const std::string& utf8, std::string& cp437) {
  // cp437 counts only when the result is true. A backslash is refused because, once Joined has put
  // the name into a path, it would be read as a directory separator.
  if (utf8.empty() || utf8[0] == '.') return false;
  cp437 = Utf8ToCp437(utf8);
  return Cp437ToUtf8(cp437) == utf8 && cp437.find('\\') == std::string::npos;
}

// The entries of a directory named by its DOS name, in directory order:
// it decides which entries are left out of a full list.
bool ListDirectory(const std::string& dosDirectory, std::vector<DirEntry>& found) {
  found.clear();
  std::string host;
  if (!ResolveDosName(dosDirectory, host) || !TheFiles().List(host, found)) return false;
  SortInDirectoryOrder(found);
  return true;
}

// The range test uses entries.size(), not count, so that the blank entry of an empty list can
// still be drawn marked. Rows past the end are painted with blanks, which wipes what a longer list
// left there.
void DrawEntry(const EntryList& list, int row, bool marked) {
  const int index = list.firstShown + row;
  UseColour(marked ? Colour(LoadInverseColour) : Colour(LoadColour));
  static const std::string kBlankEntry(kEntryWidth, ' ');
  const bool present = index >= 1 && index <= static_cast<int>(list.entries.size());
  Put(list.column, kFirstListRow + row, present ? list.entries[index - 1].shown : kBlankEntry);
}

void MarkSelected(const EntryList& list, bool marked) {
  if (list.entries.empty()) return;
  HideMouse();
  DrawEntry(list, list.cursorRow, marked);
  ShowMouse();
}

void DrawList(const EntryList& list, bool markSelected) {
  HideMouse();
  for (int row = 0; row < kListRows; ++row)
    DrawEntry(list, row, markSelected && !list.entries.empty() && row == list.cursorRow);
  ShowMouse();
}

// Moves the selection: a new first entry redraws the list, otherwise only
// the old and the new row change.
void ShowSelection(EntryList& list, int firstShown, int cursorRow) {
  if (firstShown != list.firstShown) {
    list.firstShown = firstShown;
    list.cursorRow = cursorRow;
    DrawList(list, true);
    return;
  }
  if (cursorRow == list.cursorRow) return;
  // The old row must be unmarked before cursorRow changes, because MarkSelected finds its row
  // through the list.
  MarkSelected(list, false);
  list.cursorRow = cursorRow;
  MarkSelected(list, true);
}

// The six drives fill two columns of three, on every second row. Drive 5 (E) has i = 4, so it
// stands in the right column, 64, at row 11 + 2 * 1 = 13.
void DriveCell(int drive, int& column, int& row) {
  const int i = drive - 1;
  column = i < 3 ? kDriveColumnLeft : kDriveColumnRight;
  row = kFirstListRow + 2 * (i % 3);
}

void DrawDriveCell(int drive, bool current) {
  int column = 0, row = 0;
  DriveCell(drive, column, row);
  UseColour(current ? Colour(LoadInverseColour) : Colour(LoadColour));
  const char text[kDriveCellWidth] = {' ', ' ', static_cast<char>('A' + drive - 1), ':', ' ', ' '};
  Put(column, row, std::string_view(text, kDriveCellWidth));
}

void DrawDriveCells() {
  HideMouse();
  // Drawing the available drives in the normal colour first takes the mark off the previous drive;
  // the current one is then drawn over it.
  for (int d = 1; d <= kDriveCellsShown; ++d)
    if (TheDriveTable().driveAvailable[d - 1]) DrawDriveCell(d, false);
  if (selector.currentDrive >= 1 && selector.currentDrive <= kDriveCellsShown)
    DrawDriveCell(selector.currentDrive, true);
  ShowMouse();
}

// The drive cell under a screen cell, 0 for none.
int DriveAt(int x, int y) {
  for (int d = 1; d <= kDriveCellsShown; ++d) {
    int column = 0, row = 0;
    DriveCell(d, column, row);
    if (y == row && x >= column && x < column + kDriveCellWidth) return d;
  }
  return 0;
}

void ShowPath() {
  HideMouse();
  UseColour(Colour(LoadColour));
  GotoXY(kPathColumn + 1, kPathRow + 1);
  ClrEol();
  std::string shown = selector.path.substr(0, kPathShown);
  if (!EndsWithBackslash(selector.path)) shown += '\\';
  WriteString(shown);
  ShowMouse();
}

void DrawLayout(std::string_view title) {
  HideMouse();
  const int n = static_cast<int>(title.size());
  // A title of 10 characters starts at column (79 - 10) / 2 = 34, with its frame from 33 to 44. At
  // 77 characters the frame begins at column 0, so a longer title does not fit.
  const int x = (79 - n) / 2;
  UseColour(Colour(LoadInverseColour));
  Box(x - 1, kTitleRow - 1, x + n, kTitleRow + 1, kSingleFrame.view());
  Put(x, kTitleRow, title);
  Put(kDirectoriesHeadingColumn, kHeadingRow, kDirectoriesHeading);
  Put(kFilesHeadingColumn, kHeadingRow, kFilesHeading);
  Put(kDriveHeadingColumn, kHeadingRow, kDriveHeading);

  UseColour(TheColourScheme().loadWorkingColour);
  Box(kDirectoryBoxLeft, kBoxTop, kDirectoryBoxRight, kListBoxBottom, kMenuFrame.view());
  Box(kFileBoxLeft, kBoxTop, kFileBoxRight, kListBoxBottom, kMenuFrame.view());
  Box(kDriveBoxLeft, kBoxTop, kDriveBoxRight, kDriveBoxBottom, kSingleFrame.view());

  UseColour(Colour(LoadInverseColour));
  GotoXY(kRuleFirst + 1, kRuleRow + 1);
  WriteRepeated(kRuleCharacter, kRuleLast - kRuleFirst + 1);
  Put(kCancelHintColumn, kRuleRow, kCancelHint);
  UseColour(Colour(LoadColour));
  Put(kDriveHintColumn, kDriveHintRow, kDriveHint);
  ShowMouse();
  DrawDriveCells();
}

// Entries before from stay in place; ReadDirectory uses this to hold ".." at the top. Names with
// the same display form keep their directory order, as the sort is stable.
void SortEntries(std::vector<Entry>& entries, size_t from) {
  // Ascending by the bytes of the display forms.
  std::stable_sort(entries.begin() + static_cast<long>(from), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.shown < b.shown; });
}

// An empty list gets one blank entry to carry the mark, while count stays 0: that is what tells
// the key and mouse code that nothing can be chosen.
void FinishList(EntryList& list) {
  list.count = static_cast<int>(list.entries.size());
  if (list.count == 0) list.entries.push_back({std::string(kEntryWidth, ' '), {}});
  list.firstShown = 1;
  list.cursorRow = 0;
}

// Rebuilds both lists from selector.path and puts their selections on the first entry. Only the
// files list is drawn marked, so the callers make it the active one.
void ReadDirectory() {
  ShowPath();
  selector.directories.entries.clear();
  selector.files.entries.clear();
  std::vector<DirEntry> found;
  // "C:" names the drive's current directory for DOS, but the root here.
  const std::string directory = AtRoot(selector.path) ? selector.path.substr(0, 2) + "\\" : selector.path;
  // A directory that cannot be read is shown as empty; below a root ".." is still offered, so the
  // user can get out again.
  if (!ListDirectory(directory, found)) found.clear();

  std::vector<Entry>& directories = selector.directories.entries;
  // The host lists no "." and ".."; below a root ".." comes first, as DOS reports it.
  if (!AtRoot(selector.path)) directories.push_back({DisplayForm(".."), ".."});
  std::string name;
  for (const DirEntry& e : found) {
    // The limit includes ".." and is applied before sorting, so in an overfull directory the
    // directory order decides what is left out.
    if (static_cast<int>(directories.size()) >= kMaxDirectoryEntries) break;
    if (e.directory && Listable(e.name, name)) directories.push_back({DisplayForm(name), name});
  }
  std::vector<Entry>& files = selector.files.entries;
  for (const std::string& mask : selector.masks) {
    for (const DirEntry& e : found) {
      if (static_cast<int>(files.size()) >= kMaxFileEntries) break;
      // Listable must run before MatchesMask, because it fills name with the form that the mask is
      // compared to.
      if (!e.directory && Listable(e.name, name) && MatchesMask(name, mask)) files.push_back({DisplayForm(name), name});
    }
  }
  SortEntries(directories, !directories.empty() && directories[0].name == ".." ? 1 : 0);
  SortEntries(files, 0);
  FinishList(selector.directories);
  FinishList(selector.files);
  DrawList(selector.directories, false);
  DrawList(selector.files, true);
}

// Unmarks both lists before it checks the drive, so after a refused change no entry is marked
// until the caller marks one again, as ChangeDriveFromList does. A refusal leaves the path and the
// lists' contents as they were.
void ChangeDrive(int drive) {
  if (selector.currentDrive != 0) {
    MarkSelected(selector.directories, false);
    MarkSelected(selector.files, false);
  }
  if (drive < 1 || drive > kDriveCount || !TheDriveTable().driveAvailable[drive - 1]) return;
  if (drive == selector.currentDrive || !DriveIsReady(drive)) return;
  selector.currentDrive = drive;
  DrawDriveCells();
  selector.path = std::string(1, static_cast<char>('A' + drive - 1)) + ":" + DriveCurrentDirectory(drive);
  ReadDirectory();
}

// Each list keeps its own firstShown and cursorRow, so going back to a list finds its old
// selection.
void Activate(ListKind kind) {
  MarkSelected(ListOf(selector.active), false);
  selector.active = kind;
  MarkSelected(ListOf(kind), true);
}

void ChangeDriveFromList(int drive) {
  ChangeDrive(drive);
  selector.active = ListKind::kFiles;
  MarkSelected(selector.files, true);
}

// Needs at least one file: in an empty list the index would meet the blank entry, whose name is
// empty. HandleKey tests count and TrackPointer asks EntryRowAt before they get here. When the
// full name does not fit into resultSize, nothing happens and the selector goes on running.
void ChooseFile() {
  const EntryList& list = selector.files;
  const std::string name = Joined(selector.path, list.entries[list.Selected() - 1].name);
  // A cut name would open another file or none.
  if (name.size() >= selector.resultSize) return;
  *selector.result = name;
  selector.outcome = Outcome::kChosen;
}

void EnterDirectory() {
  const EntryList& list = selector.directories;
  // name refers into the list that ReadDirectory clears, so it must not be used after that call.
  const std::string& name = list.entries[list.Selected() - 1].name;
  if (name == ".") return;
  if (name == "..") {
    // Cuts off the last part: "C:\DOCS\TEXT" becomes "C:\DOCS", and that becomes "C:", which
    // AtRoot takes for the root.
    const size_t slash = selector.path.rfind('\\');
    if (slash == std::string::npos) return;
    selector.path.resize(slash);
  } else {
    const std::string path = Joined(selector.path, name);
    // A cut path would name another directory.
    if (path.size() > kMaxSelectorPath) return;
    selector.path = path;
  }
  ReadDirectory();
  selector.active = ListKind::kFiles;
  MarkSelected(selector.files, true);
}

void ChooseSelected() {
  if (selector.active == ListKind::kFiles)
    ChooseFile();
  else
    EnterDirectory();
}

void MoveUp(EntryList& list) {
  if (list.Selected() <= 1) return;
  if (list.cursorRow == 0)
    ShowSelection(list, list.firstShown - 1, 0);
  else
    ShowSelection(list, list.firstShown, list.cursorRow - 1);
}

void MoveDown(EntryList& list) {
  if (list.Selected() >= list.count) return;
  if (list.cursorRow == kListRows - 1)
    ShowSelection(list, list.firstShown + 1, list.cursorRow);
  else
    ShowSelection(list, list.firstShown, list.cursorRow + 1);
}

// A page up moves ten entries with the mark kept on its row, for example from firstShown 21 to 11.
// With firstShown at 10 or less there is no full page above, so the selection jumps to the first
// entry.
void PageUpList(EntryList& list) {
  if (list.Selected() <= 1) return;
  if (list.firstShown > kListRows)
    ShowSelection(list, list.firstShown - kListRows, list.cursorRow);
  else
    ShowSelection(list, 1, 0);
}

// With 25 entries, firstShown 11 and row 3 select entry 14; 14 + 10 fits, so firstShown becomes 21
// and entry 24 is selected, with blank rows below entry 25. The next page down would pass the end,
// but entry 25 is already visible, so only the mark moves, to row 25 - 21 = 4. From firstShown 11
// and row 8 the last branch applies: firstShown 16, row 9.
void PageDownList(EntryList& list) {
  if (list.Selected() >= list.count) return;
  if (list.Selected() + kListRows <= list.count)
    ShowSelection(list, list.firstShown + kListRows, list.cursorRow);
  else if (list.count <= list.firstShown + kListRows - 1)
    ShowSelection(list, list.firstShown, list.count - list.firstShown);
  else
    ShowSelection(list, list.count - kListRows + 1, kListRows - 1);
}

void HomeList(EntryList& list) {
  if (list.Selected() <= 1) return;
  ShowSelection(list, 1, 0);
}

// With 25 entries the last page starts at 25 - 10 + 1 = 16; with 4 entries the list stays at 1 and
// the mark goes to row 3.
void EndList(EntryList& list) {
  if (list.Selected() >= list.count) return;
  if (list.count >= kListRows)
    ShowSelection(list, list.count - kListRows + 1, kListRows - 1);
  else
    ShowSelection(list, 1, list.count - 1);
}

// The order of the tests matters: drive letters, Esc and the change of list must work while the
// active list is empty, and only after them does the count test shut out Enter and the movement
// keys.
void HandleKey(const InputEvent& e) {
  EntryList& list = ListOf(selector.active);
  const uint8_t c = e.character;
  if (c >= 'a' && c <= 'f') {
    ChangeDriveFromList(c - 'a' + 1);
    return;
  }
  if (c >= 'A' && c <= 'F') {
    ChangeDriveFromList(c - 'A' + 1);
    return;
  }
  if (c == kKeyEsc) {
    selector.outcome = Outcome::kCancelled;
    return;
  }
  if (c == kKeyTab || (c == 0 && (e.scanCode == kScanLeft || e.scanCode == kScanRight))) {
    Activate(Other(selector.active));
    return;
  }
  if (list.count == 0) return;
  if (c == kKeyEnter) {
    ChooseSelected();
    return;
  }
  if (c != 0) return;
  switch (e.scanCode) {
    case kScanUp: MoveUp(list); break;
    case kScanDown: MoveDown(list); break;
    case kScanPgUp: PageUpList(list); break;
    case kScanPgDn: PageDownList(list); break;
    case kScanHome: HomeList(list); break;
    case kScanEnd: EndList(list); break;
    default: break;
  }
}

bool InEntryColumns(const EntryList& list, int x) {
  return x >= list.column && x < list.column + static_cast<int>(kEntryWidth);
}

bool InEntryArea(const EntryList& list, int x, int y) {
  return InEntryColumns(list, x) && y >= kFirstListRow && y <= kLastListRow;
}

// The list row under the pointer when it holds an entry, else -1.
int EntryRowAt(const EntryList& list, int x, int y) {
  if (!InEntryArea(list, x, y)) return -1;
  const int row = y - kFirstListRow;
  // With firstShown 21 and count 25, row 4 is entry 25 and a hit, while row 5 would be entry 26
  // and gives -1.
  return list.firstShown + row <= list.count ? row : -1;
}

// The action button went down on the active list: the selection follows the
// pointer, and beyond the list's rows the list moves on step by step.
void TrackPointer(InputEvent& e) {
  EntryList& list = ListOf(selector.active);
  const uint8_t action = ActionButton();
  for (;;) {
    // While the button is down, the column matters only within the list's rows; above or below
    // them the list steps on at any column, with a pause after each step.
    if (e.buttonDown[action]) {
      const int row = EntryRowAt(list, e.x, e.y);
      if (row >= 0) {
        ShowSelection(list, list.firstShown, row);
      } else if (e.y < kFirstListRow || e.y > kLastListRow) {
        if (e.y < kFirstListRow)
          MoveUp(list);
        else
          MoveDown(list);
        TheConsole().Delay(kTrackStepMs);
      }
    } else {
      // An event without the button down ends the tracking, but only a release over an entry
      // chooses it; letting go elsewhere just keeps the selection.
      const int row = e.buttonReleased[action] ? EntryRowAt(list, e.x, e.y) : -1;
      if (row >= 0) {
        ShowSelection(list, list.firstShown, row);
        ChooseSelected();
      }
      return;
    }
    do {
      ReadEvent(e);
    } while (!e.happened);
  }
}

// True when the event was the mouse's; its key codes then count for nothing.
bool HandleMouse(InputEvent& e) {
  const uint8_t action = ActionButton();
  if (e.buttonDown[action]) {
    const EntryList& list = ListOf(selector.active);
    // TrackPointer reads the events up to the release itself, so a click that began in the active
    // list does not come back here as a release over something else.
    if (list.count > 0 && InEntryArea(list, e.x, e.y)) TrackPointer(e);
    return true;
  }
  if (!e.buttonReleased[action]) return false;
  const ListKind other = Other(selector.active);
  // A release over the other list only activates it and leaves its selection alone; choosing there
  // takes another click.
  if (InEntryArea(ListOf(other), e.x, e.y)) {
    Activate(other);
    return true;
  }
  if (const int drive = DriveAt(e.x, e.y)) {
    ChangeDriveFromList(drive);
    return true;
  }
  if (e.y == kRuleRow && e.x >= kRuleFirst && e.x <= kRuleLast) {
    selector.outcome = Outcome::kCancelled;
    return true;
  }
  return false;
}

void RunListModes() {
  selector.active = ListKind::kFiles;
  MarkSelected(selector.files, true);
  InputEvent e;
  while (selector.outcome == Outcome::kRunning) {
    do {
      ReadEvent(e);
    } while (!e.happened);
    if (!HandleMouse(e)) HandleKey(e);
  }
}

// A part of a name cut to width, its end marked when something was cut.
std::string Fitted(std::string_view part, size_t width) {
  std::string out(part.substr(0, width));
  if (part.size() > width) out.back() = '~';
  out.resize(width, ' ');
  return out;
}

}  // namespace

// "README.TXT" becomes "README  .TXT". The split is at the last dot, so "archive.tar.gz" gives the
// part "archive.tar", cut to "archive~", and the result "archive~.gz ". The names "." and ".." are
// taken out first, as they would otherwise be split at their own dot.
std::string DisplayForm(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (name == "." || name == ".." || dot == std::string_view::npos) return Fitted(name, kEntryWidth);
  return Fitted(name.substr(0, dot), 8) + "." + Fitted(name.substr(dot + 1), 3);
}

SelectorResult FileSelector(const std::vector<std::string>& masks, std::string_view title, std::string& result,
                            size_t resultSize) {
  if (!TheDriveTable().scanned) ScanDrives();
  selector = SelectorState{};
  selector.masks = masks;
  selector.result = &result;
  selector.resultSize = resultSize;
  selector.directories.column = kDirectoryColumn;
  selector.files.column = kFileColumn;

  HideMouse();
  Window window = OpenWindow(ScreenBox(Colour(LoadColour)));
  ShowMouse();
  DrawLayout(title);

  // The start drive is marked available first, because ChangeDrive refuses a drive without that
  // mark. If there is no start drive or it is not ready, the loop starts with empty lists and
  // waits for a drive letter or a click.
  if (const int start = CurrentDrive()) {
    MarkDriveAvailable(start);
    ChangeDrive(start);
  }
  RunListModes();

  HideMouse();
  CloseWindow(window);
  ShowMouse();
  const SelectorResult chosen =
      selector.outcome == Outcome::kCancelled ? SelectorResult::kCancelled : SelectorResult::kChosen;
  // Clearing the state comes after the outcome has been read; it also drops the pointer to the
  // caller's result.
  selector = SelectorState{};
  return chosen;
}

void ResetFileSelector() {
  selector = SelectorState{};
  ResetDriveTable();
}
namespace {
const StateReset fileSelectorReset(StateFloor::kDialogs, ResetFileSelector);
}  // namespace

}  // namespace qor
