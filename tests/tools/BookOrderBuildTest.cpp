// qordoc build writes a book's order beside the texts it builds.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commands.h"
#include "DocumentFiles.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory. The process number in its name keeps test processes running
// at the same time apart, and SetUp clears whatever an earlier run left under the same name.
class BookOrderBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qordoc_book_order_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Source(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    EXPECT_TRUE(qordoc::WriteHostFile(path, text));
    return path;
  }
  fs::path dir;
};

// The summary comes first, then its links in their order. EINS.ZXT has a contents list of its own,
// so its entry "teil-a" stands directly after it and before ZWEI.ZXT.
TEST_F(BookOrderBuildTest, TheSummaryAndTheContentsListsGiveTheOrder) {
  const std::string summary =
      Source("summary.qds", "@text SUMMARY.ZXT\nDas Buch\n\n  - [Eins](EINS.ZXT)\n  - [Zwei](ZWEI.ZXT)\n");
  const std::string eins = Source("eins.qds",
                                  "@text EINS.ZXT\nEins\n\nInhalt:\n\n   [Teil A](#teil-a)\n@section\nTeil A\n"
                                  "@anchor \"teil-a\"\n");
  const std::string zwei = Source("zwei.qds", "@text ZWEI.ZXT\nZwei\n");
  // Keeps the command's messages out of the test output; the captured text is not checked.
  testing::internal::CaptureStdout();
  const int status = qordoc::BuildCommand({"-o", (dir / "out").string(), summary, eins, zwei}, "usage");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  // Binary mode, because the expected bytes include the \r\n line ends.
  std::ifstream in(dir / "out" / "BUCH.ORD", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "QOR Reihenfolge 1\r\nSUMMARY.ZXT\r\nEINS.ZXT\r\nEINS.ZXT teil-a\r\nZWEI.ZXT\r\n");
}

TEST_F(BookOrderBuildTest, TextsWithoutATableOfContentsGetNoSideFile) {
  // The link stands in running text and not in a list of contents, so it sets no order.
  const std::string one = Source("one.qds", "@text ONE.ZXT\nSiehe [zwei](TWO.ZXT)\n");
  const std::string two = Source("two.qds", "@text TWO.ZXT\nZwei\n");
  testing::internal::CaptureStdout();
  ASSERT_EQ(qordoc::BuildCommand({"-o", (dir / "out").string(), one, two}, "usage"), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(dir / "out" / "BUCH.ORD"));
}

}  // namespace
