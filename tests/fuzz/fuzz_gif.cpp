// Any bytes as a GIF picture: the header reader refuses it or the decoder
// shows it or names a fault; nothing is written outside the planes and the
// row store, and nothing hangs. The first byte chooses the adapter and
// whether the rows are kept; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/GifDecoder.h"
#include "pictures/GraphicsModes.h"
#include "pictures/Lzw.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "platform/machine/GraphicsLibrary.h"
#include "support/MemoryFileSystem.h"

namespace {
void CountRows(void* context, uint32_t, const uint8_t* pixels) { *static_cast<uint32_t*>(context) += pixels[0]; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::vector<uint8_t> file(data + 1, data + size);
  static qor::NullConsole console;
  qor::MemoryFileSystem files;
  files.AddFile("/F.GIF", file);
  qor::InstallMachine(&console, &files);
  qor::SetGraphicsAdapter(control & 2 ? qor::AdapterType::kEga : qor::AdapterType::kVga);
  qor::ResetPictureViewer();

  qor::ReadPictureHeader("F.GIF");
  if (!qor::ThePictureFlags().headerFault && !qor::ThePictureFlags().unsupportedPicture) {
    qor::SetPictureFileName("F.GIF");
    qor::SetPictureMode(qor::ThePictureFlags().pictureMode);
    qor::DecodePictureData(control & 1);
    if (control & 1) qor::RedrawFromRowStore();
    qor::FreeRowStore();
  }
  // The code stream alone, at any width, from the start of the file.
  qor::InputFile input;
  if (input.Open("F.GIF", 4097)) {
    auto tables = std::make_unique<qor::LzwTables>();
    uint32_t sum = 0;
    qor::DecodeLzwStream(input, static_cast<uint16_t>(control >> 2), *tables, CountRows, &sum);
  }
  qor::ResetPictureViewer();
  qor::InstallMachine(nullptr, nullptr);
  return 0;
}
