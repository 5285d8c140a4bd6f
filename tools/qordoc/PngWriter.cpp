/*
 * Checks the pixel buffer against the given size, then has libpng encode it in two passes, one to
 * measure and one to write.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstring>

namespace qordoc {

bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, Bytes& png, std::string& why) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) {
    why = "no pixels to write";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed, and a row stride of 0 means rows without
  // padding.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    why = image.message;
    return false;
  }
  png.assign(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  // The second pass sets size to the bytes really written.
  png.resize(size);
  return true;
}

}  // namespace qordoc
