// The decoder against a model of the rules (LzwReference.h), on streams made
// by the encoder, streams of hostile codes and mutations of both: the same
// rows, the same fault text and the file left at the same byte, for the
// stream reader at several widths and row counts; and for whole pictures the
// same screen, row store and fault text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LzwReference.h"
#include "PictureFixture.h"
#include "pictures/GifDecoder.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/Lzw.h"
#include "pictures/PictureHeader.h"
#include "platform/machine/FileService.h"
#include "platform/machine/VgaMemory.h"

namespace qor::test {
namespace {

// A small deterministic generator, so that a failing case can be made again.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

std::vector<uint8_t> Noise(size_t count, int colours, Random& random) {
  std::vector<uint8_t> p(count);
  for (auto& v : p) v = static_cast<uint8_t>(random.Below(static_cast<uint32_t>(colours)));
  return p;
}

// Sub-blocks of random lengths (1..maxBlock), a terminator unless cut short.
Bytes RandomBlocks(const Bytes& data, Random& random, uint32_t maxBlock) {
  Bytes out;
  for (size_t at = 0; at < data.size();) {
    const size_t n = std::min<size_t>(1 + random.Below(maxBlock), data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    at += n;
  }
  out.push_back(0);
  return out;
}

// Codes chosen at random among everything a stream can hold: single bytes,
// entries of the table, the next free entry, clear and end codes, codes past
// the table; written with the size the decoder will expect at that point.
Bytes HostileCodes(int s, int codes, Random& random) {
  CodeWriter w;
  const unsigned clear = 1u << s;
  unsigned next = clear + 2;
  int size = s + 1;
  bool haveOld = false;
  for (int i = 0; i < codes; ++i) {
    const uint32_t pick = random.Below(100);
    unsigned code;
    if (pick < 45)
      code = random.Below(clear);  // a single byte
    else if (pick < 75)
      code = clear + 2 + random.Below(next - clear - 1);  // an entry or the next
    else if (pick < 80)
      code = next;
    else if (pick < 84)
      code = clear;
    else if (pick < 85)
      code = clear + 1;
    else if (pick < 86)
      code = next + 1 + random.Below(3);
    else
      code = random.Below(1u << size);
    w.Put(code, size);
    if (code == clear + 1) continue;  // the model reads on to see what follows
    if (code == clear) {
      next = clear + 2;
      size = s + 1;
      haveOld = false;
      continue;
    }
    if (code > next || (code == next && !haveOld)) continue;
    if (haveOld && next < 4096) {
      ++next;
      if (next >= (1u << size) && size < 12) ++size;
    }
    haveOld = true;
  }
  return w.bytes();
}

// One change of a valid stream (its bytes after the minimum code size).
Bytes Mutate(Bytes b, Random& random) {
  if (b.size() < 2) return b;
  const size_t at = 1 + random.Below(static_cast<uint32_t>(b.size() - 1));
  switch (random.Below(6)) {
    case 0: b[at] ^= static_cast<uint8_t>(1u << random.Below(8)); break;  // one bit
    case 1: b[at] = static_cast<uint8_t>(random.Next()); break;           // one byte
    case 2: b.resize(at); break;                                          // cut short
    case 3: b.insert(b.begin() + static_cast<long>(at), 0); break;        // a terminator
    case 4: b.erase(b.begin() + static_cast<long>(at)); break;            // a byte less
    default:                                                              // a piece again
      b.insert(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at / 2),
               b.begin() + static_cast<long>(at));
  }
  return b;
}

struct Collected {
  std::vector<uint8_t> rows;
  uint32_t count = 0;
  uint16_t width = 0;
  bool inOrder = true;
};

void CollectRow(void* context, uint32_t row, const uint8_t* pixels) {
  auto* c = static_cast<Collected*>(context);
  c->inOrder = c->inOrder && row == c->count;
  c->rows.insert(c->rows.end(), pixels, pixels + c->width);
  ++c->count;
}

// What a decoder leaves: the outcome and the rest of the file.
struct Outcome {
  std::string fault;
  Collected rows;
  Bytes rest;
};

Bytes Rest(InputFile& file) {
  Bytes rest;
  uint8_t chunk[4096];
  for (size_t n; (n = file.ReadBlock(chunk, sizeof chunk)) > 0;) rest.insert(rest.end(), chunk, chunk + n);
  return rest;
}

class LzwDifferentialTest : public PictureTest {
 protected:
  static constexpr uint32_t kAllRows = UINT32_MAX;

