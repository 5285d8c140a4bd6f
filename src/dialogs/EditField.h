#pragma once
// The one-line text input of the dialogs. It edits the caller's buffer in
// the caller's window, one InputEvent at a time: always inserting, never
// scrolling, and starting in a replace state in which the first typed
// character replaces the whole old text.
#include <cstdint>

#include "screen/Input.h"

namespace qor {

inline constexpr int kMaxEditCapacity = 79;

struct EditField {
  const char* blankText = nullptr;  // 79 blanks, to clear the field behind the text
  uint16_t column = 0;              // inner column of the first character, from 1
  uint16_t row = 0;
  uint16_t screenColumn = 0;  // absolute screen cell of the first character
  uint16_t screenRow = 0;
  bool numeric = false;  // only digits and one decimal point
  bool dotAllowed = false;
  bool hasDot = false;
  uint16_t* cursor = nullptr;  // the caller's cursor variable, 0 = before the first character
  char* text = nullptr;        // the caller's buffer; ends at the first 0 or fills all of capacity
  uint16_t length = 0;
  uint16_t capacity = 0;        // also the field's width on the screen
  InputEvent* event = nullptr;  // the caller's event record
  bool needsRedraw = false;
  bool replaceState = false;
};

// What a field accepts: any text, digits only, or digits with one decimal point.
enum class FieldInput : uint8_t { kText, kDigits, kDecimal };

void EditFieldPrepare(EditField& field);
// Draws the field in the current window's colours and puts the text cursor into it.
void EditFieldStart(EditField& field, int column, int row, InputEvent& event, char* text, int capacity,
                    uint16_t& cursor, FieldInput input);
// A release of the action button inside the field moves the cursor there;
// the event is then cleared so that the click does nothing else.
bool EditFieldTakeClick(EditField& field);
// The event for the field with the focus: Home, End, Left, Right, Del and
// Backspace move and delete; a character is inserted (in a numeric field
// only digits and one point), the first one in the replace state replacing
// the old text. The text cursor stays in the field.
void EditFieldHandleKey(EditField& field);
// The field gets the focus: the text cursor goes to it.
void EditFieldPlaceCursor(EditField& field);
void EditFieldArmReplace(EditField& field);

}  // namespace qor
