/*
 * Maps screen positions to keys: AddField writes a text and stores its cells with a key, and
 * Translate puts that key into the event when the event's position lies on the text. SetEvent must
 * come before Translate, and the event must outlive its use here.
 */
#include "screen/FieldList.h"

#include "platform/machine/WindowService.h"

namespace qor {

void FieldItem::Init() { *this = FieldItem{}; }

void FieldItem::Place(int x, int y, std::string_view text, uint8_t character, uint8_t scanCode) {
  int column = 0, row = 0;
  // Hit compares screen coordinates, so the position is converted once, using the window current
  // at this moment.
  ToScreenCoords(CurrentWindow(), x, y, column, row);
  firstColumn = static_cast<uint16_t>(column);
  screenRow = static_cast<uint16_t>(row);
  GotoXY(x, y);
  WriteString(text);
  // Inclusive: four characters from column 10 end at 13.
  lastColumn = static_cast<uint16_t>(column + static_cast<int>(text.size()) - 1);
  if (text.empty()) {
    // Nothing to click; at column 0 the last column would wrap round to 65535.
    firstColumn = 1;
    lastColumn = 0;
  }
  keyCharacter = character;
  keyScanCode = scanCode;
}

bool FieldItem::Hit(int x, int y) const { return y == screenRow && firstColumn <= x && x <= lastColumn; }

void FieldItem::Key(uint8_t& character, uint8_t& scanCode) const {
  character = keyCharacter;
  scanCode = keyScanCode;
}

void ItemList::Init() { first = last = nullptr; }

void ItemList::Append(const ListItem& item) {
  // The list owns this copy until Clear deletes it, so callers may pass a local item.
  ListItem* copy = item.Copy();
  copy->previous = last;
  copy->next = nullptr;
  if (last)
    last->next = copy;
  else
    first = copy;
  last = copy;
}

void ItemList::Clear() {
  ListItem* item = first;
  while (item) {
    // Read before the delete, which invalidates item.
    ListItem* next = item->next;
    item->Done();
    delete item;
    item = next;
  }
  first = last = nullptr;
}

void FieldList::Init() {
  // Items a list still holds are freed, not forgotten.
  Clear();
  event = nullptr;
}

void FieldList::SetEvent(InputEvent& dialogEvent) { event = &dialogEvent; }

void FieldList::AddField(int x, int y, std::string_view text, uint8_t character, uint8_t scanCode) {
  FieldItem item;
  item.Init();
  item.Place(x, y, text, character, scanCode);
  Append(item);
}

void FieldList::Translate() {
  if (!event) return;
  // Where fields overlap, the one added first wins; without a hit the event keeps its key.
  for (ListItem* item = first; item; item = item->next) {
    const FieldItem* field = dynamic_cast<const FieldItem*>(item);
    if (field && field->Hit(event->x, event->y)) {
      field->Key(event->character, event->scanCode);
      return;
    }
  }
}

}  // namespace qor
