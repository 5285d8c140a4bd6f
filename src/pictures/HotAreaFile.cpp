/*
 * Reads the hot-area file beside a picture into a circular doubly linked list and works out the
 * rectangles of text-placed areas. HotAreaFileRejected checks the magic, ReadHotAreaFile builds
 * the ring and takes the colours that follow it, and FreeHotAreaRing gives the ring back. The
 * video mode must be set before reading, since cell rectangles come from the geometry current at
 * that moment. Each record is booked on the heap budget and released at the same cost.
 */
#include "pictures/HotAreaFile.h"

#include <cstring>

#include "base/UpperCase.h"
#include "pictures/GraphicsModes.h"
#include "platform/machine/FileService.h"
#include "platform/machine/HeapBudget.h"

namespace qor {

namespace {
// Rounded up to a multiple of 16: 100 bytes would count as 112.
constexpr size_t kRecordCost = (sizeof(HotArea) + 15) / 16 * 16;

HotArea* NewHotArea() {
  HeapReserve(kRecordCost);
  return new HotArea;
}

// Low byte first: 0x34, 0x12 gives 0x1234. A short read leaves the value untouched.
bool Word(InputFile& file, uint16_t& value) {
  uint8_t bytes[2] = {};
  if (file.ReadBlock(bytes, 2) < 2) return false;
  value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

// A length byte and that many bytes; a string of full width has no
// terminator, and what does not fit the field is read and dropped.
bool String(InputFile& file, char* field, size_t fieldSize) {
  uint8_t n = 0;
  if (!file.ReadByte(n)) return false;
  uint8_t bytes[255];
  const size_t got = file.ReadBlock(bytes, n);
  std::memset(field, 0, fieldSize);
  std::memcpy(field, bytes, got < fieldSize ? got : fieldSize);
  return got == n;
}

bool ReadRecord(InputFile& file, HotArea& a) {
  uint8_t placement = 0;
  if (!Word(file, a.flags)) return false;
  if (!String(file, a.labelName, sizeof a.labelName)) return false;
  if (!String(file, a.target, sizeof a.target)) return false;
  for (char& c : a.target) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  if (!String(file, a.caption, sizeof a.caption)) return false;
  if (!file.ReadByte(placement)) return false;
  a.cellPlaced = placement != 0;
  return Word(file, a.column) && Word(file, a.row) && Word(file, a.left) && Word(file, a.top) && Word(file, a.right) &&
         Word(file, a.bottom);
}
}  // namespace

bool HotAreaFileRejected(std::string_view name) {
  if (!FileExists(name)) return false;
  InputFile file;
  uint8_t magic[2] = {};
  // A file that cannot be opened says nothing about the picture: it counts
  // as missing, and the picture is shown without areas.
  if (!file.Open(name, 16)) return false;
  const size_t got = file.ReadBlock(magic, 2);
  file.Close();
  // A file shorter than two bytes counts as rejected too.
  return !(got == 2 && magic[0] == 'M' && magic[1] == 0x01);
}

void ComputeCellRectangle(HotArea& a) {
  const ModeGeometry& g = TheModeGeometry();
  if (a.caption[0] == 0) {
    std::memcpy(a.caption, "unbekannt", 10);
    a.column = 1;
    a.row = 1;
  }
  const uint16_t len = static_cast<uint16_t>(strnlen(a.caption, sizeof a.caption));
  // 16-bit arithmetic as the record's fields are: odd placements wrap and are never hit.
  a.left = static_cast<uint16_t>((a.column - 1) * g.cellWidth - 4);
  // The rectangle leaves four pixels around the text for the frame: column 3, five characters and
  // cells 8 wide give left 12 and right 59, around text pixels 16 to 55.
  a.right = static_cast<uint16_t>((a.column - 1 + len) * g.cellWidth + 3);
  a.top = static_cast<uint16_t>((a.row - 1) * g.cellHeight - 4);
  a.bottom = static_cast<uint16_t>(a.row * g.cellHeight + 3);
  // In the first column or row the - 4 has wrapped to 65532, so that edge is set to 0 below. Only
  // such areas are also stretched to the right and bottom borders.
  if (a.column != 1 && a.row != 1) return;
  if (a.column == 1) a.left = 0;
  if (a.column - 1 + len == g.textColumns) a.right = g.screenWidth;
  if (a.row == 1) a.top = 0;
  if (a.row == g.textRows) a.bottom = g.screenHeight;
}

HotArea* ReadHotAreaFile(std::string_view name, HotAreaColours& colours) {
  InputFile file;
  if (!file.Open(name, 4096)) return nullptr;
  uint8_t magic[2];
  file.ReadBlock(magic, 2);
  HotArea* head = NewHotArea();
  head->next = head->previous = head;
  HotArea* current = head;
  for (;;) {
    const bool complete = ReadRecord(file, *current);
    if (current->cellPlaced) ComputeCellRectangle(*current);
    uint8_t continuation = 0;
    // A record cut short stays in the ring with the fields it got.
    if (!complete || !file.ReadByte(continuation) || continuation == '#') break;
    HotArea* added = NewHotArea();
    added->previous = current;
    // The old next is the head, so head->previous ends up as the last record.
    added->next = current->next;
    current->next->previous = added;
    current->next = added;
    current = added;
  }
  uint16_t unused = 0;
  // Zeroed first, so colours missing at the end of the file are 0.
  colours = HotAreaColours{};
  if (Word(file, colours.captionColour) && Word(file, colours.frameColour)) {
    Word(file, colours.selectedFrameColour);
    Word(file, unused);
  }
  file.Close();
  return head;
}

void FreeHotAreaRing(HotArea*& head) {
  if (!head) return;
  HotArea* a = head->next;
  // The head marks the end of the walk, so it is deleted last.
  while (a != head) {
    HotArea* after = a->next;
    delete a;
    HeapRelease(kRecordCost);
    a = after;
  }
  delete head;
  HeapRelease(kRecordCost);
  head = nullptr;
}

}  // namespace qor
