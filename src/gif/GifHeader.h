#pragma once
// What a GIF file says about its first image, read from the file's bytes up
// to the image's compressed data.
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

struct GifHeader {
  uint16_t width = 0;  // of the image descriptor (of the screen until one is read)
  uint16_t height = 0;
  uint16_t colourCount = 0;   // 2^bitsPerPixel
  uint16_t bitsPerPixel = 0;  // of the local colour table when there is one
  uint32_t dataPosition = 0;  // the image's LZW minimum-code-size byte
  uint8_t backgroundIndex = 0;
  bool hasColourTable = false;       // a global or local table was read
  uint8_t colourTable[256][3] = {};  // entries beyond colourCount are 0
};

// Why a file is not read as a GIF header.
enum class GifHeaderFault : uint8_t {
  kNone,
  kShortHeader,
  kNotGif,
  kShortGlobalTable,
  kEndsBeforeImage,
  kUnexpectedBlock,  // the trailer, or any other byte where a block starts
  kShortDescriptor,
  kShortLocalTable,
  kInterlaced,
};
const char* GifHeaderFaultText(GifHeaderFault fault);  // null for kNone

struct GifHeaderOutcome {
  GifHeaderFault fault = GifHeaderFault::kNone;
  const char* text = nullptr;  // GifHeaderFaultText(fault)
  // After a fault, how far `header` was filled: once the first 13 bytes
  // are a GIF's, it was cleared and holds what was read up to the fault.
  bool headerTouched = false;
};

// Reads the signature, the logical screen, the global colour table, the
// blocks before the first image and its descriptor and local table. The
// version characters and the extensions' contents are not examined.
GifHeaderOutcome ReadGifHeader(std::span<const uint8_t> file, GifHeader& header);

// A GIF file's bytes read front to back, counting what was taken.
class GifBytes {
 public:
  explicit GifBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Byte(uint8_t& byte) {
    if (at_ >= bytes_.size()) return false;
    byte = bytes_[at_++];
    return true;
  }
  // Up to count bytes; how many there were.
  size_t Block(uint8_t* out, size_t count);
  // Passes over up to count bytes; how many there were.
  size_t Skip(size_t count);
  size_t Position() const { return at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// An extension block after its introducer: the label, then sub-blocks up to a 0 length.
void SkipExtension(GifBytes& reader);

}  // namespace qor
