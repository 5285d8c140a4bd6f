// Decode time of the picture decoder as the viewer calls it (DecodePicture
// with the row store kept and without) against giflib's DGifSlurp on the
// same files, and the presenter's RGB conversion of the frame beside it.
// Each figure is the median of interleaved runs (one run is a number of
// calls, timed together); the first call of each is reported apart (cold).
// Usage: bench_gif_decode [calls-per-run [runs [picture name]]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "pictures/CoverWindow.h"
#include "pictures/GifBuilder.h"  // tests/pictures: the files are made here
#include "pictures/GraphicsModes.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"
#include "support/GiflibMemory.h"  // tests/support
#include "support/MemoryFileSystem.h"

using namespace qor;
using namespace qor::test;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using Work = std::function<void(int)>;

// Milliseconds for `calls` calls.
double Time(const Work& work, int calls) {
  const auto t0 = Clock::now();
  work(calls);
  return Ms(Clock::now() - t0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every pixel drawn at random: the longest code stream and the shortest strings.
std::vector<uint8_t> Noise(uint16_t width, uint16_t height, int count, uint32_t seed) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height);
  for (auto& v : p) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>((seed >> 16) % count);
  }
  return p;
}

struct BenchPicture {
  const char* name;
  uint16_t width, height;
  int bits;
  bool noise;
};

void Fail(const char* what) {
  std::fprintf(stderr, "bench_gif_decode: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int runs = argc > 2 ? std::max(7, std::atoi(argv[2])) : 9;
  const char* only = argc > 3 ? argv[3] : nullptr;
  NullConsole console;
  MemoryFileSystem files;
  InstallMachine(&console, &files);
  SetGraphicsAdapter(AdapterType::kVga);
  ResetPictureViewer();
  OpenCoverWindow();  // as at start-up: the text screen is kept under the picture
  const BenchPicture pictures[] = {
      {"640x200/16", 640, 200, 4, false},       {"640x350/16", 640, 350, 4, false},
      {"640x480/16", 640, 480, 4, false},       {"320x200/256", 320, 200, 8, false},
      {"640x480/2", 640, 480, 1, false},        {"noise 640x480/16", 640, 480, 4, true},
      {"noise 320x200/256", 320, 200, 8, true},
  };
  std::printf("median of %d interleaved runs of %d calls each, ms per call; cold: the first call\n", runs, calls);
  std::printf("%-18s %7s | %8s %8s %8s | %6s %6s | %8s %6s | %s\n", "picture", "bytes", "keep", "no keep", "giflib",
              "keep/g", "nok/g", "RenderRgb", "/decode", "cold: keep, no keep, giflib, RenderRgb");
  for (const BenchPicture& p : pictures) {
    if (only && std::strcmp(only, p.name) != 0) continue;
    GifShape shape;
    shape.width = shape.screenWidth = p.width;
    shape.height = shape.screenHeight = p.height;
    shape.globalBits = p.bits;
    shape.minCodeSize = p.bits < 2 ? 2 : p.bits;
    const int colours = 1 << p.bits;
    const Bytes file =
        MakeGif(shape, p.noise ? Noise(p.width, p.height, colours, 42) : Pattern(p.width, p.height, colours, 42));
    files.AddFile("/B.GIF", file);
    ReadPictureHeader("B.GIF");
    if (ThePictureFlags().headerFault || ThePictureFlags().unsupportedPicture) Fail("picture refused");
    SetPictureFileName("B.GIF");
    std::vector<uint8_t> frame;

    // The viewer frees the store of the previous picture before it decodes.
    auto qor = [&](bool keep) -> Work {
      return [keep](int n) {
        for (int i = 0; i < n; ++i) {
          FreeRowStore();
          DecodePicture(keep ? DecodedRows::kAlsoKept : DecodedRows::kScreenOnly);
        }
      };
    };
    const Work giflib = [&](int n) {
      for (int i = 0; i < n; ++i) {
        GiflibMemory m(file);
        int error = 0;
        GifFileType* gif = OpenWithGiflib(m, error);
        if (!gif || DGifSlurp(gif) != GIF_OK) Fail("giflib refused the picture");
        DGifCloseFile(gif, &error);
      }
    };
    const Work render = [&](int n) {
      for (int i = 0; i < n; ++i) RenderRgb(frame.data());
    };
    const Work keep = qor(true), noKeep = qor(false);

    // Cold: one call each, before anything else touched this picture.
    const double coldKeep = Time(keep, 1), coldNoKeep = Time(noKeep, 1), coldGiflib = Time(giflib, 1);
    frame.assign(static_cast<size_t>(TheVgaState().width) * TheVgaState().height * 3, 0);
    const double coldRender = Time(render, 1);

    std::vector<double> tKeep, tNoKeep, tGiflib, tRender;
    for (int r = 0; r < runs; ++r) {
      tKeep.push_back(Time(keep, calls) / calls);
      tNoKeep.push_back(Time(noKeep, calls) / calls);
      tGiflib.push_back(Time(giflib, calls) / calls);
      tRender.push_back(Time(render, calls) / calls);
    }
    // The last decode left the picture on the screen; the frame must show it.
    RenderRgb(frame.data());
    uint8_t rgb[3];
    PixelRgb(p.width - 1, p.height - 1, rgb);
    if (std::memcmp(rgb, &frame[frame.size() - 3], 3) != 0) Fail("RenderRgb does not show the picture");
    FreeRowStore();

    const double k = Median(tKeep), n = Median(tNoKeep), g = Median(tGiflib), rr = Median(tRender);
    std::printf("%-18s %7zu | %8.3f %8.3f %8.3f | %6.2f %6.2f | %8.3f %6.2f | %.3f, %.3f, %.3f, %.3f\n", p.name,
                file.size(), k, n, g, k / g, n / g, rr, rr / n, coldKeep, coldNoKeep, coldGiflib, coldRender);
  }
  InstallMachine(nullptr, nullptr);
  return 0;
}
