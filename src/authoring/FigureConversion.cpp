/*
 * Converts a figure file to a 16-colour GIF of 640 by 480 pixels. FigureToGif picks a reader by
 * the first bytes of the file; the PNG, JPEG and SVG readers all deliver an Rgba, which OnCanvas
 * scales onto a white picture and Quantised reduces to palette indexes for EncodeGif. A GIF takes
 * no part in this: it is copied unchanged or refused. The image libraries are bound on first use,
 * and a missing one becomes an error text in why.
 */
#include "authoring/FigureConversion.h"

#include <cairo.h>
#include <jpeglib.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <vector>

#include "authoring/GifEncoder.h"
#include "base/ImageQuantLibrary.h"
#include "base/LateLibrary.h"
#include "base/VideoModes.h"

namespace qordoc {

namespace {

constexpr int kWidth = 640, kHeight = 480, kColours = 16;
constexpr double kLargest = 2.0;          // a small bitmap is enlarged at most this much
// 67,108,864 pixels, so 8192 by 8192 just passes. ReadPng and ReadJpeg test it; ReadSvg needs no
// test because it draws no larger than the picture.
constexpr size_t kPixelLimit = 1u << 26;  // a larger figure is refused before it is read
constexpr int kQuantiseSpeed = 8;         // of libimagequant's 1 (best) to 10: 16 colours need few rounds

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes a pixel, not premultiplied
};

using qor::BindLate;
using qor::OpenLateLibrary;

// libpng and libjpeg are opened when the first figure is read (as
// libimagequant when its colours are reduced, librsvg when the first SVG is
// drawn, below): the viewer links
// this code, and a start that imports nothing should not load them.
struct PngLibrary {
  bool loaded = false;
  decltype(&png_image_begin_read_from_memory) beginRead = nullptr;
  decltype(&png_image_finish_read) finishRead = nullptr;
  decltype(&png_image_free) free = nullptr;
};

// The static is filled once, by the first call. A failed load is kept as well, so a library
// installed later is not noticed until the program starts again.
const PngLibrary& Png() {
  static const PngLibrary png = [] {
    PngLibrary l;
    void* library = OpenLateLibrary("libpng16.so.16");
    // loaded becomes true only when every function is bound, so callers test this one flag and not
    // the pointers.
    l.loaded = BindLate(library, "png_image_begin_read_from_memory", l.beginRead) &&
               BindLate(library, "png_image_finish_read", l.finishRead) && BindLate(library, "png_image_free", l.free);
    return l;
  }();
  return png;
}

struct JpegLibrary {
  bool loaded = false;
  decltype(&jpeg_std_error) stdError = nullptr;
  decltype(&jpeg_CreateDecompress) createDecompress = nullptr;
  decltype(&jpeg_mem_src) memSource = nullptr;
  decltype(&jpeg_read_header) readHeader = nullptr;
  decltype(&jpeg_start_decompress) startDecompress = nullptr;
  decltype(&jpeg_read_scanlines) readScanlines = nullptr;
  decltype(&jpeg_finish_decompress) finishDecompress = nullptr;
  decltype(&jpeg_destroy_decompress) destroyDecompress = nullptr;
};

const JpegLibrary& Jpeg() {
  static const JpegLibrary jpeg = [] {
    JpegLibrary l;
    void* library = OpenLateLibrary("libjpeg.so.62");
    l.loaded = BindLate(library, "jpeg_std_error", l.stdError) &&
               BindLate(library, "jpeg_CreateDecompress", l.createDecompress) &&
               BindLate(library, "jpeg_mem_src", l.memSource) && BindLate(library, "jpeg_read_header", l.readHeader) &&
               BindLate(library, "jpeg_start_decompress", l.startDecompress) &&
               BindLate(library, "jpeg_read_scanlines", l.readScanlines) &&
               BindLate(library, "jpeg_finish_decompress", l.finishDecompress) &&
               BindLate(library, "jpeg_destroy_decompress", l.destroyDecompress);
    return l;
  }();
  return jpeg;
}

bool ReadPng(const Bytes& file, Rgba& out, std::string& why) {
  const PngLibrary& png = Png();
  if (!png.loaded) {
    why = "libpng is not installed";
    return false;
  }
  // libpng's simplified interface expects a zeroed structure with the version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png.beginRead(&image, file.data(), file.size())) {
    why = image.message;
    return false;
  }
  if (static_cast<size_t>(image.width) * image.height > kPixelLimit) {
    // Reading has begun but will not be finished, so what libpng holds for the image must be
    // released here.
    png.free(&image);
    why = "the picture is too large";
    return false;
  }
  // Set after beginRead, which fills in the file's own format. libpng then converts palette, grey
  // and 16-bit pictures to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  // A row stride of 0 means rows without gaps. No background is needed because the alpha is kept,
  // and no colour map because the format has none.
  if (!png.finishRead(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    why = image.message;
    png.free(&image);
    return false;
  }
  return true;
}

struct JpegFault {
  // Must stay the first member: libjpeg only knows the address of the manager, and JpegError casts
  // it back to the whole JpegFault.
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's default handler, which ends the process. An error_exit handler must
// not return, so this one saves the message and jumps back into ReadJpeg.
void JpegError(j_common_ptr info) {
  auto* fault = reinterpret_cast<JpegFault*>(info->err);
  info->err->format_message(info, fault->message);
  std::longjmp(fault->back, 1);
}

bool ReadJpeg(const Bytes& file, Rgba& out, std::string& why) {
  const JpegLibrary& jpeg = Jpeg();
  if (!jpeg.loaded) {
    why = "libjpeg is not installed";
    return false;
  }
  jpeg_decompress_struct info{};
  JpegFault fault{};
  // stdError fills in the default handlers, so error_exit can only be replaced after it.
  info.err = jpeg.stdError(&fault.manager);
  fault.manager.error_exit = JpegError;
  std::vector<uint8_t> rgb;
  // A failing libjpeg call below comes back here with a nonzero value. info was zeroed and its
  // error manager set beforehand, so it can be destroyed even when createDecompress itself failed.
  if (setjmp(fault.back)) {
    why = fault.message;
    jpeg.destroyDecompress(&info);
    return false;
  }
  // The library compares the version and structure size with its own and reports a mismatch
  // through error_exit.
  jpeg.createDecompress(&info, JPEG_LIB_VERSION, sizeof info);
  jpeg.memSource(&info, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg.readHeader(&info, TRUE);
  // Must come between readHeader, which sets the defaults, and startDecompress, which acts on
  // them. Grey pictures then also arrive as three bytes a pixel.
  info.out_color_space = JCS_RGB;
  if (static_cast<size_t>(info.image_width) * info.image_height > kPixelLimit) {
    jpeg.destroyDecompress(&info);
    why = "the picture is too large";
    return false;
  }
  jpeg.startDecompress(&info);
  // The output size is valid only once decompression has started.
  const size_t w = info.output_width, h = info.output_height;
  rgb.resize(w * h * 3);
  // readScanlines advances output_scanline itself, so the row pointer follows it and the loop ends
  // after the last row.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * w * 3;
    jpeg.readScanlines(&info, &row, 1);
  }
  jpeg.finishDecompress(&info);
  jpeg.destroyDecompress(&info);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.resize(w * h * 4);
  for (size_t i = 0; i < w * h; ++i) {
    std::copy_n(&rgb[i * 3], 3, &out.pixels[i * 4]);
    out.pixels[i * 4 + 3] = 255;
  }
  return true;
}

// librsvg and cairo, loaded the first time an SVG is drawn: they bring a
// few dozen libraries with them, which a viewer that never meets an SVG
// should not wait for at start-up.
struct SvgLibrary {
  bool loaded = false;
  decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) dimensions = nullptr;
  decltype(&rsvg_handle_render_document) render = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_surface_flush) flush = nullptr;
  decltype(&cairo_image_surface_get_data) data = nullptr;
  decltype(&cairo_image_surface_get_stride) stride = nullptr;
  decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
};

