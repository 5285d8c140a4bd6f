/*
 * Cuts a picture's colours down to a small palette and gives a pixel its entry by colour and
 * position. Choose counts the colours, has libimagequant pick the palette and derives the
 * dithering strength from the distances between entries. Map then shifts a colour by a Bayer
 * threshold, finds the closest entry through Nearest and keeps the answer in mapped_. Choose has
 * to run first, and Map's result means something only while Active() is true.
 */
#include "platform/terminal/ColourQuantiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/ImageQuantLibrary.h"
#include "platform/terminal/ColourDistance.h"

namespace qor {

namespace {

// The 8 x 8 Bayer matrix: thresholds 0-63 spread evenly over every 2 x 2,
// 4 x 4 and 8 x 8 square.
constexpr uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

uint8_t Channel(uint32_t c, int shift) { return static_cast<uint8_t>(c >> shift & 255); }
}  // namespace

void ColourQuantiser::Choose(const uint8_t* rgb, size_t pixels, int colours) {
  palette_.clear();
  // The cached entries are indexes into the old palette, so they have to go with it.
  mapped_.clear();
  std::map<uint32_t, unsigned> counts;
  // Runs of one colour are counted at once: pictures are mostly runs.
  for (size_t i = 0; i < pixels;) {
    const uint8_t* p = rgb + i * 3;
    size_t end = i + 1;
    while (end < pixels && std::memcmp(rgb + end * 3, p, 3) == 0) ++end;
    counts[static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]] +=
        static_cast<unsigned>(end - i);
    i = end;
  }
  const ImageQuantLibrary& liq = ImageQuant();
  // These cases leave the palette empty and Active() false: the colours already fit, fewer than
  // two are asked for, or the library is not loaded.
  if (counts.size() <= static_cast<size_t>(colours) || colours < 2 || !liq.loaded) return;
  liq_attr* attr = liq.attrCreate();
  liq_histogram* histogram = attr ? liq.histogramCreate(attr) : nullptr;
  liq_result* result = nullptr;
  if (histogram && liq.setMaxColours(attr, std::min(colours, 256)) == LIQ_OK) {
    std::vector<liq_histogram_entry> entries;
    entries.reserve(counts.size());
    for (const auto& [c, n] : counts) entries.push_back({{Channel(c, 16), Channel(c, 8), Channel(c, 0), 255}, n});
    if (liq.histogramAddColours(histogram, attr, entries.data(), static_cast<int>(entries.size()), 0) == LIQ_OK &&
        liq.histogramQuantise(histogram, attr, &result) == LIQ_OK) {
      // The palette belongs to result, so its entries are copied out before result is destroyed
      // below.
      const liq_palette* p = liq.getPalette(result);
      for (unsigned i = 0; i < p->count; ++i)
        palette_.push_back(static_cast<uint32_t>(p->entries[i].r) << 16 | static_cast<uint32_t>(p->entries[i].g) << 8 |
                           p->entries[i].b);
    }
  }
  if (result) liq.resultDestroy(result);
  if (histogram) liq.histogramDestroy(histogram);
  if (attr) liq.attrDestroy(attr);
  // A failed library call ends here too. With a single entry the loop below would find no
  // neighbour and keep INT32_MAX as its distance.
  if (palette_.size() < 2) {
    palette_.clear();
    return;
  }
  // The thresholds move a colour by up to the typical gap between an entry
  // and its nearest neighbour: enough to mix neighbours, not to add noise.
  std::vector<double> gaps;
  for (size_t i = 0; i < palette_.size(); ++i) {
    int32_t best = INT32_MAX;
    for (size_t k = 0; k < palette_.size(); ++k)
      if (k != i) best = std::min(best, PerceivedDistance(palette_[i], palette_[k]));
    gaps.push_back(std::sqrt(static_cast<double>(best) / 3.0));  // about per channel
  }
  // Only the median is needed, so a full sort is spared; of an even number of gaps the upper
  // middle one is taken.
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
  spread_ = std::clamp(static_cast<int>(gaps[gaps.size() / 2]), 8, 96);
}

// A linear search over the palette; on equal distances the lower index wins.
int ColourQuantiser::Nearest(uint32_t colour) const {
  int best = 0;
  int32_t bestDistance = INT32_MAX;
  for (size_t k = 0; k < palette_.size(); ++k) {
    const int32_t d = PerceivedDistance(colour, palette_[k]);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(k);
    }
  }
  return best;
}

int ColourQuantiser::Map(uint32_t colour, int x, int y) {
  const int threshold = kBayer[y & 7][x & 7];
  // A colour has at most 64 different answers, one per threshold, so each is searched for once and
  // then read from the cache.
  auto [it, added] = mapped_.try_emplace(colour);
  if (added) it->second.fill(-1);
  int16_t& entry = it->second[static_cast<size_t>(threshold)];
  if (entry < 0) {
    // The colour moved along the grey axis by the threshold, then the nearest entry.
    const int offset = (threshold * 2 - 63) * spread_ / 128;
    // With spread_ 64, threshold 0 gives an offset of -63 * 64 / 128 = -31 and threshold 63 gives
    // 31; 0x102030 moved by -31 is clamped to 0x000111.
    uint32_t moved = 0;
    for (int shift = 16; shift >= 0; shift -= 8)
      moved |= static_cast<uint32_t>(std::clamp(static_cast<int>(Channel(colour, shift)) + offset, 0, 255)) << shift;
    entry = static_cast<int16_t>(Nearest(moved));
  }
  return entry;
}

}  // namespace qor
