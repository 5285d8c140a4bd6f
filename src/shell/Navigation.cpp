/*
 * Moves the link selection about the page and follows links down and back through a list of
 * levels. Following a link copies it, classifies its target, pushes a level that notes the present
 * place and then loads the text or picture or runs the program. Going back pops the newest level
 * and restores its page or picture from that record. The cursor and the level list are shared by
 * the functions here, and a level has to be pushed before the document or picture it describes is
 * given up.
 */
#include "shell/Navigation.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "document/LinkStore.h"
#include "document/LinkTarget.h"
#include "document/Loader.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/WindowService.h"
#include "programs/ProgramRun.h"
#include "screen/Input.h"
#include "screen/LoadOnDemand.h"
#include "screen/MessageBoxes.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "shell/DocumentLoading.h"
#include "shell/MainLoop.h"
#include "shell/PageViewer.h"

namespace qor {

namespace {

LinkCursor cursor;
NavigationState navigation;
// The picture that was shown when its hot area was activated.
char notedPictureFile[sizeof(PictureState::pictureFileName)] = {};

constexpr auto kFileNotFound = Cp437("Datei nicht gefunden");
constexpr auto kBadPicture1 = Cp437("GIF Bild ist nicht in Ordnung");
constexpr auto kBadPicture2 = Cp437("oder fehlende VGA Karte.");
constexpr auto kProgramEnded = Cp437("Das Programm wurde beendet");
constexpr auto kProgramFailed = Cp437("Konnte das Programm nicht starten. Sorry !");

// Books the record in the heap budget; FreeLevel gives back the same amount, so each record made
// here has to end there.
Level* NewLevel() {
  HeapReserve(sizeof(Level));
  return new Level{};
}

void FreeLevel(Level* level) {
  delete level;
  HeapRelease(sizeof(Level));
}

// Allocates only what is still absent, so activating, pushing and going back can each call it
// before they use the copies.
void EnsureWorkingCopies() {
  if (!navigation.activeLink) navigation.activeLink = new Link{};
  if (!navigation.poppedLevel) navigation.poppedLevel = new Level{};
}

// Copies a zero-terminated name into a fixed field, always leaving a terminator.
template <size_t N>
void CopyName(char (&field)[N], std::string_view name) {
  std::memset(field, 0, N);
  const size_t n = name.size() < N - 1 ? name.size() : N - 1;
  std::memcpy(field, name.data(), n);
}

// strnlen stops at the field's size, so a field filled without a terminator is not read past its
// end.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

Line* PageLine(int row) { return row >= 1 && row <= kPageRows ? ThePageState().pageLines[row] : nullptr; }

// The link takes its ordinary colour on the screen, while the cursor keeps the selected colour for
// the next paint.
void UnpaintSelected() {
  if (!cursor.selected) return;
  cursor.paintAttribute = TheColourScheme().linkAttribute;
  PaintSelectedLink();
  cursor.paintAttribute = TheColourScheme().selectedLinkAttribute;
}

void Select(Link* link, int row) {
  // Has to come before the cursor changes, as it needs the old link and row to recolour the old
  // cells.
  UnpaintSelected();
  cursor.row = row;
  cursor.link = link;
  cursor.selected = true;
  cursor.paintAttribute = TheColourScheme().selectedLinkAttribute;
  PaintSelectedLink();
}

// The last reference of a chain before stop (all of it when stop is not in it).
Link* LastReferenceBefore(Link* first, const Link* stop) {
  Link* found = nullptr;
  for (Link* l = first; l && l != stop; l = l->next)
    if (l->IsReference()) found = l;
  return found;
}

void FindAnchorAndShow() {
  // The anchor may lie in the part of the text that is still to be read.
  CompleteLoadBehindWaitBox();
  const Document& doc = TheDocument();
  // Looked for without making records of the links of every line passed.
  Line* target = doc.firstLine;
  while (target && !HoldsAnchor(*target, navigation.activeLink->labelName)) target = target->next;
  // An anchor that is not found leads to the start of the text.
  SetTopLine(target ? target : doc.firstLine);
  RedrawPage();
  ShowLevelIndicator();
  RequestFirstLinkSelection();
}

void LoadText(const std::string& name) {
  SetTextFile(name);
  LoadDocument(PageRedraw::kByCaller);
}

void RunProgramLevel(const std::string& path, const std::string& arguments) {
  // Going back after the run always reads the text again.
  Level* pushed = navigation.levelList;
  while (pushed && pushed->next) pushed = pushed->next;
  // The text is freed before the program runs, so the level just pushed must not count on finding
  // it in memory.
  if (pushed) pushed->keepDocument = false;
  if (ThePictureState().pictureActive) {
    LeaveGraphics();
    DiscardPicture();
  } else {
    FreeDocument();
  }
  TearDownScreen();
  HideMouse();
  const uint16_t result = RunProgram(path, arguments);
  ShowMouse();
  // The message stands over what the program wrote; once it is dismissed
  // the program's own screen comes back.
  if (result != kProgramNotStarted)
    ShowMessage(kProgramEnded);
  else
    ShowMessage(kProgramFailed);
  TheConsole().Resume();
  BuildScreen();
  // Pops the level that ActivateLink pushed for this run, so the reader is back where the program
  // was started.
  GoBack();
}

}  // namespace

const LinkCursor& TheLinkCursor() { return cursor; }

void SetSelectedLinkPaint(uint8_t attribute) { cursor.paintAttribute = attribute; }

void SetLinkCursor(const LinkCursor& saved) { cursor = saved; }

void SetLevelDepth(uint16_t depth) { navigation.levelDepth = depth; }
const NavigationState& TheNavigationState() { return navigation; }

void ResetLinkCursor() {
  cursor.selected = false;
  cursor.paintAttribute = TheColourScheme().selectedLinkAttribute;
}

void PaintSelectedLink() {
  if (!cursor.selected || !cursor.link) return;
  HideMouse();
  PaintLinkCells(*cursor.link, cursor.row, cursor.paintAttribute);
  // The snapshot is taken with the text window current; the window used before is put back
  // afterwards.
  const Window text = TheScreenLayout().textWindow;
  if (WindowIsOpen(text)) {
    const Window previous = CurrentWindow();
    UseWindow(text);
    SnapshotWindow();
    UseWindowIfOpen(previous);
  }
  ShowMouse();
}

// The selected link follows its line when the page scrolls up: from row 5 it goes to row 6, and
// from the last row it leaves the page and the selection ends. Nothing is painted here; the caller
// redraws.
void CursorRowDown() {
  if (!cursor.selected) return;
  if (cursor.row >= kPageRows)
    cursor.selected = false;
  else
    ++cursor.row;
}

void CursorRowUp() {
  if (!cursor.selected) return;
  if (cursor.row <= 1)
    cursor.selected = false;
  else
    --cursor.row;
}

void SelectFirstLinkOnPage() {
  for (int r = 1; r <= kPageRows; ++r) {
    Line* line = PageLine(r);
    if (!line) return;
    for (Link* l = line->links; l; l = l->next) {
      if (!l->IsReference()) continue;
      // The first link is already selected, so it is not painted again.
      if (cursor.selected && cursor.link == l) return;
      Select(l, r);
      return;
    }
  }
}

namespace {
// Selects the last reference before stop, from page row startRow upwards;
// false when there is none.
bool SelectLastReferenceFrom(int startRow, const Link* stop) {
  // On the start row the search ends before stop. The rows above do not hold stop, so their whole
  // chains count and the rightmost reference in chain order wins.
  for (int r = startRow; r >= 1; --r) {
    Line* line = PageLine(r);
    if (!line) continue;
    Link* found = LastReferenceBefore(line->links, stop);
    if (!found) continue;
    if (!(cursor.selected && cursor.link == found)) Select(found, r);
    return true;
  }
  return false;
}
}  // namespace

void SelectLastLinkOnPage() { SelectLastReferenceFrom(kPageRows, nullptr); }

void SelectNextLink() {
  if (!cursor.selected) {
    SelectFirstLinkOnPage();
    return;
  }
  // Goes on behind the selected link in its own row, then takes the following rows from their
  // first link. The first empty row ends the search, and the selection wraps to the top of the
  // page.
  Link* from = cursor.link->next;
  for (int r = cursor.row; r <= kPageRows; ++r) {
    if (r != cursor.row) {
      Line* line = PageLine(r);
      if (!line) break;
      from = line->links;
    }
    for (Link* l = from; l; l = l->next) {
      if (l->IsReference()) {
        Select(l, r);
        return;
      }
    }
  }
  SelectFirstLinkOnPage();
}

void SelectPreviousLink() {
  // Before the selected link, else wrapping round to the last on the page.
  if (cursor.selected && SelectLastReferenceFrom(cursor.row, cursor.link)) return;
  SelectLastLinkOnPage();
}

// True only when the link hit was selected already. For a link on columns 10 to 14, a first call
// with column 12 selects it and returns false; a second returns true. A miss gives false and
// leaves the selection alone.
bool SelectLinkAt(int column, int row) {
  Line* line = PageLine(row);
  if (!line) return false;
  Link* hit = nullptr;
  for (Link* l = line->links; l; l = l->next) {
    if (l->IsReference() && l->column <= column && column <= l->LastColumn()) {
      hit = l;
      break;
    }
  }
  if (!hit) return false;
  if (cursor.selected && cursor.link == hit) return true;
  Select(hit, row);
  return false;
}

void ActivateLink() {
  EnsureWorkingCopies();
  // A copy, because the line or hot area it comes from may be freed before the label is looked
  // for.
  Link& active = *navigation.activeLink;
  const PictureState& picture = ThePictureState();
  if (picture.pictureActive) {
    const HotArea* area = picture.currentHotArea;
    if (!area) return;
    active = Link{};
    active.flags = area->flags;
    std::memcpy(active.labelName, area->labelName, kLabelSize);
    std::memcpy(active.target, area->target, kTargetSize);
    // PushLevel stores this noted name, as PreparePicture has already run for the next picture by
    // then.
    std::memcpy(notedPictureFile, picture.pictureFileName, sizeof notedPictureFile);
    notedPictureFile[sizeof notedPictureFile - 1] = 0;
    SavePictureHeader();
  } else {
    if (!cursor.selected || !cursor.link) return;
    active = *cursor.link;
    active.next = nullptr;
  }

  const LinkTarget target = ClassifyLink(active.flags, std::string_view(active.labelName, kLabelSize),
                                         std::string_view(active.target, kTargetSize));
  if (target.kind == LinkKind::kExit) {
    RequestExit();
    return;
  }
  const std::string holder = picture.pictureActive ? std::string(notedPictureFile) : TheLoaderState().textFileName;
  std::string file;
  // A name must fit a level's fileName with its terminator, so one of kFileNameSize characters or
  // more counts as not found.
  const bool found = ResolveLinkTarget(target, holder, file) && file.size() < kFileNameSize;
  if (!found) file = target.path;
  if (target.needsFile && !found) {
    ShowMessage(kFileNotFound);
    return;
  }
  if (target.kind == LinkKind::kPicture) {
    // Tried before anything is pushed or freed: on failure the reader stays on the present page or
    // picture.
    if (!PreparePicture(file.c_str())) {
      ShowMessage(kBadPicture1, kBadPicture2);
      return;
    }
    PushLevel();
    if (picture.pictureActive) {
      DiscardPicture();
      CompactLevels();
    } else {
      FreeDocument();
    }
    LoadHotAreas();
    ShowPicture();
    ResumePicture();
    return;
  }
  // Another text is tried before a level is pushed or the page given up.
  if (target.kind == LinkKind::kText && found && !DocumentReadable(file)) return;
  // The level's record comes after the rest of the text, as it did when
  // texts were read at once (the heap budget sees the same order).
  if (target.kind == LinkKind::kSameText) CompleteLoadBehindWaitBox();
  // The present text is still loaded here, and PushLevel counts to its top line.
  PushLevel();
  if (target.kind == LinkKind::kProgram) {
    RunProgramLevel(file, target.arguments);
    return;
  }
  if (picture.pictureActive) {
    LeaveGraphics();
    DiscardPicture();
  }
  if (target.kind == LinkKind::kText) {
    LoadText(file);
    RequestFirstLinkSelection();
  }
  FindAnchorAndShow();
}

void PushLevel() {
  EnsureWorkingCopies();
  const bool inPicture = ThePictureState().pictureActive;
  // Clears the selected flag but not the row, which is still read below for the level.
  if (!inPicture) ResetLinkCursor();
  Level* level = NewLevel();
  if (!navigation.levelList) {
    navigation.levelList = level;
  } else {
    Level* last = navigation.levelList;
    while (last->next) last = last->next;
    last->next = level;
  }
  if (inPicture) {
    level->position = CurrentHotAreaIndex();
    CopyName(level->fileName, FieldText(notedPictureFile, sizeof notedPictureFile));
  } else {
    uint32_t number = 1;
    for (Line* l = TheDocument().firstLine; l && l != TheDocument().topLine; l = l->next) ++number;
    // Lines count from 1, so a page starting at the third line stores 3. Numbers above 65535 are
    // stored as 65535, the most the field holds.
    level->position = static_cast<uint16_t>(number > 0xFFFF ? 0xFFFF : number);
    level->linkColumn = navigation.activeLink->column;
    level->cursorRow = static_cast<int16_t>(cursor.row);
    CopyName(level->fileName, TheLoaderState().textFileName);
  }
  level->keepDocument = navigation.activeLink->SameDocument();
  level->wasPicture = inPicture;
  level->relocated = false;
  level->next = nullptr;
  ++navigation.levelDepth;
}

// Unhooks the newest level at the list's end and hands it to the caller, who has to free it; null
// when the list is empty.
Level* PopLevel() {
  Level** at = &navigation.levelList;
  if (!*at) return nullptr;
  while ((*at)->next) at = &(*at)->next;
  Level* last = *at;
  *at = nullptr;
  return last;
}

void GoBack() {
  EnsureWorkingCopies();
  const PictureState& picture = ThePictureState();
  if (picture.pictureActive) SavePictureHeader();
  Level* popped = PopLevel();
  if (!popped) return;
  *navigation.poppedLevel = *popped;
  navigation.poppedLevel->next = nullptr;
  // The working copy now holds all that is needed, so the record is freed before a text or picture
  // is loaded.
  FreeLevel(popped);
  if (navigation.levelDepth > 0) --navigation.levelDepth;
  const Level& level = *navigation.poppedLevel;
  const std::string fileName = FieldText(level.fileName, sizeof level.fileName);

  if (!level.wasPicture) {
    if (picture.pictureActive) {
      LeaveGraphics();
      DiscardPicture();
    }
    ResetLinkCursor();
    if (!level.keepDocument) LoadText(fileName);
    // The count to the level's line wants the whole text.
    CompleteLoadBehindWaitBox();
    const Document& doc = TheDocument();
    // The text may have become shorter: the count stops at its last line.
    Line* line = doc.firstLine;
    // Position 3 takes two steps from the first line.
    for (uint32_t n = 1; n < level.position && line && line->next; ++n) line = line->next;
    if (line) SetTopLine(line);
    RedrawPage();
    // Needs the redrawn page, in whose rows the link is looked up.
    SelectLinkAt(level.linkColumn, level.cursorRow);
    ShowLevelIndicator();
    return;
  }

  if (picture.pictureActive)
    DiscardPicture();
  else
    FreeDocument();
  // What was shown before is already gone, so a failure leaves nothing to return to and the
  // program shuts down.
  if (PreparePicture(fileName.c_str())) {
    LoadHotAreas();
    ShowPicture();
    SelectHotAreaByIndex(level.position);
    ResumePicture();
    return;
  }
  // Back in text mode first: after a picture the screen may still be in
  // graphics, where the message would not be seen.
  LeaveGraphics();
  ShowMessage(kBadPicture1, kBadPicture2);
  ShutDown();
}

void ClearLevels() {
  while (Level* last = PopLevel()) {
    FreeLevel(last);
    if (navigation.levelDepth > 0) --navigation.levelDepth;
  }
  // The depth can also be set by SetLevelDepth, so it need not match the number of records popped.
  navigation.levelDepth = 0;
}

void CompactLevels() {
  // Newer records first: collect the links that lead to each record.
  std::vector<Level**> links;
  for (Level** at = &navigation.levelList; *at; at = &(*at)->next) links.push_back(at);
  // Each link lies inside the record before it. With levels A, B and C, C is moved first and B's
  // next is updated, then B is copied with the right next. In the other order the collected
  // addresses would point into freed records.
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    Level* old = **it;
    // A record is moved once at most; later calls pass over it.
    if (old->relocated) continue;
    Level* moved = NewLevel();
    *moved = *old;
    moved->relocated = true;
    **it = moved;
    FreeLevel(old);
  }
}

void InitNavigation() {
  ClearLevels();
  EnsureWorkingCopies();
  *navigation.activeLink = Link{};
  *navigation.poppedLevel = Level{};
  cursor = LinkCursor{};
  ResetLinkCursor();
  notedPictureFile[0] = 0;
}

// Also frees the working copies; EnsureWorkingCopies makes them anew when they are next needed.
void ResetNavigation() {
  ClearLevels();
  delete navigation.activeLink;
  delete navigation.poppedLevel;
  navigation = NavigationState{};
  cursor = LinkCursor{};
  ResetLinkCursor();
  std::memset(notedPictureFile, 0, sizeof notedPictureFile);
}
namespace {
const StateReset navigationReset(StateFloor::kShell, ResetNavigation);
}  // namespace

}  // namespace qor
