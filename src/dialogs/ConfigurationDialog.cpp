#include "dialogs/ConfigurationDialog.h"

#include <cstring>

#include "dialogs/EditField.h"
#include "dialogs/SaveFailureMessage.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "base/Cp437.h"
#include "platform/machine/WindowService.h"
#include "screen/FieldList.h"
#include "screen/Input.h"
#include "screen/ScreenLayout.h"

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

// The box item under a released mouse, 0 when none.
int BoxAt(int x, int y) {
  if (x < kBoxScreenFirst || x > kBoxScreenLast) return 0;
  for (int item = kLeftHandedItem; item <= kSaveItem; ++item)
    if (y == kTop + ItemRow(item)) return item;
  return 0;
}

Window OpenDialogWindow() {
  WindowDefinition d;
  d.x1 = kLeft;
  d.y1 = kTop;
  d.x2 = kRight;
  d.y2 = kBottom;
  d.foreground = d.frameForeground = kWhite;
  d.background = d.frameBackground = kBlack;
  d.cursorOn = true;
  SetFrame(d, kSingleFrame.view());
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

void CloseDialog(Window& window, FieldList& fields) {
  HideMouse();
  CloseWindow(window);
  // The page below shows no text cursor.
  CursorOff();
  ShowMouse();
  fields.Clear();
}

ConfigurationOutcome Apply(const WorkingSettings& w) {
  Settings& s = TheSettings();
  ConfigurationOutcome outcome = ConfigurationOutcome::kApplied;
  s.leftHandedMouse = w.flags[0];
  if (s.mouseBarUnlabelled != w.flags[1] || s.menuBarShown != w.flags[2]) {
    TearDownScreen();
    s.mouseBarUnlabelled = w.flags[1];
    s.menuBarShown = w.flags[2];
    BuildScreen();
    outcome = ConfigurationOutcome::kScreenRebuilt;
  }
  if (std::memcmp(w.title, s.title, kTitleSize) != 0) {
    std::memcpy(s.title, w.title, kTitleSize);
    if (!s.menuBarShown) {
      UseWindow(Layout().titleWindow);
      DrawTitleLine();
    }
  }
  s.cursorKeysSelectLinks = w.flags[3];
  UseWindow(Layout().textWindow);
  return outcome;
}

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
  UseItemColours(kTitleItem);
  ShowMouse();
  // The field brackets its own drawing.
  EditFieldStart(field, kFieldColumn, kFieldRow, event, working.title, kTitleSize, cursor, false, false);
  HideMouse();
  fields.SetEvent(event);
  fields.AddField(kConfirmColumn, kButtonRow, kConfirmField.view(), 0, kScanF10);
  fields.AddField(kCancelColumn, kButtonRow, kCancelField.view(), kKeyEsc, 0);
  UseItemColours(kLeftHandedItem);
  for (int i = 0; i < kFlagItems; ++i) {
    if (!working.flags[i]) continue;
    GotoXY(kMarkColumn, ItemRow(kLeftHandedItem + i));
    WriteString("X");
  }
  ShowMouse();

  int item = kLeftHandedItem;
  for (;;) {
    if (item != kTitleItem) GotoXY(kMarkColumn, ItemRow(item));
    do {
      ReadEvent(event);
    } while (!event.happened);

    if (EditFieldTakeClick(field) && item != kTitleItem) {
      item = kTitleItem;
      UseItemColours(item);
    }
    if (event.buttonReleased[ActionButton()]) {
      if (const int box = BoxAt(event.x, event.y)) {
        item = box;
        UseItemColours(item);
        event.character = kKeyEnter;
        event.scanCode = 0;
      }
      fields.Translate();
    }
    if (event.character == kKeyEsc) {
      CloseDialog(window, fields);
      return ConfigurationOutcome::kDiscarded;
    }
    if (event.character == kKeyEnter) {
      if (item <= kCursorKeysItem) {
        bool& flag = working.flags[item - kLeftHandedItem];
        flag = !flag;
        WriteMark(item, flag);
        continue;
      }
      event.character = 0;
      if (item == kSaveItem) {
        WriteError reason = WriteError::kNone;
        if (!SaveSettingsFile(kSettingsFileName, working.flags[0], working.flags[1], working.flags[2],
                              working.flags[3], working.title, &reason)) {
          // Said over the dialog; the options are applied all the same.
          ShowSaveFailure(kSettingsFileName, reason);
        }
        event.scanCode = kScanF10;
      } else {
        event.scanCode = kScanDown;
      }
    }
    if (event.character == 0 && event.scanCode == kScanF10) {
      CloseDialog(window, fields);
      return Apply(working);
    }
    if (event.character == 0 && (event.scanCode == kScanDown || event.scanCode == kScanUp)) {
      if (event.scanCode == kScanDown) item = item == kTitleItem ? kLeftHandedItem : item + 1;
      else item = item == kLeftHandedItem ? kTitleItem : item - 1;
      cursor = 0;
      UseItemColours(item);
      if (item == kTitleItem) {
        EditFieldArmReplace(field);
        EditFieldPlaceCursor(field);
      }
      continue;
    }
    if (item == kTitleItem) EditFieldHandleKey(field);
  }
}

}  // namespace qor
