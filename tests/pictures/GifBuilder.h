#pragma once
// Small GIF files made in the tests: a header with colour tables and
// extensions, an image descriptor, and the data either from a real LZW
// encoder or from codes written one by one (for broken streams).
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

using Bytes = std::vector<uint8_t>;

// Codes of any size packed least-significant bit first.
class CodeWriter {
 public:
  void Put(unsigned code, int size) {
    for (int i = 0; i < size; ++i) {
      if (bits_ == 0) bytes_.push_back(0);
      if (code & (1u << i)) bytes_.back() |= static_cast<uint8_t>(1u << bits_);
      bits_ = (bits_ + 1) & 7;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bits_ = 0;
};

// Cuts data into sub-blocks of at most blockSize bytes, then the terminator.
inline Bytes SubBlocks(const Bytes& data, size_t blockSize = 255, bool terminator = true) {
  Bytes out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    const size_t n = std::min(blockSize, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

// A plain LZW encoder as GIF wants it: a clear code first, the table grown
// to 4,096 entries, then a clear code and a fresh table.
inline Bytes EncodeLzw(const std::vector<uint8_t>& pixels, int minCodeSize) {
  CodeWriter w;
  const unsigned clear = 1u << minCodeSize, end = clear + 1;
  std::vector<int> table;  // (prefix << 8 | byte) -> code, open addressing
  const size_t kSlots = 1 << 14;
  std::vector<int64_t> keys(kSlots, -1);
  std::vector<int> codes(kSlots, 0);
  unsigned next = clear + 2;
  int size = minCodeSize + 1;
  auto reset = [&] {
    std::fill(keys.begin(), keys.end(), -1);
    next = clear + 2;
    size = minCodeSize + 1;
  };
  auto find = [&](int64_t key) -> size_t {
    size_t h = static_cast<size_t>((key * 2654435761u) & (kSlots - 1));
    while (keys[h] != -1 && keys[h] != key) h = (h + 1) & (kSlots - 1);
    return h;
  };
  w.Put(clear, size);
  if (pixels.empty()) {
    w.Put(end, size);
    return w.bytes();
  }
  int prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const int64_t key = static_cast<int64_t>(prefix) << 8 | pixels[i];
    const size_t slot = find(key);
    if (keys[slot] == key) {
      prefix = codes[slot];
      continue;
    }
    w.Put(static_cast<unsigned>(prefix), size);
    if (next < 4096) {
      keys[slot] = key;
      codes[slot] = static_cast<int>(next);
      ++next;
      if (next > (1u << size) && size < 12) ++size;
    } else {
      w.Put(clear, size);
      reset();
    }
    prefix = pixels[i];
  }
  w.Put(static_cast<unsigned>(prefix), size);
  // The decoder grows its codes one code later than the encoder adds the entry.
  if (next < 4096 && next + 1 > (1u << size) && size < 12) ++size;
  w.Put(end, size);
  return w.bytes();
}

struct GifShape {
  std::string signature = "GIF89a";
  uint16_t screenWidth = 640, screenHeight = 480;
  int globalBits = 4;  // table of 2^bits entries; 0: none
  uint8_t background = 0;
  uint16_t width = 640, height = 480;
  int localBits = 0;
  bool interlaced = false;
  Bytes beforeImage;  // extensions etc. between table and descriptor
  int minCodeSize = 4;
};

inline uint8_t ColourComponent(int index, int component) {
  return static_cast<uint8_t>((index * 37 + component * 91 + 11) & 0xFF);
}

inline void PutLe16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Everything up to and including the minimum-code-size byte.
inline Bytes GifHead(const GifShape& s) {
  Bytes b(s.signature.begin(), s.signature.end());
  b.resize(6, '9');
  PutLe16(b, s.screenWidth);
  PutLe16(b, s.screenHeight);
  b.push_back(static_cast<uint8_t>(s.globalBits ? 0x80 | (s.globalBits - 1) : 0));
  b.push_back(s.background);
  b.push_back(0);
  for (int i = 0; s.globalBits && i < (1 << s.globalBits); ++i)
    for (int c = 0; c < 3; ++c) b.push_back(ColourComponent(i, c));
  b.insert(b.end(), s.beforeImage.begin(), s.beforeImage.end());
  b.push_back(0x2C);
  PutLe16(b, 0);
  PutLe16(b, 0);
  PutLe16(b, s.width);
  PutLe16(b, s.height);
  b.push_back(static_cast<uint8_t>((s.localBits ? 0x80 | (s.localBits - 1) : 0) | (s.interlaced ? 0x40 : 0)));
  for (int i = 0; s.localBits && i < (1 << s.localBits); ++i)
    for (int c = 0; c < 3; ++c) b.push_back(ColourComponent(255 - i, c));
  b.push_back(static_cast<uint8_t>(s.minCodeSize));
  return b;
}

inline Bytes Append(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A complete file: head, the encoded pixels, the trailer.
inline Bytes MakeGif(const GifShape& s, const std::vector<uint8_t>& pixels) {
  Bytes b = Append(GifHead(s), SubBlocks(EncodeLzw(pixels, s.minCodeSize)));
  b.push_back(0x3B);
  return b;
}

// Pixels of a test picture: a pattern that uses every colour index below count.
inline std::vector<uint8_t> Pattern(uint16_t width, uint16_t height, int count, unsigned seed = 1) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height);
  uint32_t r = seed;
  for (size_t i = 0; i < p.size(); ++i) {
    r = r * 1103515245u + 12345u;
    const size_t x = i % width, y = i / width;
    // Runs of one colour mixed with noise, so that strings of every length occur.
    p[i] = static_cast<uint8_t>(((r >> 16) % 7 == 0 ? (r >> 8) : (x / 13 + y / 7)) % count);
  }
  return p;
}

}  // namespace qor::test
