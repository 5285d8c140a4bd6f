/*
 * Lets the user edit four switches and a title on a copy of the settings, so ESC has nothing to
 * undo. ConfigurationDialog opens the window, starts the field on the copied title and hands over
 * to RunDialogFocus, which calls back into ConfigurationItems for the boxes; field and boxes
 * change the same WorkingSettings. On confirmation the window closes first, then Apply compares
 * the copy with the live settings to decide whether to rebuild the screen or redraw the title.
 */
#include "dialogs/ConfigurationDialog.h"

#include <cstring>

#include "base/Cp437.h"
#include "dialogs/DialogFocus.h"
#include "dialogs/EditField.h"
#include "dialogs/SaveFailureMessage.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/FieldList.h"
#include "screen/Input.h"
#include "screen/ScreenLayout.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace qor {

namespace {

constexpr auto kDialogTitle = Cp437(" Allgemeine Konfiguration ");
constexpr auto kCheckBox = Cp437("[ ] ");
constexpr auto kLeftHandedLabel = Cp437("Linkshänder - Maus");
constexpr auto kUnlabelledLabel = Cp437("Mausbalken ('Mausklick') nicht anschreiben");
constexpr auto kMenuBarLabel = Cp437("Menübalken anzeigen");
constexpr auto kCursorKeysLabel = Cp437("Cursor Auf bzw. Ab für Verweiswechsel vewenden");
constexpr auto kSaveLabel = Cp437("Diese Konfiguration abspeichern");
constexpr auto kTitleLabel = Cp437("Titel, der den Menübalken ersetzt :");
constexpr auto kConfirmField = Cp437("F10 : Ende");
constexpr auto kCancelField = Cp437("ESC : Abbruch");
constexpr auto kCancelWord = Cp437("Abbruch");

// The window on the screen, frame included.
constexpr int kLeft = 11, kTop = 3, kRight = 70, kBottom = 22;
// Inside the window, counted from 1.
enum Item : int {
  kLeftHandedItem = 1,
  kUnlabelledItem,
  kMenuBarItem,
  kCursorKeysItem,
  kSaveItem,
  kTitleItem,
};
constexpr int kFlagItems = 4;
constexpr int kBoxColumn = 5, kMarkColumn = 6;
constexpr int kTitleLabelRow = 13;
constexpr int kFieldColumn = 4, kFieldRow = 15;
constexpr int kButtonRow = 17, kConfirmColumn = 4;
constexpr int kCancelColumn = 50 - static_cast<int>(kCancelWord.size);
// The cells of the boxes "[ ]" on the screen.
constexpr int kBoxScreenFirst = kLeft + kBoxColumn, kBoxScreenLast = kBoxScreenFirst + 2;

constexpr uint8_t kBlack = 0, kLightGrey = 7, kWhite = 15;

// Items stand two rows apart: item 1 on row 3, item 5 on row 11. On the screen kTop is added, so
// the box of item 1 answers to y 3 + 3 = 6.
int ItemRow(int item) { return 1 + 2 * item; }

// The working copies the dialog changes until it is confirmed.
struct WorkingSettings {
  bool flags[kFlagItems] = {};  // in the order of the items and of the file
  char title[kTitleSize] = {};
};

WorkingSettings CurrentSettings() {
  const Settings& s = TheSettings();
  WorkingSettings w;
  w.flags[0] = TheSettings().leftHandedMouse;
  w.flags[1] = s.mouseBarUnlabelled;
  w.flags[2] = s.menuBarShown;
  w.flags[3] = s.cursorKeysSelectLinks;
  // All kTitleSize bytes are copied, and later compared, because a title that fills the buffer has
  // no closing zero.
  std::memcpy(w.title, s.title, kTitleSize);
  return w;
}

// Items 1-5 are drawn white on black, the title field black on light grey.
void UseItemColours(int item) {
  SetForeground(item == kTitleItem ? kBlack : kWhite);
  SetBackground(item == kTitleItem ? kLightGrey : kBlack);
}

void WriteMark(int item, bool on) {
  HideMouse();
  GotoXY(kMarkColumn, ItemRow(item));
  WriteString(on ? "X" : " ");
  ShowMouse();
}

Window OpenDialogWindow() {
  WindowDefinition d = FramedBox(kLeft, kTop, kRight, kBottom, kWhiteOnBlack, kSingleFrame);
  d.cursorOn = true;
  const Window window = OpenWindow(d);
  SetTitle(window, kDialogTitle.view(), kTitleTopCentre);
  return window;
}

void DrawItems() {
  const std::string_view labels[] = {kLeftHandedLabel.view(), kUnlabelledLabel.view(), kMenuBarLabel.view(),
                                     kCursorKeysLabel.view(), kSaveLabel.view()};
  for (int item = kLeftHandedItem; item <= kSaveItem; ++item) {
    GotoXY(kBoxColumn, ItemRow(item));
    WriteString(kCheckBox.view());
    WriteString(labels[item - 1]);
  }
  GotoXY(kBoxColumn, kTitleLabelRow);
  WriteString(kTitleLabel.view());
}

ConfigurationOutcome Apply(const WorkingSettings& w) {
  // A reference to the live settings: it shows the old values before each setter below and the new
  // ones after it.
  const Settings& s = TheSettings();
  ConfigurationOutcome outcome = ConfigurationOutcome::kApplied;
  SetLeftHandedMouse(w.flags[0]);
  if (s.mouseBarUnlabelled != w.flags[1] || s.menuBarShown != w.flags[2]) {
    // The rows come down while the old options still hold and are built again once both new ones
    // are set.
    TearDownScreen();
    SetMouseBarUnlabelled(w.flags[1]);
    SetMenuBarShown(w.flags[2]);
    BuildScreen();
    outcome = ConfigurationOutcome::kScreenRebuilt;
  }
  if (std::memcmp(w.title, s.title, kTitleSize) != 0) {
    SetTitle(std::string_view(w.title, kTitleSize));
    // Tests the option as just set. The title line stands in place of the menu bar, so with the
    // bar shown there is none to redraw.
    if (!s.menuBarShown) {
      UseWindow(TheScreenLayout().titleWindow);
      DrawTitleLine();
    }
  }
  SetCursorKeysSelectLinks(w.flags[3]);
  // Drawing the title may have left its window current, so the text window is chosen last.
  UseWindow(TheScreenLayout().textWindow);
  return outcome;
}

// The four flags, "Diese Konfiguration abspeichern", then the title field.
class ConfigurationItems final : public DialogItems {
 public:
  explicit ConfigurationItems(WorkingSettings& working) : working_(working) {
    count = kTitleItem;
    fieldItem = kTitleItem;
  }
  void UseColours(int item) override { UseItemColours(item); }
  void PlaceCursor(int item) override { GotoXY(kMarkColumn, ItemRow(item)); }
  int BoxAt(int x, int y) override {
    if (x < kBoxScreenFirst || x > kBoxScreenLast) return 0;
    for (int item = kLeftHandedItem; item <= kSaveItem; ++item)
      if (y == kTop + ItemRow(item)) return item;
    return 0;
  }
  BoxEnter Enter(int item) override {
    if (item == kSaveItem) {
      WriteError reason = WriteError::kNone;
      // Writes the working copies, since Apply has not run yet. Whether or not the file could be
      // written, kConfirms then ends the dialog as F10 would.
      if (!SaveSettingsFile(kSettingsFileName, working_.flags[0], working_.flags[1], working_.flags[2],
                            working_.flags[3], working_.title, &reason)) {
        // Said over the dialog; the options are applied all the same.
        ShowSaveFailure(kSettingsFileName, reason);
      }
      return BoxEnter::kConfirms;
    }
    // Items 1 to 4 arrive here and give flags 0 to 3; the save item has a box but no flag, and
    // returned above.
    bool& flag = working_.flags[item - kLeftHandedItem];
    flag = !flag;
    WriteMark(item, flag);
    return BoxEnter::kToggled;
  }

