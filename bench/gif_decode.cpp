// Decode time of the picture decoder as the viewer calls it (DecodePicture
// with the row store kept and without) and of the decoder alone (src/gif,
// from the file's bytes to rows), against giflib's DGifSlurp and, when the
// benchmark was built with it, Wuffs' GIF decoder (into indexed pixels) on
// the same bytes in memory, and the presenter's RGB conversion of the frame
// beside the least that writing the frame costs (a memset of its bytes).
// Each figure is the median of interleaved runs (one run is a number of
// calls, timed together); the first call of each is reported apart (cold).
// The pictures are made here, and cut at 320 x 200 out of the GIF files
// that QOR_DECODE_PICTURES names (separated by ':'): real pictures'
// pixels, with their colour indices, encoded again.
// Usage: bench_gif_decode [calls-per-run [runs [picture name]]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifHeader.h"
#include "gif/GifImage.h"
#include "gif/Lzw.h"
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

#ifdef QOR_HAVE_WUFFS
// Wuffs' single-file release as a header only: its code is in the library
// the benchmark was linked with.
#include "wuffs-v0.4.c"
#endif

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
  std::string name;
  uint16_t width, height;
  int bits;
  bool noise;
  std::vector<uint8_t> pixels;  // given: a crop of a real picture
};

void Fail(const char* what) {
  std::fprintf(stderr, "bench_gif_decode: %s\n", what);
  std::exit(1);
}

