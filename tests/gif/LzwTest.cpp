// The code stream reader: every fault at the place it belongs to, and the
// table rules (clear codes, a full table, codes past the table).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gif/Lzw.h"
#include "pictures/GifBuilder.h"

namespace qor::test {
namespace {

struct Decoded {
  const char* fault = nullptr;
  std::vector<std::vector<uint8_t>> rows;
};

void CollectRow(void* context, uint32_t, const uint8_t* pixels) {
  auto* d = static_cast<Decoded*>(context);
  d->rows.emplace_back(pixels, pixels + 4);
}

class LzwTest : public ::testing::Test {
 protected:
  // Decodes a stream that starts with the minimum-code-size byte; rows of 4 pixels.
  Decoded Decode(const Bytes& stream) {
    Decoded d;
    auto tables = std::make_unique<LzwTables>();
    d.fault = DecodeLzwStream(stream, 4, *tables, CollectRow, &d).text;
    return d;
  }
  static std::string Text(const char* fault) { return fault ? fault : "ok"; }
};

// Codes written with the size the decoder expects, tracked as it does.
struct StreamWriter {
  int s;
  int next, size;
  bool haveOld = false;
  CodeWriter w;
  int bits = 0;
  explicit StreamWriter(int minSize) : s(minSize), next((1 << minSize) + 2), size(minSize + 1) {}
  void Clear() {
    Put(1 << s);
    next = (1 << s) + 2;
    size = s + 1;
    haveOld = false;
  }
  void Put(unsigned code) {
    w.Put(code, size);
    bits += size;
  }
  // A code that the decoder accepts and turns into a table entry.
  void Literal(unsigned code) {
    Put(code);
    if (haveOld && next < 4096) {
      ++next;
      if (next >= (1 << size) && size < 12) ++size;
    }
    haveOld = true;
  }
  void End() { Put((1 << s) + 1); }
  Bytes Stream(bool terminator = true) const {
    Bytes b{static_cast<uint8_t>(s)};
    return Append(b, SubBlocks(w.bytes(), 255, terminator));
  }
};

TEST_F(LzwTest, FaultsOfTheStreamHead) {
  const struct {
    Bytes stream;
    std::string fault;
  } cases[] = {
      {{}, "Bad initial code"},
      {{0}, "Bad symbol size"},
      {{1}, "Bad symbol size"},
      {{9}, "Bad symbol size"},
      {{12}, "Bad symbol size"},
      {{255}, "Bad symbol size"},
      {{2}, "Unexpected end of file 1"},                 // ends after the code size
      {{2, 0}, "Unexpected end of file 1"},              // a terminator before any code
      {{2, 5, 0x04, 0x00}, "Unexpected end of file 2"},  // a short first block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    EXPECT_EQ(Text(Decode(c.stream).fault), c.fault);
  }
}

TEST_F(LzwTest, CodesThatTheTableCannotHold) {
  {
    StreamWriter w(2);
    w.Clear();
    w.Put(7);  // next is 6
    EXPECT_EQ(Text(Decode(w.Stream()).fault), "Bad code (ici)");
  }
  {
    StreamWriter w(2);
    w.Clear();
    w.Put(6);  // the next entry right after a clear: no previous code
    EXPECT_EQ(Text(Decode(w.Stream()).fault), "Bad first code (here)");
  }
  {
    StreamWriter w(2);
    w.Put(6);  // no clear at all: the same
    EXPECT_EQ(Text(Decode(w.Stream()).fault), "Bad first code (here)");
  }
  {
    StreamWriter w(2);
    w.Clear();
    w.Literal(1);
    w.Put(7);  // next is 6 after one literal? no: 6, so 7 is past it
    EXPECT_EQ(Text(Decode(w.Stream()).fault), "Bad code (ici)");
  }
}

// A code that starts at bit `offset` of a byte runs into the next byte
// (offset + size > 8) or the one after (offset + size > 16); the data is cut
// right before the byte the code still needs.
Bytes CutBeforeByte(int minSize, int fillCodes, int wantOffset, int byteOfCode, bool terminator) {
  StreamWriter w(minSize);
  w.Clear();
  int n = 0;
  while (n < fillCodes || w.bits % 8 != wantOffset) {
    w.Literal(static_cast<unsigned>(n % (1 << minSize)));
    ++n;
  }
  const size_t startByte = static_cast<size_t>(w.bits / 8);
  w.Put(0);
  Bytes data = w.w.bytes();
  data.resize(startByte + static_cast<size_t>(byteOfCode));
  Bytes b{static_cast<uint8_t>(minSize)};
  return Append(b, SubBlocks(data, 255, terminator));
}

TEST_F(LzwTest, EndsOfTheDataInsideACode) {
  const struct {
    int minSize, fill, offset, bytesKept;
    bool terminator;
    std::string fault;
  } cases[] = {
      {2, 1, 0, 0, true, "Unexpected end of file 1"},   // the next code needs a new byte
      {2, 1, 0, 0, false, "Unexpected end of file 2"},  // and the file ends there
      {2, 1, 6, 1, true, "Unexpected end of file 3"},   // its second byte
      {2, 1, 6, 1, false, "Unexpected end of file 4"},
      {8, 600, 7, 2, true, "Unexpected end of file 5"},  // 10-bit codes: a third byte
      {8, 600, 7, 2, false, "Unexpected end of file 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(Text(Decode(CutBeforeByte(c.minSize, c.fill, c.offset, c.bytesKept, c.terminator)).fault), c.fault);
  }
}

TEST_F(LzwTest, ClearsAnywhereAndAFullTable) {
  // Literals until the table is full, then many more codes without a clear:
  // the table keeps its entries and the codes stay 12 bits wide.
  StreamWriter w(2);
  w.Clear();
  for (int i = 0; i < 5000; ++i) w.Literal(static_cast<unsigned>(i & 3));
  EXPECT_EQ(w.size, 12);
  w.Put(4095);  // the last entry exists
  w.Clear();
  w.Clear();
  w.Literal(2);
  w.Clear();
  w.Literal(3);
  w.Literal(6);  // clear + 2 after one literal: the KwKwK case, "3 3"
  w.End();
  const Decoded d = Decode(w.Stream());
  EXPECT_EQ(Text(d.fault), "ok");
  // 5000 literals, entry 4095 (two pixels), 2, 3 and "33": 5,006 pixels, 1,251 whole rows.
  EXPECT_EQ(d.rows.size(), 1251u);
}

TEST_F(LzwTest, KwKwKAndStringsComeOutInOrder) {
  StreamWriter w(2);
  w.Clear();
  w.Literal(1);  // "1"
  w.Literal(6);  // entry 6 = "1" + first of itself: "11"
  w.Literal(2);  // "2", entry 7 = "11" + "2"
  w.Literal(7);  // "112"
  w.Literal(0);  // "0": 4+3+... pixels 1 1 1 2 | 1 1 2 0
  w.End();
  const Decoded d = Decode(w.Stream());
  EXPECT_EQ(Text(d.fault), "ok");
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0], (std::vector<uint8_t>{1, 1, 1, 2}));
  EXPECT_EQ(d.rows[1], (std::vector<uint8_t>{1, 1, 2, 0}));
}

TEST_F(LzwTest, APartialRowIsNotEmitted) {
  StreamWriter w(2);
  w.Clear();
  for (int i = 0; i < 6; ++i) w.Literal(3);
  w.End();
  const Decoded d = Decode(w.Stream());
  EXPECT_EQ(Text(d.fault), "ok");
  EXPECT_EQ(d.rows.size(), 1u);
}

}  // namespace
}  // namespace qor::test