  ReferenceResult Model(const std::string& name, uint16_t width, Bytes& rest) {
    InputFile file;
    EXPECT_TRUE(file.Open(name, 4097));
    ReferenceLzw model(file);
    ReferenceResult r = model.Decode(width);
    rest = Rest(file);
    return r;
  }

  Outcome Decoder(const std::string& name, uint16_t width, uint32_t rows) {
    InputFile file;
    EXPECT_TRUE(file.Open(name, 4097));
    Outcome o;
    o.rows.width = width;
    const char* fault = rows == kAllRows ? DecodeLzwStream(file, width, *tables_, CollectRow, &o.rows)
                                         : DecodeLzwRows(file, width, rows, *tables_, CollectRow, &o.rows);
    o.fault = fault ? fault : "ok";
    o.rest = Rest(file);
    return o;
  }

  // Every width and row count against the model; counts the cases that differ.
  int Compare(const Bytes& stream, const std::string& what, const std::vector<uint16_t>& widths) {
    AddFile("S.BIN", stream);
    int differing = 0;
    for (uint16_t width : widths) {
      Bytes modelRest;
      const ReferenceResult model = Model("S.BIN", width, modelRest);
      const uint32_t all = static_cast<uint32_t>(model.rowCount);
      // The stream reader, then pictures of no rows, fewer, as many, and
      // more (more than 4 Mi pixels take the bounded window).
      for (uint32_t rows : {kAllRows, 0u, all / 2, all, 70000u}) {
        const Outcome o = Decoder("S.BIN", width, rows);
        const size_t expected = std::min<size_t>(rows, model.rowCount) * width;
        const bool same = o.fault == model.fault && o.rest == modelRest && o.rows.inOrder &&
                          o.rows.rows.size() == expected &&
                          std::equal(o.rows.rows.begin(), o.rows.rows.end(), model.rows.begin());
        if (!same) {
          ADD_FAILURE() << what << ", width " << width << ", rows " << rows << ": fault \"" << o.fault
                        << "\" against \"" << model.fault << "\", " << o.rows.count << " rows against "
                        << model.rowCount << ", rest " << o.rest.size() << " against " << modelRest.size();
          ++differing;
        }
      }
    }
    return differing;
  }

