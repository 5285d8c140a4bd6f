/*
 * Walks a GIF's bytes once from the front and fills a GifHeader, stopping where the first image's
 * compressed data begins. ReadGifHeader takes the 13 fixed bytes and clears the header, then
 * ReadBlocks goes on with the same GifBytes, whose position is carried from step to step. The
 * screen's values are set first and the image descriptor's written over them, so a fault in
 * between leaves the screen's.
 */
#include "gif/GifHeader.h"

#include <cstring>

namespace qor {

namespace {

// Low byte first: 0x40 0x01 gives 320.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads count x 3 bytes of colour table; false when the file is short.
bool ReadColourTable(GifBytes& reader, GifHeader& header) {
  const size_t bytes = static_cast<size_t>(header.colourCount) * 3;
  // Cleared even when a global table was read, so that a smaller local table keeps none of its
  // entries.
  std::memset(header.colourTable, 0, sizeof header.colourTable);
  return reader.Block(&header.colourTable[0][0], bytes) == bytes;
}

GifHeaderFault ReadBlocks(GifBytes& reader, GifHeader& header) {
  if (header.hasColourTable && !ReadColourTable(reader, header)) return GifHeaderFault::kShortGlobalTable;
  for (;;) {
    uint8_t separator = 0;
    if (!reader.Byte(separator)) return GifHeaderFault::kEndsBeforeImage;
    if (separator == 0x2C) break;
    // 0x21 opens an extension; stray zero bytes between blocks are passed over.
    if (separator == 0x21)
      SkipExtension(reader);
    else if (separator != 0)
      return GifHeaderFault::kUnexpectedBlock;
  }
  uint8_t descriptor[9] = {};
  if (reader.Block(descriptor, 9) < 9) return GifHeaderFault::kShortDescriptor;
  header.width = Le16(descriptor + 4);
  header.height = Le16(descriptor + 6);
  const uint8_t local = descriptor[8];
  if (local & 0x80) {
    header.hasColourTable = true;
    // A flag byte of 0x82 gives 3 bits and 8 colours, so 24 table bytes follow.
    header.bitsPerPixel = static_cast<uint16_t>((local & 7) + 1);
    header.colourCount = static_cast<uint16_t>(1u << header.bitsPerPixel);
    if (!ReadColourTable(reader, header)) return GifHeaderFault::kShortLocalTable;
  }
  // Tested only after the local table, so an interlaced image leaves everything but dataPosition
  // filled in.
  if (local & 0x40) return GifHeaderFault::kInterlaced;
  header.dataPosition = static_cast<uint32_t>(reader.Position());
  return GifHeaderFault::kNone;
}

}  // namespace

size_t GifBytes::Block(uint8_t* out, size_t count) {
  // at_ never passes the size, so the subtraction cannot wrap, as at_ + count could.
  const size_t n = count < bytes_.size() - at_ ? count : bytes_.size() - at_;
  if (n) std::memcpy(out, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

size_t GifBytes::Skip(size_t count) {
  const size_t n = count < bytes_.size() - at_ ? count : bytes_.size() - at_;
  at_ += n;
  return n;
}

void SkipExtension(GifBytes& reader) {
  uint8_t label = 0;
  if (!reader.Byte(label)) return;
  for (;;) {
    uint8_t n = 0;
    if (!reader.Byte(n) || n == 0) return;
    // Running out of bytes is not reported here: the reader then stands at the end, and the next
    // Byte in ReadBlocks fails with kEndsBeforeImage.
    if (reader.Skip(n) < n) return;
  }
}

const char* GifHeaderFaultText(GifHeaderFault fault) {
  switch (fault) {
    case GifHeaderFault::kNone: return nullptr;
    case GifHeaderFault::kShortHeader: return "shorter than a GIF header";
    case GifHeaderFault::kNotGif: return "not a GIF file";
    case GifHeaderFault::kShortGlobalTable: return "short global colour table";
    case GifHeaderFault::kEndsBeforeImage: return "ends before the image descriptor";
    case GifHeaderFault::kUnexpectedBlock: return "unexpected block before the image descriptor";
    case GifHeaderFault::kShortDescriptor: return "short image descriptor";
    case GifHeaderFault::kShortLocalTable: return "short local colour table";
    case GifHeaderFault::kInterlaced: return "interlaced image";
  }
  return nullptr;
}

GifHeaderOutcome ReadGifHeader(std::span<const uint8_t> file, GifHeader& header) {
  GifHeaderOutcome outcome;
  GifBytes reader(file);
  uint8_t screen[13] = {};
  if (reader.Block(screen, 13) < 13) {
    outcome.fault = GifHeaderFault::kShortHeader;
  } else if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F') {
    outcome.fault = GifHeaderFault::kNotGif;
  } else {
    outcome.headerTouched = true;
    header = GifHeader{};
    const uint8_t packed = screen[10];
    header.bitsPerPixel = static_cast<uint16_t>((packed & 7) + 1);
    header.colourCount = static_cast<uint16_t>(1u << header.bitsPerPixel);
    header.backgroundIndex = screen[11];
    header.width = Le16(screen + 6);
    header.height = Le16(screen + 8);
    header.hasColourTable = (packed & 0x80) != 0;
    outcome.fault = ReadBlocks(reader, header);
  }
  outcome.text = GifHeaderFaultText(outcome.fault);
  return outcome;
}

}  // namespace qor
