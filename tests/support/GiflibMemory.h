#pragma once
// Opens a GIF held in memory with giflib, the reference decoder of the
// tests and the benchmark.
#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor::test {

struct GiflibMemory {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  template <typename Container>
  explicit GiflibMemory(const Container& bytes)
      : data(reinterpret_cast<const uint8_t*>(bytes.data())), size(bytes.size()) {}
};

inline int ReadGiflibMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* m = static_cast<GiflibMemory*>(gif->UserData);
  const size_t k = std::min(static_cast<size_t>(n), m->size - m->at);
  std::memcpy(out, m->data + m->at, k);
  m->at += k;
  return static_cast<int>(k);
}

inline GifFileType* OpenWithGiflib(GiflibMemory& memory, int& error) {
  return DGifOpen(&memory, ReadGiflibMemory, &error);
}

}  // namespace qor::test