  // One for all calls, as the decoder leaves nothing in it that matters.
  std::unique_ptr<LzwTables> tables_ = std::make_unique<LzwTables>();
};

TEST_F(LzwDifferentialTest, StreamsOfTheEncoderHostileCodesAndMutations) {
  Random random(2024);
  int streams = 0, differing = 0;
  auto check = [&](const Bytes& stream, const std::string& what, std::vector<uint16_t> widths) {
    ++streams;
    differing += Compare(stream, what, widths);
    return differing < 5;  // enough to see what goes wrong
  };
  const std::vector<uint16_t> few = {0, 7, 64};
  // Encoded pictures: every minimum code size, runs and noise, sub-blocks
  // of every length, and the pixel counts of the picture sizes.
  for (int s = 2; s <= 8; ++s) {
    for (int kind = 0; kind < 4; ++kind) {
      const int colours = kind == 3 ? 2 : 1 << s;
      const std::vector<uint8_t> pixels = kind == 0 ? Pattern(97, 61, colours, static_cast<unsigned>(s))
                                                    : Noise(97u * 61u + kind * 300u, colours, random);
      const Bytes data = EncodeLzw(pixels, s);
      Bytes head{static_cast<uint8_t>(s)};
      for (uint32_t block : {255u, 1u, 37u}) {
        const Bytes stream = Append(head, RandomBlocks(data, random, block));
        if (!check(stream, "encoded s=" + std::to_string(s) + " kind " + std::to_string(kind), {0, 1, 97, 640})) return;
      }
    }
  }
  for (const auto& [w, h, bits] : {std::tuple{640, 480, 4}, {640, 480, 1}, {320, 200, 8}, {640, 350, 3}}) {
    const int s = bits < 2 ? 2 : bits;
    Bytes head{static_cast<uint8_t>(s)};
    const auto pixels = Pattern(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 1 << bits, 5);
    if (!check(Append(head, SubBlocks(EncodeLzw(pixels, s))), "picture", {static_cast<uint16_t>(w), 13})) return;
    const auto noise = Noise(static_cast<size_t>(w) * h, 1 << bits, random);
    if (!check(Append(head, SubBlocks(EncodeLzw(noise, s))), "noise picture", {static_cast<uint16_t>(w)})) return;
  }
  // Hostile code sequences, with and without an end code and terminator,
  // in sub-blocks of every length.
  for (int i = 0; i < 400; ++i) {
    const int s = 2 + static_cast<int>(random.Below(7));
    Bytes data = HostileCodes(s, 1 + static_cast<int>(random.Below(i < 350 ? 400 : 9000)), random);
    Bytes stream{static_cast<uint8_t>(s)};
    stream = Append(stream, RandomBlocks(data, random, random.Below(2) ? 255 : 1 + random.Below(8)));
    if (random.Below(3) == 0) stream.resize(random.Below(static_cast<uint32_t>(stream.size()) + 1));
    if (random.Below(4) == 0) stream.push_back(static_cast<uint8_t>(random.Next()));  // after the data
    if (!check(stream, "hostile " + std::to_string(i), few)) return;
  }
  // Mutations of encoded streams, one to three changes each.
  for (int i = 0; i < 1000; ++i) {
    const int s = 2 + static_cast<int>(random.Below(7));
    const auto pixels = Pattern(40, 30, 1 << s, static_cast<unsigned>(i));
    Bytes stream =
        Append(Bytes{static_cast<uint8_t>(s)}, RandomBlocks(EncodeLzw(pixels, s), random, 1 + random.Below(255)));
    for (uint32_t k = 0, n = 1 + random.Below(3); k < n; ++k) stream = Mutate(stream, random);
    if (!check(stream, "mutation " + std::to_string(i), {0, 40})) return;
  }
  // A stream of nothing but the code size, and none at all.
  check(Bytes{}, "empty", few);
  check(Bytes{4}, "code size only", few);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(streams, 1400);
}

// Whole pictures through DecodePictureData: the screen shows the model's
// rows through each layout's rules (rows it did not finish stay 0), the row
// store holds them and gives the same screen back, and the fault is the model's.
class PictureDifferentialTest : public PictureTest {
 protected:
  static uint8_t Shown(uint8_t index, int colourCount) {
    if (colourCount > 16) return index;
    if (colourCount == 2) return (index & 1) ? 15 : 0;
    return index & 15;
  }

  // The number of pixels that differ from what the model's rows give.
  int WrongPixels(const ReferenceResult& model, uint16_t width, uint16_t height, int colours) {
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(y) * width + x;
        const uint8_t expected = static_cast<size_t>(y) < model.rowCount ? Shown(model.rows[at], colours) : 0;
        wrong += PixelValue(x, y) != expected;
      }
    return wrong;
  }

  static int StoreRows() {
    int n = 0;
    for (RowNode* r = TheRowStore().head; r; r = r->nextRow) ++n;
    return n;
  }

