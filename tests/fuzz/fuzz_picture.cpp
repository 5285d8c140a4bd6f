// Any bytes as a GIF picture in the viewer: its header reader refuses it or
// its decoding shows it or names a fault; nothing is written outside the
// planes and the row store, and nothing hangs. The first byte chooses the
// adapter and whether the rows are kept; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/GraphicsModes.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/machine/GraphicsLibrary.h"
#include "support/MemoryFileSystem.h"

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
  qor::ResetPictureViewer();
  qor::InstallMachine(nullptr, nullptr);
  return 0;
}
