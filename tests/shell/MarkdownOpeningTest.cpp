// Markdown named on the command line: a book's folder or start file, or a
// single file, is built in memory beside its sources and read from there,
// its links and pictures included; any other name is left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "PngWriter.h"
#include "document/BookOrder.h"
#include "platform/Machine.h"
#include "shell/MarkdownOpening.h"
#include "shell/TextDump.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

std::string Dumped(const std::string& argument) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  std::FILE* errors = std::fopen("/dev/null", "w");
  DumpDocument({argument}, out, errors);
  std::fclose(out);
  std::fclose(errors);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

class MarkdownOpeningTest : public ::testing::Test {
 protected:
  MarkdownOpeningTest() {
    std::vector<uint8_t> rgb(8 * 8 * 3, 90);
    std::string png, why;
    qordoc::EncodePng(8, 8, rgb, png, why);
    machine.files.AddFile("/buch/SUMMARY.md", "# Das Buch\n\n- [Erstes Kapitel](kapitel-eins.md)\n");
    machine.files.AddFile("/buch/kapitel-eins.md", "# Eins\n\nEin Bild: ![Quadrat](bilder/q.png)\n");
    machine.files.AddFile("/buch/bilder/q.png", png);
    machine.files.AddFile("/notiz.md", "# Notiz\n\nNur *eine* Datei.\n");
    machine.files.AddFile("/ordner/nichts.txt", "kein Buch\n");
    machine.files.AddFile("/TEXT.ZXT", "ein Text\r\n");
  }
  ~MarkdownOpeningTest() override { InstallMachine(&machine.console, &machine.files); }
  // Opens the name and reads what it leads to as the viewer would.
  std::string Open(std::string& argument) {
    std::string why;
    EXPECT_TRUE(OpenMarkdown(machine.files, held, argument, why)) << why;
    if (held) InstallMachine(&machine.console, held.get());
    return Dumped(argument);
  }
  ProgramHarness machine;
  std::unique_ptr<qordoc::HeldFiles> held;
};

TEST_F(MarkdownOpeningTest, ABooksFolderOpensAtItsStartWithLinksAndPictures) {
  for (const char* name : {"buch", "/buch/", "buch/SUMMARY.md"}) {
    std::string argument = name;
    const std::string text = Open(argument);
    EXPECT_EQ(argument, "/buch/SUMMARY.ZXT") << name;
    EXPECT_NE(text.find("Das Buch"), std::string::npos) << text;
    EXPECT_NE(text.find("- Erstes Kapitel"), std::string::npos) << text;
    bool directory = true;
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->Stat("/buch/Q.GIF", directory));
    EXPECT_FALSE(directory);
    held.reset();
    InstallMachine(&machine.console, &machine.files);
  }
  std::string argument = "buch";
  Open(argument);
  // The link leads to a text held beside the start, read as the viewer reads it.
  EXPECT_NE(Dumped("/buch/KAPITEL.ZXT").find("Ein Bild: Bild: Quadrat"), std::string::npos)
      << Dumped("/buch/KAPITEL.ZXT");
  // The book's order beside it, for the keys to the next and previous chapter.
  std::unique_ptr<ByteReader> reader = held->Open("/buch/BUCH.ORD");
  ASSERT_TRUE(reader);
  std::string bytes(4096, '\0');
  bytes.resize(reader->Read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  BookOrder order;
  ASSERT_TRUE(ParseBookOrder(bytes, order));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back().text, "KAPITEL.ZXT");
  std::string sources;
  EXPECT_FALSE(machine.files.Contents("/buch/SUMMARY.ZXT", sources));  // nothing written
}

TEST_F(MarkdownOpeningTest, AFileOnItsOwnAndOtherNames) {
  std::string argument = "notiz.md";
  EXPECT_NE(Open(argument).find("Nur eine Datei."), std::string::npos);
  EXPECT_EQ(argument, "/NOTIZ.ZXT");
  for (const char* name : {"TEXT.ZXT", "ordner", "fehlt.md", ""}) {
    std::unique_ptr<qordoc::HeldFiles> none;
    std::string unchanged = name, why;
    EXPECT_TRUE(OpenMarkdown(machine.files, none, unchanged, why)) << name;
    EXPECT_EQ(unchanged, name);
    EXPECT_FALSE(none) << name;
  }
}

}  // namespace
}  // namespace qor::test
