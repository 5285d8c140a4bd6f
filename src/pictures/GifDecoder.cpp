#include "pictures/GifDecoder.h"

#include <cstring>
#include <memory>
#include <string>

#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/GraphicsModes.h"
#include "pictures/Lzw.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "platform/machine/FileService.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/VgaMemory.h"
#include "screen/Input.h"
#include "screen/MessageBoxes.h"
#include "base/ProgramState.h"

namespace qor {

namespace {
RowStore store;

// What one node costs on the PC's heap: its buffer in paragraphs plus one for the node.
size_t NodeCost(uint16_t rowSize) { return (static_cast<size_t>(rowSize + 15u) / 16u + 1u) * 16u; }

RowNode* NewRowNode() {
  RowNode* node = new RowNode;
  node->data = new uint8_t[store.rowSize ? store.rowSize : 1]();
  HeapReserve(NodeCost(store.rowSize));
  return node;
}

void FreeNode(RowNode* node) {
  delete[] node->data;
  delete node;
  HeapRelease(NodeCost(store.rowSize));
}

void SelectPlanes(uint8_t mask) {
  PortOut(0x3C4, 2);
  PortOut(0x3C5, mask);
}

// Bit 0 of each pixel, the first of every eight in bit 7: the one plane of
// a 2-colour picture.
void PackPlane(const uint8_t* pixels, uint16_t width, uint8_t* out) {
  const size_t bytes = (width + 7u) / 8u;
  std::memset(out, 0, bytes);
  for (uint16_t x = 0; x < width; ++x)
    if (pixels[x] & 1) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// All four planes of a row in one pass over its pixels (the hot path of
// 16-colour pictures): eight pixels give one byte of each plane.
void PackFourPlanes(const uint8_t* pixels, uint16_t width, uint8_t* planes[4]) {
  const size_t whole = width / 8u;
  for (size_t i = 0; i < whole; ++i) {
    const uint8_t* p = pixels + i * 8;
    unsigned b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    for (int k = 0; k < 8; ++k) {
      const unsigned v = p[k];
      b0 = b0 << 1 | (v & 1);
      b1 = b1 << 1 | ((v >> 1) & 1);
      b2 = b2 << 1 | ((v >> 2) & 1);
      b3 = b3 << 1 | ((v >> 3) & 1);
    }
    planes[0][i] = static_cast<uint8_t>(b0);
    planes[1][i] = static_cast<uint8_t>(b1);
    planes[2][i] = static_cast<uint8_t>(b2);
    planes[3][i] = static_cast<uint8_t>(b3);
  }
  if (width % 8u) {
    // The last partial byte keeps its remaining low bits 0.
    for (int p = 0; p < 4; ++p) planes[p][whole] = 0;
    for (uint16_t x = static_cast<uint16_t>(whole * 8); x < width; ++x)
      for (int p = 0; p < 4; ++p)
        if ((pixels[x] >> p) & 1) planes[p][x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

struct EmitContext {
  bool keepRows = false;
  RowNode* currentRow = nullptr;
  std::unique_ptr<uint8_t[]> scratch;  // three more planes when rows are not kept
};

size_t RowOffset(uint32_t row) { return static_cast<size_t>(row) * TheModeGeometry().bytesPerLine; }

void EmitRow(void* opaque, uint32_t row, const uint8_t* pixels) {
  EmitContext& e = *static_cast<EmitContext*>(opaque);
  const PictureHeader& h = ThePictureHeader();
  const PictureFlags& f = ThePictureFlags();
  if (row >= h.height) return;  // surplus pixel data
  const size_t bytes = h.bytesPerRow;
  if (f.linear256) {
    if (e.keepRows) std::memcpy(e.currentRow->data, pixels, bytes);
    VideoWrite(RowOffset(row), pixels, bytes);
  } else if (h.planeCount == 4) {
    // Kept rows get a node per plane; otherwise the head node and the scratch
    // planes are reused for every row.
    uint8_t* planes[4];
    RowNode* plane = e.currentRow;
    planes[0] = plane->data;
    for (int p = 1; p < 4; ++p) {
      if (e.keepRows) {
        plane->nextPlane = NewRowNode();
        plane = plane->nextPlane;
        planes[p] = plane->data;
      } else {
        planes[p] = e.scratch.get() + static_cast<size_t>(p - 1) * store.rowSize;
      }
    }
    PackFourPlanes(pixels, h.width, planes);
    for (int p = 0; p < 4; ++p) {
      SelectPlanes(static_cast<uint8_t>(1 << p));
      VideoWrite(RowOffset(row), planes[p], bytes);
    }
  } else {
    PackPlane(pixels, h.width, e.currentRow->data);
    // The same bits go into every plane.
    SelectPlanes(0x0F);
    VideoWrite(RowOffset(row), e.currentRow->data, bytes);
  }
  if (e.keepRows) {
    e.currentRow->nextRow = NewRowNode();
    e.currentRow = e.currentRow->nextRow;
  }
}
}  // namespace

RowStore& TheRowStore() { return store; }

void SetPicturePalette() {
  if (!TheModeGeometry().vgaPresent) return;
  const PictureHeader& h = ThePictureHeader();
  if (ThePictureFlags().linear256) {
    PortOut(0x3C6, 0xFF);
    for (int i = 0; i < 256; ++i) {
      PortOut(0x3C8, static_cast<uint8_t>(i));
      for (int c = 0; c < 3; ++c) PortOut(0x3C9, static_cast<uint8_t>(h.colourTable[i][c] / 4));
    }
  } else {
    uint8_t table[17];
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i);
    table[16] = 0;
    BiosSetAllPalette(table);
    uint8_t dac[16 * 3];
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) dac[i * 3 + c] = static_cast<uint8_t>(h.colourTable[i][c] / 4);
    BiosSetDacBlock(0, 16, dac);
  }
  BiosSetBorder(h.backgroundIndex);
}

void SetPictureMode(uint16_t mode) {
  SetVideoMode(mode);
  if (ThePictureFlags().hasColourTable && mode != 3) SetPicturePalette();
}

const char* DecodePictureData(bool keepRows) {
  const PictureHeader& h = ThePictureHeader();
  // A store left from an earlier picture goes first, with its own row size.
  if (store.head) FreeRowStore();
  store.rowSize = h.bytesPerRow;
  store.head = NewRowNode();

  auto tables = std::make_unique<LzwTables>();
  InputFile file;
  const char* fault = nullptr;
  const std::string name(ThePictureState().pictureFileName, strnlen(ThePictureState().pictureFileName, kFileNameSize - 1));
  if (file.Open(name, 4097)) {
    // The file service reads forward only: the bytes before the data are passed over.
    uint8_t skip[512];
    uint32_t left = h.dataPosition;
    while (left > 0) {
      const size_t n = left < sizeof skip ? left : sizeof skip;
      if (file.ReadBlock(skip, n) < n) break;
      left -= static_cast<uint32_t>(n);
    }
  }
  EmitContext context;
  context.keepRows = keepRows;
  context.currentRow = store.head;
  context.scratch.reset(new uint8_t[static_cast<size_t>(store.rowSize) * 3 + 1]());
  // An unopened file reads as empty, which gives the first fault of the stream.
  fault = DecodeLzwStream(file, h.width, *tables, EmitRow, &context);
  file.Close();
  if (!ThePictureFlags().linear256) SelectPlanes(0xFF);
  return fault;
}

void DecodePicture(DecodedRows rows) {
  const bool keepRows = rows == DecodedRows::kAlsoKept;
  RaiseCoverWindow();
  SetPictureMode(ThePictureFlags().pictureMode);
  HideGraphicsCursor();
  const char* fault = DecodePictureData(keepRows);
  if (fault) {
    // The message is shown in text mode, whatever level the picture is.
    SetPictureMode(3);
    FatalMessage(fault, "GIF File is corrupt", "");
  }
  ShowGraphicsCursor();
  ThePictureFlags().keptInMemory = keepRows;
}

void RedrawFromRowStore() {
  HideGraphicsCursor();
  const PictureHeader& h = ThePictureHeader();
  const bool linear = ThePictureFlags().linear256;
  const size_t bytes = h.bytesPerRow < store.rowSize ? h.bytesPerRow : store.rowSize;
  RowNode* node = store.head;
  for (uint32_t r = 0; r < h.height && node; ++r, node = node->nextRow) {
    const size_t offset = RowOffset(r);
    if (linear) {
      VideoWrite(offset, node->data, bytes);
    } else if (h.planeCount == 1) {
      SelectPlanes(0x0F);
      VideoWrite(offset, node->data, bytes);
    } else {
      // The last node of an unfinished picture has no planes beyond the first.
      RowNode* plane = node;
      for (int p = 0; p < 4 && plane; ++p, plane = plane->nextPlane) {
        SelectPlanes(static_cast<uint8_t>(1 << p));
        VideoWrite(offset, plane->data, bytes);
      }
    }
  }
  if (!linear) SelectPlanes(0xFF);
  ShowGraphicsCursor();
}

void FreeRowStore() {
  RowNode* row = store.head;
  while (row) {
    RowNode* plane = row->nextPlane;
    while (plane) {
      RowNode* after = plane->nextPlane;
      FreeNode(plane);
      plane = after;
    }
    RowNode* nextRow = row->nextRow;
    FreeNode(row);
    row = nextRow;
  }
  store.head = nullptr;
}

void ResetGifDecoder() {
  FreeRowStore();
  store = RowStore{};
}
namespace {
const StateReset gifDecoderReset(StateFloor::kPictures, ResetGifDecoder);
}  // namespace

}  // namespace qor
