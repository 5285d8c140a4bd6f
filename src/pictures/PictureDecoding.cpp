#include "pictures/PictureDecoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "base/ProgramState.h"
#include "gif/GifImage.h"
#include "gif/Lzw.h"
#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/GraphicsModes.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "pictures/PlanePacking.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/VgaMemory.h"
#include "screen/Input.h"
#include "screen/MessageBoxes.h"

namespace qor {

namespace {
RowStore store;

// The nodes of the store and their buffers in one allocation, sized for
// the picture: a kept picture of h rows and p planes needs h x p + 1 nodes.
// The memory stays from one picture to the next, so that a decode does not
// fault in fresh pages.
struct NodePool {
  std::unique_ptr<uint8_t[]> memory;
  size_t bytes = 0;  // of memory
  size_t capacity = 0;
  size_t used = 0;
};
NodePool pool;

// What a decode needs besides the store, kept from one picture to the next:
// the file's bytes, the decoder's tables and output, the scratch planes.
struct KeptBuffers {
  PictureBytes file;
  std::unique_ptr<LzwTables> tables;
  std::unique_ptr<uint8_t[]> scratch;
  size_t scratchSize = 0;
  uint8_t* Scratch(size_t bytes) {
    if (scratchSize < bytes) {
      scratch.reset(new uint8_t[bytes]);
      scratchSize = bytes;
    }
    return scratch.get();
  }
};
KeptBuffers kept;

// What one node costs on the PC's heap: its buffer in paragraphs plus one for the node.
size_t NodeCost(uint16_t rowSize) { return (static_cast<size_t>(rowSize + 15u) / 16u + 1u) * 16u; }

size_t RowSizeOf(uint16_t rowSize) { return rowSize ? rowSize : 1; }

void AllocateNodes(size_t count) {
  const size_t bytes = count * (sizeof(RowNode) + RowSizeOf(store.rowSize));
  if (pool.bytes < bytes) {
    pool.memory.reset(new uint8_t[bytes]);
    pool.bytes = bytes;
  }
  pool.capacity = count;
  pool.used = 0;
}

// A node from the pool; its buffer is not cleared, every user fills it.
RowNode* NewRowNode() {
  RowNode* nodes = reinterpret_cast<RowNode*>(pool.memory.get());
  uint8_t* buffers = pool.memory.get() + pool.capacity * sizeof(RowNode);
  RowNode* node = new (nodes + pool.used) RowNode;
  node->data = buffers + pool.used * RowSizeOf(store.rowSize);
  ++pool.used;
  HeapReserve(NodeCost(store.rowSize));
  return node;
}

void SelectPlanes(uint8_t mask) {
  PortOut(0x3C4, 2);
  PortOut(0x3C5, mask);
}

enum class RowLayout : uint8_t { kLinear, kFourPlanes, kOnePlane };

// What every row needs, looked up once per picture.
struct EmitContext {
  bool keepRows = false;
  RowLayout layout = RowLayout::kOnePlane;
  uint16_t width = 0, height = 0;
  size_t bytes = 0;         // bytesPerRow
  size_t bytesPerLine = 0;  // of the mode
  RowNode* currentRow = nullptr;
  uint32_t rowsShown = 0;      // rows written to video memory
  uint8_t* scratch = nullptr;  // three more planes when rows are not kept
};

size_t RowOffset(uint32_t row) { return static_cast<size_t>(row) * TheModeGeometry().bytesPerLine; }

void EmitRow(void* opaque, uint32_t row, const uint8_t* pixels) {
  EmitContext& e = *static_cast<EmitContext*>(opaque);
  if (row >= e.height) return;  // surplus pixel data (the decoder stops before)
  const size_t offset = static_cast<size_t>(row) * e.bytesPerLine;
  const size_t bytes = e.bytes;
  if (e.layout == RowLayout::kLinear) {
    if (e.keepRows) std::memcpy(e.currentRow->data, pixels, bytes);
    VideoWrite(offset, pixels, bytes);
  } else if (e.layout == RowLayout::kFourPlanes) {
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
        planes[p] = e.scratch + static_cast<size_t>(p - 1) * store.rowSize;
      }
    }
    PackFourPlanes(pixels, e.width, planes);
    for (int p = 0; p < 4; ++p) {
      SelectPlanes(static_cast<uint8_t>(1 << p));
      VideoWrite(offset, planes[p], bytes);
    }
  } else {
    PackPlane(pixels, e.width, e.currentRow->data);
    // The same bits go into every plane.
    SelectPlanes(0x0F);
    VideoWrite(offset, e.currentRow->data, bytes);
  }
  e.rowsShown = row + 1;
  if (e.keepRows) {
    e.currentRow->nextRow = NewRowNode();
    e.currentRow = e.currentRow->nextRow;
  }
}
}  // namespace

