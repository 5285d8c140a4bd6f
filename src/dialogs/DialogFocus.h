#pragma once
// The focus loop of the dialogs made of check boxes, one text field and the
// buttons "F10 : Ende" and "ESC : Abbruch": Down and Up move the focus round
// the items, Enter on the field moves on, Enter on a box or a click on it
// acts on the box, the field takes the other keys while it has the focus.
#include <cstdint>

#include "dialogs/EditField.h"
#include "platform/machine/WindowService.h"
#include "screen/FieldList.h"

namespace qor {

enum class DialogEnd { kConfirmed, kCancelled };

// What Enter on a box item did.
enum class BoxEnter { kToggled, kConfirms };

// The items of one dialog, numbered from 1.
class DialogItems {
 public:
  int count = 0;
  int fieldItem = 0;        // the item that is the text field
  bool tabMovesOn = false;  // Tab stands for Down
  virtual ~DialogItems() = default;
  // The current window's colours for the item that gets the focus.
  virtual void UseColours(int item) = 0;
  // Puts the text cursor into a box item while it has the focus.
  virtual void PlaceCursor(int item) = 0;
  // The box item under a released click (screen cells), 0 for none.
  virtual int BoxAt(int x, int y) = 0;
  // Enter on a box item, or a click on it.
  virtual BoxEnter Enter(int item) = 0;
};

// Runs the dialog from the item focus until F10 or ESC, by key or by button.
// The field was started with the event the buttons translate.
DialogEnd RunDialogFocus(DialogItems& items, int focus, EditField& field, FieldList& buttons);

// Closes the dialog's window; the page below shows no text cursor.
void CloseDialog(Window& window, FieldList& buttons);

}  // namespace qor