const SvgLibrary& Svg() {
  static const SvgLibrary svg = [] {
    SvgLibrary l;
    // The cairo and GLib functions are looked up through this one handle too.
    void* library = OpenLateLibrary("librsvg-2.so.2");
    if (!library) return l;
    l.loaded = BindLate(library, "rsvg_handle_new_from_data", l.newFromData) &&
               BindLate(library, "rsvg_handle_get_intrinsic_size_in_pixels", l.sizeInPixels) &&
               BindLate(library, "rsvg_handle_get_intrinsic_dimensions", l.dimensions) &&
               BindLate(library, "rsvg_handle_render_document", l.render) &&
               BindLate(library, "g_object_unref", l.unref) && BindLate(library, "g_error_free", l.errorFree) &&
               BindLate(library, "cairo_image_surface_create", l.surfaceCreate) &&
               BindLate(library, "cairo_create", l.create) && BindLate(library, "cairo_destroy", l.destroy) &&
               BindLate(library, "cairo_surface_flush", l.flush) &&
               BindLate(library, "cairo_image_surface_get_data", l.data) &&
               BindLate(library, "cairo_image_surface_get_stride", l.stride) &&
               BindLate(library, "cairo_surface_destroy", l.surfaceDestroy);
    return l;
  }();
  return svg;
}

