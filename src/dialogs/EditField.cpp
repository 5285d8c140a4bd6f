/*
 * Edits a text in place in the caller's buffer, where it ends at the first zero byte or at the
 * capacity. EditFieldStart binds buffer, cursor and event to the field and comes before the other
 * calls; they keep using these through pointers, so all three must outlive the field's use.
 * Changes recount the length and ask for a redraw, which EditFieldHandleKey does last. While the
 * replace state is armed, the first character typed clears the old text.
 */
#include "dialogs/EditField.h"

#include <cstring>
#include <string>

#include "platform/machine/WindowService.h"

namespace qor {

namespace {

const std::string kBlanks(kMaxEditCapacity, ' ');

// Lies below 0x20, so EditFieldHandleKey has to admit it by name.
constexpr uint8_t kSectionSign = 0x15;

uint16_t& Cursor(EditField& f) { return *f.cursor; }

void PutTextCursor(EditField& f) { GotoXY(f.column + Cursor(f), f.row); }

// A full field has no closing zero: 8 characters in a capacity of 8 give length 8.
void EditFieldRecount(EditField& f) {
  uint16_t n = 0;
  while (n < f.capacity && f.text[n] != 0) ++n;
  f.length = n;
}

void EditFieldRedraw(EditField& f) {
  HideMouse();
  DirectWrite(f.column, f.row, std::string_view(f.text, f.length), f.length);
  // The blanks cover what a longer text left behind: capacity 10 and length 4 give 6 of them.
  DirectWrite(f.column + f.length, f.row, std::string_view(f.blankText, f.capacity - f.length), f.capacity - f.length);
  ShowMouse();
  f.needsRedraw = false;
}

// With capacity 5, X at cursor 1 turns ABCDE into AXBCD and moves the cursor to 2. At cursor 5
// nothing is inserted.
void EditFieldInsertAtCursor(EditField& f) {
  uint16_t& cursor = Cursor(f);
  if (cursor >= f.capacity) return;
  if (f.text[f.capacity - 1] == '.') f.hasDot = false;
  // When the text is full its last character falls out.
  std::memmove(f.text + cursor + 1, f.text + cursor, f.capacity - 1 - cursor);
  f.text[cursor] = static_cast<char>(f.event->character);
  f.needsRedraw = true;
  EditFieldRecount(f);
  ++cursor;
  if (cursor > f.length) cursor = f.length;
}

void EditFieldDeleteAtCursor(EditField& f) {
  const uint16_t cursor = Cursor(f);
  if (f.length == 0 || cursor >= f.length) return;
  if (f.text[cursor] == '.') f.hasDot = false;
  // With ABCD and cursor 1 the move gives ACDD, and the zero then cuts it to ACD.
  std::memmove(f.text + cursor, f.text + cursor + 1, f.length - 1 - cursor);
  f.text[f.length - 1] = 0;
  f.needsRedraw = true;
  EditFieldRecount(f);
}

// Leaves length out of date; the insert that follows ReplaceIfArmed recounts it and asks for the
// redraw.
void EditFieldClear(EditField& f) {
  std::memset(f.text, 0, f.capacity);
  f.hasDot = false;
  // An insert into the cleared buffer must start at its beginning.
  Cursor(f) = 0;
}

// Clears the old text when the replace state is armed.
void ReplaceIfArmed(EditField& f) {
  if (!f.replaceState) return;
  EditFieldClear(f);
  f.replaceState = false;
}

}  // namespace

void EditFieldPrepare(EditField& field) { field.blankText = kBlanks.c_str(); }

void EditFieldStart(EditField& field, int column, int row, InputEvent& event, char* text, int capacity,
                    uint16_t& cursor, FieldInput input) {
  if (!field.blankText) EditFieldPrepare(field);
  field.column = static_cast<uint16_t>(column);
  field.row = static_cast<uint16_t>(row);
  field.event = &event;
  field.text = text;
  // At least 1, because the insert looks at text[capacity - 1]; at most the number of blanks in
  // kBlanks.
  field.capacity = static_cast<uint16_t>(capacity < 1 ? 1 : capacity > kMaxEditCapacity ? kMaxEditCapacity : capacity);
  field.cursor = &cursor;
  field.dotAllowed = input == FieldInput::kDecimal;
  field.numeric = input != FieldInput::kText;
  int screenColumn = 0, screenRow = 0;
  // Clicks come in screen cells, so the field's place there is worked out once, from the window
  // current now.
  ToScreenCoords(CurrentWindow(), column, row, screenColumn, screenRow);
  field.screenColumn = static_cast<uint16_t>(screenColumn);
  field.screenRow = static_cast<uint16_t>(screenRow);
  field.hasDot = false;
  EditFieldRecount(field);
  EditFieldRedraw(field);
  field.replaceState = true;
  if (cursor > field.length) cursor = field.length;
  SetPasteField(field.screenRow, field.screenColumn, field.capacity);
  PutTextCursor(field);
  field.hasDot = std::memchr(field.text, '.', field.length) != nullptr;
}

bool EditFieldTakeClick(EditField& field) {
  InputEvent& e = *field.event;
  if (!e.buttonReleased[ActionButton()] || e.y != field.screenRow) return false;
  if (e.x < field.screenColumn || e.x >= field.screenColumn + field.capacity) return false;
  uint16_t& cursor = Cursor(field);
  cursor = static_cast<uint16_t>(e.x - field.screenColumn);
  // A click beyond the text goes to its end: with length 3, a click on the eighth cell gives 7,
  // then 3.
  if (cursor > field.length) cursor = field.length;
  PutTextCursor(field);
  field.replaceState = false;
  e = InputEvent{};
  return true;
}

void EditFieldHandleKey(EditField& field) {
  InputEvent& e = *field.event;
  uint16_t& cursor = Cursor(field);
  if (cursor > field.length) cursor = field.length;
  PutTextCursor(field);
  if ((e.character == 0 && e.scanCode == 0) || e.character == kKeyEsc) return;

  if (e.character == 0) {
    switch (e.scanCode) {
      case kScanHome:
        field.replaceState = false;
        cursor = 0;
        break;
      case kScanEnd:
        field.replaceState = false;
        cursor = field.length;
        break;
      case kScanLeft:
        field.replaceState = false;
        if (cursor == 0) return;
        --cursor;
        break;
      case kScanRight:
        field.replaceState = false;
        if (cursor >= field.length) return;
        ++cursor;
        break;
      case kScanDel:
        field.replaceState = false;
        if (cursor >= field.length) return;
        EditFieldDeleteAtCursor(field);
        break;
      default: break;
    }
  } else if (e.character == kKeyBackspace) {
    field.replaceState = false;
    if (cursor == 0) return;
    // One step left, then the same deletion as for Del.
    --cursor;
    EditFieldDeleteAtCursor(field);
  } else if (field.numeric) {
    if (e.character >= '0' && e.character <= '9') {
      ReplaceIfArmed(field);
      EditFieldInsertAtCursor(field);
    } else if (e.character == '.' && field.dotAllowed && (!field.hasDot || field.replaceState)) {
      // With the cursor at the capacity the insert does nothing, so no dot is noted. A second dot
      // gets this far only when the replacement is about to remove the first.
      if (cursor != field.capacity) field.hasDot = true;
      if (field.replaceState) {
        ReplaceIfArmed(field);
        // EditFieldClear has just reset the flag, so it is set again for the dot inserted next.
        field.hasDot = true;
      }
      EditFieldInsertAtCursor(field);
    }
  } else if (e.character == kSectionSign || e.character >= 0x20) {
    ReplaceIfArmed(field);
    EditFieldInsertAtCursor(field);
  }

  PutTextCursor(field);
  if (field.needsRedraw) EditFieldRedraw(field);
}

void EditFieldPlaceCursor(EditField& field) {
  PutTextCursor(field);
  if (Cursor(field) != 0) field.replaceState = false;
}

void EditFieldArmReplace(EditField& field) { field.replaceState = true; }

}  // namespace qor
