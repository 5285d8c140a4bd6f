// Decode time of the picture decoder (into the emulated adapter) against
// giflib's DGifSlurp on the same files, for the four picture sizes.
// Usage: bench_gif_decode [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pictures/GifDecoder.h"
#include "pictures/GraphicsModes.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "pictures/GifBuilder.h"  // tests/pictures: the files are made here
#include "platform/FileSystem.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/Machine.h"
#include "support/GiflibMemory.h"  // tests/support
#include "support/MemoryFileSystem.h"

using namespace qor;
using namespace qor::test;

namespace {
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 50;
  NullConsole console;
  MemoryFileSystem files;
  InstallMachine(&console, &files);
  SetGraphicsAdapter(AdapterType::kVga);
  ResetPictureViewer();
  const struct {
    uint16_t width, height;
    int bits;
  } sizes[] = {{640, 200, 4}, {640, 350, 4}, {640, 480, 4}, {320, 200, 8}};
  std::printf("%-12s %8s %12s %12s %8s\n", "picture", "bytes", "qor ms", "giflib ms", "ratio");
  for (const auto& s : sizes) {
    GifShape shape;
    shape.width = s.width;
    shape.height = s.height;
    shape.globalBits = s.bits;
    shape.minCodeSize = s.bits;
    const Bytes file = MakeGif(shape, Pattern(s.width, s.height, 1 << s.bits, 42));
    files.AddFile("/B.GIF", file);
    ReadPictureHeader("B.GIF");
    SetPictureFileName("B.GIF");
    SetPictureMode(ThePictureFlags().pictureMode);

    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
      if (DecodePictureData(false)) return 1;
      FreeRowStore();
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
      GiflibMemory m(file);
      int error = 0;
      GifFileType* gif = OpenWithGiflib(m, error);
      if (!gif || DGifSlurp(gif) != GIF_OK) return 1;
      DGifCloseFile(gif, &error);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double ours = Ms(t1 - t0) / repetitions, theirs = Ms(t2 - t1) / repetitions;
    char name[32];
    std::snprintf(name, sizeof name, "%ux%u/%d", s.width, s.height, 1 << s.bits);
    std::printf("%-12s %8zu %12.3f %12.3f %8.2f\n", name, file.size(), ours, theirs, ours / theirs);
  }
  InstallMachine(nullptr, nullptr);
  return 0;
}