  // False when something differs (and says what).
  bool Check(const Bytes& file, const std::string& what) {
    AddFile("BILD.GIF", file);
    SetPictureFileName("BILD.GIF");
    ReadPictureHeader("BILD.GIF");
    if (ThePictureFlags().headerFault || ThePictureFlags().unsupportedPicture)
      return true;  // the header's test, not the decoder's
    const PictureHeader h = ThePictureHeader();
    Bytes rest;
    InputFile input;
    EXPECT_TRUE(input.Open("BILD.GIF", 4097));
    Bytes skip(h.dataPosition);
    input.ReadBlock(skip.data(), skip.size());
    ReferenceResult model = ReferenceLzw(input).Decode(h.width);
    for (bool keep : {false, true}) {
      FreeRowStore();
      SetPictureMode(ThePictureFlags().pictureMode);
      HideGraphicsCursor();  // as DecodePicture does: the screen holds nothing but the picture
      const char* fault = DecodePictureData(keep);
      const std::string text = fault ? fault : "ok";
      const int wrong = WrongPixels(model, h.width, h.height, h.colourCount);
      const size_t rows = std::min<size_t>(model.rowCount, h.height);
      int redrawn = 0;
      if (keep) {
        SetPictureMode(3);
        SetPictureMode(ThePictureFlags().pictureMode);
        RedrawFromRowStore();
        HideGraphicsCursor();
        redrawn = WrongPixels(model, h.width, h.height, h.colourCount);
      }
      const int storeRows = StoreRows();
      FreeRowStore();
      if (text != model.fault || wrong || redrawn || storeRows != (keep ? static_cast<int>(rows) + 1 : 1)) {
        ADD_FAILURE() << what << (keep ? ", rows kept" : "") << ": \"" << text << "\" against \"" << model.fault
                      << "\", " << wrong << " pixels wrong, " << redrawn << " after the redraw, " << storeRows
                      << " rows in the store for " << rows;
        return false;
      }
    }
    return true;
  }
};

TEST_F(PictureDifferentialTest, EveryLayoutAgainstTheModelAlsoWhenBroken) {
  Random random(77);
  const struct {
    uint16_t width, height;
    int bits;
  } layouts[] = {{640, 200, 4}, {640, 350, 3}, {640, 480, 4}, {640, 480, 1}, {320, 200, 8}};
  int pictures = 0, failed = 0;
  for (const auto& l : layouts) {
    GifShape shape;
    shape.width = shape.screenWidth = l.width;
    shape.height = shape.screenHeight = l.height;
    shape.globalBits = l.bits;
    shape.minCodeSize = l.bits < 2 ? 2 : l.bits;
    const size_t pixels = static_cast<size_t>(l.width) * l.height;
    const Bytes head = GifHead(shape);
    const std::vector<std::vector<uint8_t>> contents = {
        Pattern(l.width, l.height, 1 << l.bits, 9), Noise(pixels, 1 << l.bits, random),
        Noise(pixels * 2, 1 << shape.minCodeSize, random),  // surplus rows, values past the colours
        Pattern(l.width, l.height / 3, 1 << l.bits, 4)};    // rows missing
    for (const auto& content : contents) {
      const Bytes data = RandomBlocks(EncodeLzw(content, shape.minCodeSize), random, 255);
      ++pictures;
      failed += !Check(Append(Append(head, data), Bytes{0x3B}), "encoded");
      // Broken copies: changes in the data only, the header stays readable.
      for (int i = 0; i < 2 && failed < 3; ++i) {
        Bytes broken = Append(Bytes{static_cast<uint8_t>(shape.minCodeSize)}, data);
        for (uint32_t k = 0, n = 1 + random.Below(3); k < n; ++k) broken = Mutate(broken, random);
        ++pictures;
        failed += !Check(Append(Bytes(head.begin(), head.end() - 1), broken), "broken " + std::to_string(i));
      }
    }
    // Hostile codes as a picture's data.
    for (int i = 0; i < 2 && failed < 3; ++i) {
      const Bytes codes = HostileCodes(shape.minCodeSize, 20000, random);
      ++pictures;
      failed += !Check(Append(head, RandomBlocks(codes, random, 255)), "hostile");
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GT(pictures, 60);
}

}  // namespace
}  // namespace qor::test