// An SVG is drawn straight at the size it is shown in.
bool ReadSvg(const Bytes& file, Rgba& out, std::string& why) {
  const SvgLibrary& svg = Svg();
  if (!svg.loaded) {
    why = "librsvg is not installed";
    return false;
  }
  GError* error = nullptr;
  RsvgHandle* handle = svg.newFromData(reinterpret_cast<const guint8*>(file.data()), file.size(), &error);
  if (!handle) {
    why = error ? error->message : "not an SVG picture";
    if (error) svg.errorFree(error);
    return false;
  }
  gdouble w = 0, h = 0;
  // Without a usable pixel size the viewBox sets the proportions, and without that the picture's
  // own size. A viewBox of 24 by 24 gives a scale of min(26.7, 20) = 20 and a drawing of 480 by
  // 480.
  if (!svg.sizeInPixels(handle, &w, &h) || w < 1 || h < 1) {
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle box{};
    svg.dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &box);
    w = hasViewBox ? box.width : kWidth;
    h = hasViewBox ? box.height : kHeight;
  }
  // Keeps the divisions below from meeting zero; such a figure is drawn as a square.
  if (w < 1 || h < 1) w = h = 1;
  // kLargest does not apply here, since a vector drawing loses nothing when enlarged.
  const double scale = std::min(kWidth / w, kHeight / h);
  out.width = std::max(1, static_cast<int>(w * scale));
  out.height = std::max(1, static_cast<int>(h * scale));
  cairo_surface_t* surface = svg.surfaceCreate(CAIRO_FORMAT_ARGB32, out.width, out.height);
  cairo_t* cr = svg.create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
  const bool drawn = svg.render(handle, cr, &viewport, &error);
  // The context and handle are finished with, but the surface must live until its pixels are
  // copied. error is separate from the handle and can still be read.
  svg.destroy(cr);
  svg.unref(handle);
  if (!drawn) {
    why = error ? error->message : "the SVG picture cannot be drawn";
    if (error) svg.errorFree(error);
    svg.surfaceDestroy(surface);
    return false;
  }
  // cairo requires a flush before the pixels are read directly.
  svg.flush(surface);
  const unsigned char* data = svg.data(surface);
  // Rows may be padded, so they are stepped by the stride and not by width * 4.
  const int stride = svg.stride(surface);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t p = 0;
      // cairo stores a pixel as a 32-bit word in the machine's byte order. Copying it into a word
      // makes the shifts below right on either order.
      std::copy_n(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4,
                  reinterpret_cast<unsigned char*>(&p));
      const uint8_t a = static_cast<uint8_t>(p >> 24);
      uint8_t* o = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (p >> (16 - 8 * c)) & 0xFF;  // premultiplied by a
        // Undoes the premultiplication: v = 64 at a = 128 gives 127. Alpha 0 would divide by zero
        // and carries no colour, so it is stored as black; OnCanvas shows it as white.
        o[c] = a ? static_cast<uint8_t>(std::min(255u, v * 255u / a)) : 0;
      }
      o[3] = a;
    }
  svg.surfaceDestroy(surface);
  return true;
}

// The figure scaled into the picture (each picture pixel the mean of the
// figure pixels it covers), centred on white.
std::vector<uint8_t> OnCanvas(const Rgba& in) {
  // The tightest limit wins. A figure of 1280 by 720 gets min(0.5, 0.67, 2) = 0.5 and fills 640 by
  // 360 from row 60; one of 100 by 50 stops at 2 and becomes 200 by 100.
  const double scale =
      std::min({static_cast<double>(kWidth) / in.width, static_cast<double>(kHeight) / in.height, kLargest});
  const int w = std::max(1, static_cast<int>(in.width * scale)), h = std::max(1, static_cast<int>(in.height * scale));
  const int left = (kWidth - w) / 2, top = (kHeight - h) / 2;
  std::vector<uint8_t> canvas(static_cast<size_t>(kWidth) * kHeight * 4, 255);
  for (int y = 0; y < h; ++y) {
    // The rows y0 up to but not including y1 are averaged. When enlarging, the span can be empty:
    // with 50 rows shown as 100, y = 0 gives 0 to 0, so at least one row is forced.
    const int y0 = y * in.height / h, y1 = std::max(y0 + 1, (y + 1) * in.height / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * in.width / w, x1 = std::max(x0 + 1, (x + 1) * in.width / w);
      double sum[3] = {0, 0, 0};
      double n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = &in.pixels[(static_cast<size_t>(sy) * in.width + sx) * 4];
          const double a = p[3] / 255.0;
          // Each pixel is laid over white before averaging, so the colour stored under a
          // transparent pixel has no effect.
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * a + 255.0 * (1 - a);
          ++n;
        }
      uint8_t* o = &canvas[(static_cast<size_t>(top + y) * kWidth + left + x) * 4];
      // Only the three colours are written; the alpha stays 255 from the fill.
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(std::lround(sum[c] / n));
    }
  }
  return canvas;
}

