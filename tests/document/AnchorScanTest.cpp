// The look through an index file's bytes for an anchor's record, in parts
// on several threads: a record is found wherever it lies, also across the
// edges of the parts and pieces the file is read in, and nothing that is
// not an anchor's record of that label counts.
#include "document/AnchorScan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/HypertextFormat.h"

namespace qor {
namespace {

class BytesAtPositions : public PositionalFile {
 public:
  explicit BytesAtPositions(const std::string& bytes) : bytes_(bytes) {}
  size_t ReadAt(uint64_t position, uint8_t* buffer, size_t n) override {
    if (position >= bytes_.size()) return 0;
    const size_t take = std::min(n, bytes_.size() - static_cast<size_t>(position));
    std::memcpy(buffer, bytes_.data() + position, take);
    return take;
  }
  uint64_t Size() override { return bytes_.size(); }

 private:
  const std::string& bytes_;
};

std::string Record(uint8_t flags, const std::string& label) {
  return std::string{'H', static_cast<char>(flags), '\0', static_cast<char>(label.size())} + label + '\0' + "\x03\x01";
}

TEST(AnchorScan, FindsTheRecordAcrossTheEdgesOfPartsAndPieces) {
  // 24 MiB of filler: its first piece of 1 MiB, then three parts where the
  // machine has the cores, each read in pieces of 1 MiB.
  const size_t size = size_t{24} << 20, piece = size_t{1} << 20, part = piece + (size - piece) / 3;
  const std::string anchor = Record(0, "Ziel");
  struct Case {
    const char* what;
    size_t at;
  };
  for (const Case& c :
       {Case{"at the start", 0}, Case{"across the first piece's edge", piece - 3},
        Case{"just after the first piece", piece + 2}, Case{"across a later piece's edge", 2 * piece + 1},
        Case{"across the first part's edge", part - 2}, Case{"its label across it", part - 5},
        Case{"just inside the second part", part + 3}, Case{"across the last part's edge", 2 * part - 1},
        Case{"at the end", size - anchor.size()}}) {
    SCOPED_TRACE(c.what);
    std::string bytes(size, 'x');
    bytes.replace(c.at, anchor.size(), anchor);
    BytesAtPositions file(bytes);
    EXPECT_TRUE(FileMayHoldAnchor(file, "Ziel"));
    EXPECT_FALSE(FileMayHoldAnchor(file, "Zie1"));
    // A reference to the label, or the label alone, is no anchor.
    bytes.replace(c.at, anchor.size(), Record(kLinkReference, "Ziel"));
    EXPECT_FALSE(FileMayHoldAnchor(file, "Ziel"));
    bytes.replace(c.at + 1, anchor.size() - 1, anchor.substr(1));
    bytes[c.at] = 'x';
    EXPECT_FALSE(FileMayHoldAnchor(file, "Ziel"));
  }
}

}  // namespace
}  // namespace qor
