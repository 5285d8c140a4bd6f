// The text written out for a pipe or a file: the lines as the page shows
// them in UTF-8, section breaks as form feeds, and which document is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/TextDump.h"
#include "support/IndexBuilder.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

// Output and error text of one DumpDocument run.
struct Dumped {
  int status = -1;
  std::string out, errors;
};

Dumped Dump(const std::vector<std::string>& arguments) {
  Dumped d;
  char* outBuffer = nullptr;
  char* errorBuffer = nullptr;
  size_t outSize = 0, errorSize = 0;
  std::FILE* out = open_memstream(&outBuffer, &outSize);
  std::FILE* errors = open_memstream(&errorBuffer, &errorSize);
  d.status = DumpDocument(arguments, out, errors);
  std::fclose(out);
  std::fclose(errors);
  d.out.assign(outBuffer, outSize);
  d.errors.assign(errorBuffer, errorSize);
  std::free(outBuffer);
  std::free(errorBuffer);
  return d;
}

class TextDumpTest : public ::testing::Test {
 protected:
  ProgramHarness machine;  // the files; no console is used
};

TEST_F(TextDumpTest, LinesAsThePageShowsThem) {
  // Line 1: a link whose underscores are blanks, trailing blanks; line 2
  // ends a section; line 3: box lines, umlauts, a control byte, a NUL cell
  // followed by bytes the page does not show.
  machine.files.AddFile("/HAUPT.ZXT", std::string("Siehe Anhang_A.   \r\nunsichtbar\r\n") +
                                          "\xC9\xCD\xBB \x8E\x94\x81\xE1 \x10" + std::string(1, '\0') + "rest\r\n");
  machine.files.AddFile(
      "/HAUPT.QDA",
      IndexBuilder().Group(0).Link(0x0003, "Anh1", "", 6, 7).End().Group(0x0002).End().Group(0x0004).End().bytes);
  const Dumped d = Dump({"HAUPT.ZXT"});
  EXPECT_EQ(d.status, kExitOk) << d.errors;
  EXPECT_EQ(d.out,
            "Siehe Anhang A.\n"
            "\f\n"
            "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC3\x84\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x96\xBA\n");
  EXPECT_EQ(d.errors, "");
}

TEST_F(TextDumpTest, APlainTextIsWrappedAsOnThePage) {
  machine.files.AddFile("/LANG.ZXT", std::string(100, 'x') + "\r\n\r\nEnde\r\n");
  const Dumped d = Dump({"lang.zxt"});
  EXPECT_EQ(d.status, kExitOk);
  EXPECT_EQ(d.out, std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n\nEnde\n");
}

TEST_F(TextDumpTest, WhichDocumentAndWhatFails) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string out, error;  // error: a part of the message
  };
  const std::vector<Case> cases = {
      {"a name without '.' gets .TXT", {"v1.2/HILFE"}, kExitOk, "Hilfe\n", ""},
      {"no argument: the first *.ZXT in directory order", {}, kExitOk, "Text A\n", ""},
      {"two arguments are ignored as by the viewer", {"b.zxt", "x"}, kExitOk, "Text A\n", ""},
      {"a missing file is a failure, not another text",
       {"fehlt.zxt"},
       kExitFailedDocument,
       "",
       "qor: fehlt.zxt: Datei nicht gefunden"},
      {"an index in a version that is not read", {"ALT.ZXT"}, kExitFailedDocument, "", "ALT.QDA"},
      {"an empty text is no text", {"LEER.ZXT"}, kExitOk, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness run;
    run.files.AddFile("/b.zxt", "Text B\r\n");
    run.files.AddFile("/a.zxt", "Text A\r\n");
    run.files.AddFile("/v1.2/HILFE.TXT", "Hilfe\r\n");
    run.files.AddFile("/ALT.ZXT", "alt\r\n");
    run.files.AddFile("/ALT.QDA", IndexBuilder(std::string(19, ' ') + "9.99").Group(0).End().bytes);
    run.files.AddFile("/LEER.ZXT", "");
    const Dumped d = Dump(c.arguments);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, c.out);
    if (c.error.empty())
      EXPECT_EQ(d.errors, "");
    else
      EXPECT_NE(d.errors.find(c.error), std::string::npos) << d.errors;
  }
}

TEST_F(TextDumpTest, NoTextAtAllIsAFailure) {
  const Dumped d = Dump({});
  EXPECT_EQ(d.status, kExitFailedDocument);
  EXPECT_EQ(d.out, "");
  EXPECT_NE(d.errors.find("keine Datei *.ZXT"), std::string::npos) << d.errors;
}

}  // namespace
}  // namespace qor::test