bool Quantised(std::vector<uint8_t>& canvas, Raster& raster, std::string& why) {
  const qor::ImageQuantLibrary& liq = qor::ImageQuant();
  if (!liq.loaded) {
    why = "libimagequant is not installed";
    return false;
  }
  liq_attr* attr = liq.attrCreate();
  liq.setMaxColours(attr, kColours);
  liq.setSpeed(attr, kQuantiseSpeed);
  // The image refers to the canvas instead of copying it, so the canvas must outlive it. A gamma
  // of 0 selects the library's default.
  liq_image* image = liq.imageCreate(attr, canvas.data(), kWidth, kHeight, 0);
  liq_result* result = nullptr;
  bool ok = image && liq.imageQuantise(image, attr, &result) == LIQ_OK;
  if (ok) {
    liq.setDithering(result, 1.0f);
    raster.width = kWidth;
    raster.height = kHeight;
    raster.bitsPerPixel = 4;
    // One byte per pixel, each a palette index below 16, although bitsPerPixel is 4.
    raster.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    ok = liq.writeRemapped(result, image, raster.pixels.data(), raster.pixels.size()) == LIQ_OK;
    // Read after writeRemapped, because remapping may still adjust the palette.
    const liq_palette* palette = liq.getPalette(result);
    // The palette has 16 entries even when fewer colours were found; the rest keep their default
    // value.
    raster.palette.assign(kColours, Rgb{});
    for (unsigned i = 0; ok && i < palette->count && i < kColours; ++i)
      raster.palette[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    liq.resultDestroy(result);
  }
  if (!ok) why = "the colours cannot be reduced";
  if (image) liq.imageDestroy(image);
  liq.attrDestroy(attr);
  return ok;
}

// A GIF the viewer shows as it stands: one of its sizes and colour counts.
bool ShownAsItIs(const Bytes& file) {
  // The 6-byte signature and the 7-byte screen descriptor, which hold all that is read below.
  if (file.size() < 13) return false;
  // Sizes are stored low byte first: 0x80, 0x02 is 128 + 2 * 256 = 640. The casts keep bytes above
  // 127 from turning negative.
  const int w = static_cast<uint8_t>(file[6]) | static_cast<uint8_t>(file[7]) << 8;
  const int h = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
  // The low three bits n stand for 2 << n colours: 3 gives 16 and 7 gives 256. Bit 0x80, tested
  // below, says that a global colour table is present.
  const int colours = 2 << (static_cast<uint8_t>(file[10]) & 7);
  return (static_cast<uint8_t>(file[10]) & 0x80) && qor::ModeForPicture(w, h, colours > 16, true) != 0;
}

}  // namespace

bool FigureToGif(const Bytes& file, Bytes& gif, std::string& why) {
  Rgba figure;
  bool read = false;
  if (file.starts_with("GIF87a") || file.starts_with("GIF89a")) {
    if (ShownAsItIs(file)) {
      gif = file;
      return true;
    }
    why = "a GIF picture of a size the viewer does not show";
    return false;
  }
  // The content decides, not the file name. SVG has no fixed signature, so its tag is searched for
  // in the first 4096 bytes, past any XML declaration or comment, and only after the others have
  // failed.
  if (file.starts_with("\x89PNG"))
    read = ReadPng(file, figure, why);
  else if (file.starts_with("\xFF\xD8"))
    read = ReadJpeg(file, figure, why);
  else if (file.substr(0, 4096).find("<svg") != Bytes::npos)
    read = ReadSvg(file, figure, why);
  else
    why = "not a PNG, JPEG, SVG or GIF picture";
  if (!read) return false;
  // OnCanvas divides by both sizes, so neither may be zero.
  if (figure.width < 1 || figure.height < 1) {
    why = "an empty picture";
    return false;
  }
  std::vector<uint8_t> canvas = OnCanvas(figure);
  Raster raster;
  if (!Quantised(canvas, raster, why)) return false;
  gif = EncodeGif(raster);
  return true;
}

}  // namespace qordoc