// The first image of a GIF file through giflib, cut at 320 x 200 from (x, y):
// its colour indices, as a 256-colour picture. False when it is smaller.
bool CropOf(const std::string& path, bool centre, BenchPicture& out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    const SavedImage& image = gif->SavedImages[0];
    const int w = image.ImageDesc.Width, h = image.ImageDesc.Height;
    ok = w >= 320 && h >= 200 && !image.ImageDesc.Interlace;
    if (ok) {
      const int x0 = centre ? (w - 320) / 2 : 0, y0 = centre ? (h - 200) / 2 : 0;
      out.pixels.resize(320 * 200);
      for (int y = 0; y < 200; ++y)
        std::memcpy(&out.pixels[static_cast<size_t>(y) * 320], image.RasterBits + static_cast<size_t>(y0 + y) * w + x0,
                    320);
      const size_t slash = path.rfind('/');
      out.name = path.substr(slash == std::string::npos ? 0 : slash + 1) + (centre ? " centre" : " corner");
      out.width = 320;
      out.height = 200;
      out.bits = 8;
      out.noise = false;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

#ifdef QOR_HAVE_WUFFS
// Wuffs as its own benchmarks call it, with everything it needs kept across
// calls: the decoder (initialised again per call), the indexed pixel buffer.
struct WuffsPeer {
  std::unique_ptr<wuffs_gif__decoder, decltype(&std::free)> decoder{wuffs_gif__decoder__alloc(), &std::free};
  std::vector<uint8_t> pixels;

  void Decode(const std::vector<uint8_t>& file) {
    wuffs_gif__decoder* d = decoder.get();
    if (!wuffs_gif__decoder__initialize(d, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                        WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED)
             .is_ok())
      Fail("Wuffs: initialize");
    wuffs_base__io_buffer src = wuffs_base__ptr_u8__reader(const_cast<uint8_t*>(file.data()), file.size(), true);
    wuffs_base__image_config ic{};
    if (!wuffs_gif__decoder__decode_image_config(d, &ic, &src).is_ok()) Fail("Wuffs: decode_image_config");
    const uint32_t w = wuffs_base__pixel_config__width(&ic.pixcfg), h = wuffs_base__pixel_config__height(&ic.pixcfg);
    wuffs_base__pixel_config__set(&ic.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
    if (pixels.size() < static_cast<size_t>(w) * h + 1024) pixels.resize(static_cast<size_t>(w) * h + 1024);
    wuffs_base__pixel_buffer pb{};
    if (!wuffs_base__pixel_buffer__set_from_slice(&pb, &ic.pixcfg,
                                                  wuffs_base__make_slice_u8(pixels.data(), pixels.size()))
             .is_ok())
      Fail("Wuffs: set_from_slice");
    const wuffs_base__status status = wuffs_gif__decoder__decode_frame(d, &pb, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                                       wuffs_base__make_slice_u8(nullptr, 0), nullptr);
    if (!status.is_ok()) Fail(status.repr);
  }
};
#endif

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
  std::vector<BenchPicture> pictures = {
      {"640x200/16", 640, 200, 4, false, {}},       {"640x350/16", 640, 350, 4, false, {}},
      {"640x480/16", 640, 480, 4, false, {}},       {"320x200/256", 320, 200, 8, false, {}},
      {"640x480/2", 640, 480, 1, false, {}},        {"noise 640x480/16", 640, 480, 4, true, {}},
      {"noise 320x200/256", 320, 200, 8, true, {}},
  };
  if (const char* list = std::getenv("QOR_DECODE_PICTURES")) {
    std::string rest = list;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string path = rest.substr(0, colon);
      rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
      if (path.empty()) continue;
      for (bool centre : {false, true}) {
        BenchPicture crop;
        if (CropOf(path, centre, crop))
          pictures.push_back(std::move(crop));
        else
          std::fprintf(stderr, "bench_gif_decode: %s gives no 320 x 200 crop\n", path.c_str());
      }
    }
  }
#ifdef QOR_HAVE_WUFFS
  WuffsPeer wuffs;
  const bool haveWuffs = true;
#else
  const bool haveWuffs = false;
  std::printf("Wuffs: not built in (bench/decode.sh builds it in from WUFFS_DIR)\n");
#endif
  std::unique_ptr<LzwTables> aloneTables(new LzwTables);
  std::printf("median of %d interleaved runs of %d calls each, ms per call; cold: the first call\n", runs, calls);
  std::printf("%-24s %7s | %7s %7s %7s %7s %7s | %6s %6s %6s %6s | %7s %6s %7s | %s\n", "picture", "bytes", "keep",
              "no keep", "alone", "giflib", "Wuffs", "keep/W", "nok/W", "aln/W", "nok/g", "RGB", "/dec", "fill",
              "cold: keep, no keep, alone, giflib, Wuffs, RGB");
  for (const BenchPicture& p : pictures) {
    if (only && p.name != only) continue;
    GifShape shape;
    shape.width = shape.screenWidth = p.width;
    shape.height = shape.screenHeight = p.height;
    shape.globalBits = p.bits;
    shape.minCodeSize = p.bits < 2 ? 2 : p.bits;
    const int colours = 1 << p.bits;
    const Bytes file = MakeGif(shape, !p.pixels.empty() ? p.pixels
                                      : p.noise         ? Noise(p.width, p.height, colours, 42)
                                                        : Pattern(p.width, p.height, colours, 42));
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
    // The decoder alone: the file's bytes to rows, which stay in its buffer.
    GifHeader gifHeader;
    if (ReadGifHeader(file, gifHeader).fault != GifHeaderFault::kNone) Fail("the decoder refused the header");
    const Work alone = [&](int n) {
      for (int i = 0; i < n; ++i) {
        const LzwOutcome o = DecodeGifImage(
            file, gifHeader.dataPosition, gifHeader.width, gifHeader.height, *aloneTables,
            [](void*, uint32_t, const uint8_t*) {}, nullptr);
        if (o.fault != LzwFault::kNone) Fail("the decoder found a fault");
      }
    };
    const Work peer = [&](int n) {
#ifdef QOR_HAVE_WUFFS
      for (int i = 0; i < n; ++i) wuffs.Decode(file);
#else
      (void)n;
#endif
    };
    const Work render = [&](int n) {
      for (int i = 0; i < n; ++i) RenderRgb(frame.data());
    };
    // Writing the frame's bytes at all: what no conversion can go under.
    const Work fill = [&](int n) {
      for (int i = 0; i < n; ++i) {
        std::memset(frame.data(), i, frame.size());
        asm volatile("" : : "r"(frame.data()) : "memory");
      }
    };
    const Work keep = qor(true), noKeep = qor(false);

    // Cold: one call each, before anything else touched this picture.
    const double coldKeep = Time(keep, 1), coldNoKeep = Time(noKeep, 1), coldAlone = Time(alone, 1),
                 coldGiflib = Time(giflib, 1), coldWuffs = Time(peer, 1);
    frame.assign(static_cast<size_t>(TheVgaState().width) * TheVgaState().height * 3, 0);
    const double coldRender = Time(render, 1);

    std::vector<double> tKeep, tNoKeep, tAlone, tGiflib, tWuffs, tRender, tFill;
    for (int r = 0; r < runs; ++r) {
      tKeep.push_back(Time(keep, calls) / calls);
      tNoKeep.push_back(Time(noKeep, calls) / calls);
      tAlone.push_back(Time(alone, calls) / calls);
      tGiflib.push_back(Time(giflib, calls) / calls);
      tWuffs.push_back(Time(peer, calls) / calls);
      tRender.push_back(Time(render, calls) / calls);
      tFill.push_back(Time(fill, calls) / calls);
    }
    // The last decode left the picture on the screen; the frame must show it.
    RenderRgb(frame.data());
    uint8_t rgb[3];
    PixelRgb(p.width - 1, p.height - 1, rgb);
    if (std::memcmp(rgb, &frame[frame.size() - 3], 3) != 0) Fail("RenderRgb does not show the picture");
    FreeRowStore();

    const double k = Median(tKeep), n = Median(tNoKeep), a = Median(tAlone), g = Median(tGiflib),
                 w = haveWuffs ? Median(tWuffs) : 0, rr = Median(tRender), ff = Median(tFill);
    // Without the peer its columns say "-".
    auto figure = [haveWuffs](double x, int width, int digits) {
      char text[32];
      if (haveWuffs)
        std::snprintf(text, sizeof text, "%*.*f", width, digits, x);
      else
        std::snprintf(text, sizeof text, "%*s", width, "-");
      return std::string(text);
    };
    std::printf(
        "%-24s %7zu | %7.3f %7.3f %7.3f %7.3f %s | %s %s %s %6.2f | %7.3f %6.2f %7.3f | %.3f, %.3f, %.3f, %.3f, %s, "
        "%.3f\n",
        p.name.c_str(), file.size(), k, n, a, g, figure(w, 7, 3).c_str(), figure(k / w, 6, 2).c_str(),
        figure(n / w, 6, 2).c_str(), figure(a / w, 6, 2).c_str(), n / g, rr, rr / n, ff, coldKeep, coldNoKeep,
        coldAlone, coldGiflib, figure(coldWuffs, 0, 3).c_str(), coldRender);
  }
  InstallMachine(nullptr, nullptr);
  return 0;
}
