#pragma once
// Dialog buttons: texts written into a dialog window, each standing for a
// key. After a click the dialog asks the list to turn a click on a text
// into that text's key, so clicks and keys take one path.
#include <cstdint>
#include <string_view>

#include "screen/Input.h"

namespace qor {

// A list owns heap copies of its items, each of its actual class.
struct ListItem {
  ListItem* previous = nullptr;
  ListItem* next = nullptr;
  virtual ~ListItem() = default;
  // Called just before the list frees the item.
  virtual void Done() {}
  // A heap copy of the item as its actual class.
  virtual ListItem* Copy() const = 0;
};

struct FieldItem : ListItem {
  uint16_t firstColumn = 0;  // absolute screen cells, 0-based
  uint16_t lastColumn = 0;
  uint16_t screenRow = 0;
  uint8_t keyCharacter = 0;  // the key as InputEvent's character and scanCode
  uint8_t keyScanCode = 0;

  void Init();
  // Writes text at (x, y) of the current window and remembers where it lies.
  void Place(int x, int y, std::string_view text, uint8_t character, uint8_t scanCode);
  bool Hit(int x, int y) const;
  void Key(uint8_t& character, uint8_t& scanCode) const;
  ListItem* Copy() const override { return new FieldItem(*this); }
};

struct ItemList {
  ListItem* first = nullptr;
  ListItem* last = nullptr;

  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { Clear(); }

  void Init();
  void Append(const ListItem& item);
  void Clear();
};

struct FieldList : ItemList {
  InputEvent* event = nullptr;

  void Init();
  void SetEvent(InputEvent& dialogEvent);
  void AddField(int x, int y, std::string_view text, uint8_t character, uint8_t scanCode);
  // A click on a field puts that field's key into the event; nothing else changes.
  void Translate();
};

}  // namespace qor
