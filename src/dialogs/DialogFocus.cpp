/*
 * Turns input into moves of one number, the focused item. Each pass reads an event and rewrites it
 * in place, a click on a box into Enter, and Enter into Down or F10, before acting on it. Field
 * and buttons use the same event, so the order of the tests decides who gets it.
 */
#include "dialogs/DialogFocus.h"

#include "screen/Input.h"

namespace qor {

DialogEnd RunDialogFocus(DialogItems& items, int focus, EditField& field, FieldList& buttons) {
  InputEvent& event = *field.event;
  for (;;) {
    if (focus != items.fieldItem) items.PlaceCursor(focus);
    do {
      ReadEvent(event);
    } while (!event.happened);

    if (EditFieldTakeClick(field) && focus != items.fieldItem) {
      focus = items.fieldItem;
      items.UseColours(focus);
    }
    if (event.buttonReleased[ActionButton()]) {
      if (const int box = items.BoxAt(event.x, event.y)) {
        focus = box;
        items.UseColours(focus);
        event.character = kKeyEnter;
        event.scanCode = 0;
      }
      buttons.Translate();
    }
    if (event.character == kKeyEsc) return DialogEnd::kCancelled;
    if (event.character == kKeyTab && items.tabMovesOn) {
      event.character = 0;
      event.scanCode = kScanDown;
    }
    if (event.character == kKeyEnter) {
      // A toggled box ends the pass here; a confirming one goes on as F10.
      if (focus != items.fieldItem && items.Enter(focus) == BoxEnter::kToggled) continue;
      event.character = 0;
      event.scanCode = focus == items.fieldItem ? kScanDown : kScanF10;
    }
    if (IsExtendedKey(event, kScanF10)) return DialogEnd::kConfirmed;
    if (IsExtendedKey(event, kScanDown) || IsExtendedKey(event, kScanUp)) {
      if (event.scanCode == kScanDown)
        focus = focus == items.count ? 1 : focus + 1;
      else
        focus = focus == 1 ? items.count : focus - 1;
      *field.cursor = 0;
      items.UseColours(focus);
      if (focus == items.fieldItem) {
        // The cursor was just set to 0, so EditFieldPlaceCursor leaves the replace state armed and
        // the first character typed replaces the old text.
        EditFieldArmReplace(field);
        EditFieldPlaceCursor(field);
      }
      continue;
    }
    if (focus == items.fieldItem) EditFieldHandleKey(field);
  }
}

void CloseDialog(Window& window, FieldList& buttons) {
  HideMouse();
  CloseWindow(window);
  // The page below shows no text cursor.
  CursorOff();
  ShowMouse();
  buttons.Clear();
}

}  // namespace qor