const RowStore& TheRowStore() { return store; }

void SetPicturePalette() {
  if (!TheModeGeometry().vgaPresent) return;
  const PictureHeader& h = ThePictureHeader();
  if (ThePictureFlags().linear256) {
    PortOut(0x3C6, 0xFF);
    // All 256 DAC entries at once, as BIOS function 10h/12h loads them.
    uint8_t dac[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) dac[i] = static_cast<uint8_t>((&h.colourTable[0][0])[i] / 4);
    BiosSetDacBlock(0, 256, dac);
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

void SetPictureMode(uint16_t mode, VideoMemory memory) {
  SetVideoMode(mode, memory);
  if (ThePictureFlags().hasColourTable && mode != 3) SetPicturePalette();
}

const char* DecodePictureData(bool keepRows) {
  const PictureHeader& h = ThePictureHeader();
  const PictureFlags& f = ThePictureFlags();
  // A store left from an earlier picture goes first, with its own row size.
  if (store.head) FreeRowStore();
  store.rowSize = h.bytesPerRow;
  AllocateNodes(keepRows ? static_cast<size_t>(h.height) * h.planeCount + 1 : 1);
  store.head = NewRowNode();
  std::memset(store.head->data, 0, RowSizeOf(store.rowSize));

  const std::string_view name(ThePictureState().pictureFileName,
                              strnlen(ThePictureState().pictureFileName, kFileNameSize - 1));
  // A file that cannot be opened reads as empty, which gives the first fault
  // of the stream. The largest picture's data takes well under a megabyte:
  // a file is read up to 16 MiB, so that no file name can make the viewer
  // hold more (a stream going on past it ends as a file would).
  kept.file.Read(name, size_t{16} << 20);
  EmitContext context;
  context.keepRows = keepRows;
  context.layout = f.linear256 ? RowLayout::kLinear : h.planeCount == 4 ? RowLayout::kFourPlanes : RowLayout::kOnePlane;
  context.width = h.width;
  context.height = h.height;
  context.bytes = h.bytesPerRow;
  context.bytesPerLine = TheModeGeometry().bytesPerLine;
  context.currentRow = store.head;
  context.scratch = kept.Scratch(static_cast<size_t>(store.rowSize) * 3 + 1);
  // Rows past the picture's height are surplus data: not drawn.
  if (!kept.tables) kept.tables.reset(new LzwTables);
  const char* fault =
      DecodeGifImage(kept.file.View(), h.dataPosition, h.width, h.height, *kept.tables, EmitRow, &context).text;
  // The node after the last row stays blank, as if never written.
  if (keepRows) std::memset(context.currentRow->data, 0, RowSizeOf(store.rowSize));
  // The rows the picture did not reach show colour 0, as after a mode set
  // that cleared the memory.
  if (!f.linear256) SelectPlanes(0x0F);
  const size_t shownRows =
      std::min<size_t>(TheModeGeometry().screenHeight, 65536 / std::max<size_t>(context.bytesPerLine, 1));
  if (context.rowsShown < shownRows)
    VideoFill(RowOffset(context.rowsShown), 0, (shownRows - context.rowsShown) * context.bytesPerLine);
  if (!f.linear256) SelectPlanes(0xFF);
  return fault;
}

void DecodePicture(DecodedRows rows) {
  const bool keepRows = rows == DecodedRows::kAlsoKept;
  RaiseCoverWindow();
  // The memory is left: the decode writes or clears every row of the screen.
  SetPictureMode(ThePictureFlags().pictureMode, VideoMemory::kLeft);
  HideGraphicsCursor();
  const char* fault = DecodePictureData(keepRows);
  if (fault) {
    // The message is shown in text mode, whatever level the picture is.
    SetPictureMode(3);
    FatalMessage(fault, "GIF File is corrupt", "");
  }
  ShowGraphicsCursor();
  SetRowsKeptInMemory(keepRows);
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
  // Every node is counted back on the heap; the memory goes in one piece.
  size_t nodes = 0;
  for (RowNode* row = store.head; row; row = row->nextRow)
    for (RowNode* plane = row; plane; plane = plane->nextPlane) ++nodes;
  for (size_t n = 0; n < nodes; ++n) HeapRelease(NodeCost(store.rowSize));
  pool.capacity = pool.used = 0;
  store.head = nullptr;
}

void ResetGifDecoder() {
  FreeRowStore();
  store = RowStore{};
  pool = NodePool{};
  kept = KeptBuffers{};
}
namespace {
const StateReset gifDecoderReset(StateFloor::kPictures, ResetGifDecoder);
}  // namespace

}  // namespace qor