 private:
  WorkingSettings& working_;
};

}  // namespace

ConfigurationOutcome ConfigurationDialog() {
  WorkingSettings working = CurrentSettings();
  InputEvent event;
  uint16_t cursor = 0;
  EditField field;
  EditFieldPrepare(field);
  FieldList fields;
  fields.Init();

  HideMouse();
  Window window = OpenDialogWindow();
  CursorOn();
  DrawItems();
  // EditFieldStart draws at once and takes its place from the current window, so colours and
  // window must be set before it.
  UseItemColours(kTitleItem);
  ShowMouse();
  // The field brackets its own drawing.
  EditFieldStart(field, kFieldColumn, kFieldRow, event, working.title, kTitleSize, cursor, FieldInput::kText);
  // EditFieldStart ended with the mouse shown, so it is hidden again for the buttons and marks.
  HideMouse();
  fields.SetEvent(event);
  fields.AddField(kConfirmColumn, kButtonRow, kConfirmField.view(), 0, kScanF10);
  fields.AddField(kCancelColumn, kButtonRow, kCancelField.view(), kKeyEsc, 0);
  // Serves the marks below and also the first focus: RunDialogFocus sets colours when the focus
  // moves or a box is clicked, not for its starting item.
  UseItemColours(kLeftHandedItem);
  for (int i = 0; i < kFlagItems; ++i) {
    if (!working.flags[i]) continue;
    GotoXY(kMarkColumn, ItemRow(kLeftHandedItem + i));
    WriteString("X");
  }
  ShowMouse();

  ConfigurationItems items(working);
  const DialogEnd end = RunDialogFocus(items, kLeftHandedItem, field, fields);
  // Must come before Apply, which may tear down the screen rows beneath the dialog.
  CloseDialog(window, fields);
  if (end == DialogEnd::kCancelled) return ConfigurationOutcome::kDiscarded;
  return Apply(working);
}

}  // namespace qor
