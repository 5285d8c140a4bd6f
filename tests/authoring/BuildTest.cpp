// What the build writes for the source forms, and its errors and warnings.
#include <gtest/gtest.h>

#include <string>

#include "authoring/SourceBuild.h"

namespace {

using namespace std::string_literals;
using qordoc::BuildFromSource;
using qordoc::BuildResult;
using qordoc::Bytes;
using qordoc::Severity;

// Nineteen bytes stand before the version number, a width the first test fills with blanks
// instead. This is the header written when a source has no @version or @header, as the last test
// here expects.
const Bytes kHeader = "QORDOC Hypertext   1.20\r\n";

TEST(QorDocBuild, WritesTheIndexOfTheFormatsOwnExample) {
  // A blank inside a link label comes out as an underscore, so "Anhang A" is written "Anhang_A".
  // The \x20 escape in the second label keeps a real blank.
  const BuildResult r = BuildFromSource(
      "@text A.ZXT\n"
      "@header \"                   1.10\"\n"
      "Siehe [Anhang A](#Anh1).\n"
      "[Anhang\\x20A](=Anh1)\n",
      "a.qds");
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(*r.Find("A.ZXT"), "Siehe Anhang_A.\r\nAnhang A\r\n");
  // The s suffix keeps the embedded zero bytes, and a literal is split where a letter after a hex
  // escape would be read as another digit, as in \x04 before "Anh1". Each line of text has one
  // record: two leading bytes, its links, then \r. A link ends in its start cell, counted from 0,
  // and its length less one. "Siehe " takes six cells and "Anhang_A" eight, hence \x06\x07.
  const Bytes expected = Bytes(19, ' ') + "1.10\r\n" +
                         "\0\0H\x03\0\x04"
                         "Anh1\0\x06\x07\r"s +
                         "\0\0H\0\0\x04"
                         "Anh1\0\0\x07\r"s;
  EXPECT_EQ(*r.Find("A.QDA"), expected);
}

TEST(QorDocBuild, WritesEveryFeature) {
  // @section adds an empty line of its own to the text, while @highlight, @anchor and @noeol act
  // on the text line before them. The anchor "oben" therefore belongs to "Bild Text" and not to
  // the line after it.
  const BuildResult r = BuildFromSource(
      "@text B.ZXT\n"
      "@version 1.1\n"
      "Titel\n"
      "@highlight\n"
      "@section\n"
      "@highlight begin\n"
      "[Ende](#&Ende) [Prog](!hallo.sh Welt)\n"
      "@highlight end\n"
      "[Bild](BILD.GIF) [Text](C.ZXT#kap)\n"
      "@anchor \"oben\"\n"
      "Ä\n"
      "@noeol\n",
      "b.qds");
  ASSERT_TRUE(r.Ok());
  // @noeol leaves the last line without \r\n, and the UTF-8 Ä becomes the single code page 437
  // byte 8E.
  EXPECT_EQ(*r.Find("B.ZXT"), "Titel\r\n\r\nEnde Prog\r\nBild Text\r\n\x8E"s);
  // Five text lines give five records. The first byte is 4 for a highlighted line and 2 for the
  // section line. After H comes the kind of link: 3 for an anchor in the same text, 1 for a file,
  // 5 for a program, 0 for an anchor itself. Label and target each follow a length byte, so
  // "hallo.sh Welt" is preceded by 0D, and an empty one is a lone zero.
  const Bytes expected = Bytes("QORDOC Hypertext   1.1\r\n") + "\x04\0\r"s + "\x02\0\r"s + "\x04\0"s +
                         "H\x03\0\x05&Ende\0\0\x03"s + "H\x05\0\0\x0Dhallo.sh Welt\x05\x03"s + "\r" + "\0\0"s +
                         "H\x01\0\0\x08"
                         "BILD.GIF\0\x03"s +
                         "H\x01\0\x03kap\x05"
                         "C.ZXT\x05\x03"s +
                         "H\0\0\x04oben\0\0\0\r"s + "\0\0\r"s;
  EXPECT_EQ(*r.Find("B.QDA"), expected);
}

TEST(QorDocBuild, HotAreasAndPictures) {
  const BuildResult r = BuildFromSource(
      "@hotareas BILD.GIF\n"
      "@area to=\"TEXT.ZXT#a\" caption=\"Zurück\" cell=10,5\n"
      "@area to=\"!PROG.BAT X\" rect=1,2,300,400\n"
      "@colours 15 14 12 0\n"
      "@picture BILD.GIF 640 480 16\n"
      "fill 1\n"
      "rect 0 0 9 9 4\n",
      "c.qds");
  ASSERT_TRUE(r.Ok());
  // Numbers are 16 bits with the low byte first: 300 is 2C 01 and 400 is 90 01. An area holds both
  // a cell position and a rectangle, and the form not used stays zero: the first area has eight
  // zero bytes for its rectangle, the second a zero flag and four zero bytes for its cell. Here
  // '+' follows the area that has a successor and '#' the last one, before the four colours.
  const Bytes expected = "M\x01"s +
                         "\x01\0\x01"
                         "a\x08TEXT.ZXT\x06Zur\x81"
                         "ck\x01\x0A\0\x05\0\0\0\0\0\0\0\0\0+"s +
                         "\x05\0\0\x0APROG.BAT X\0\0\0\0\0\0\x01\0\x02\0\x2C\x01\x90\x01#"s + "\x0F\0\x0E\0\x0C\0\0\0"s;
  EXPECT_EQ(*r.Find("BILD.QDA"), expected);
  const Bytes* gif = r.Find("BILD.GIF");
  // Find gives a null pointer for a name that was not built, so the test stops here before reading
  // through it.
  ASSERT_NE(gif, nullptr);
  // Width and height follow the signature, low byte first: 640 is 80 02 and 480 is E0 01.
  EXPECT_EQ(gif->substr(0, 10), "GIF87a\x80\x02\xE0\x01"s);
}

struct DiagnosticCase {
  std::string source;
  Severity severity;
  // Counted from 1 in the source, with directives and empty lines included.
  int line;
  const char* message;  // a part of the message
};

TEST(QorDocBuild, ErrorsAndWarningsNameTheirLine) {
  // The length cases sit one past their limits: 81, 22, 52 and 27 characters. A link reaches from
  // column to column plus extent, so 70 and 10 end at cell 80, while the last cell is 79. The
  // caption "weit" at cell 78 would need 82 of 80 cells. File names match regardless of case, both
  // for two texts that collide and for hot areas and their picture. A byte order mark neither
  // hides the first directive nor shifts the line count.
  const std::vector<DiagnosticCase> cases = {
      {"@text A.ZXT\nok\nPreis: 5 €\n", Severity::Error, 3, "U+20AC has no code page 437 form"},
      {"@text A.ZXT\nein\tTab\n", Severity::Error, 2, "control character U+0009"},
      {"@text A.ZXT\n\n" + std::string(81, 'x') + "\n", Severity::Error, 3, "81 cells long; at most 80 fit"},
      {"@text A.ZXT\nkurz\n@link to=\"#a\" column=2 extent=10\n", Severity::Error, 3, "outside the text of its line"},
      {"@text A.ZXT\n" + std::string(80, 'x') + "\n@link to=\"=a\" column=70 extent=10\n", Severity::Error, 3,
       "beyond the 80 cells"},
      {"@text A.ZXT\n[x](#" + std::string(22, 'l') + ")\n", Severity::Error, 2, "22 characters long; at most 21 fit"},
      {"@text A.ZXT\n[x](" + std::string(52, 't') + ")\n", Severity::Error, 2, "52 characters long; at most 51 fit"},
      {"@text A.ZXT\n\n\n[x](#fehlt)\n", Severity::Warning, 4, "anchor 'fehlt', which A.ZXT does not have"},
      {"@text A.ZXT\n[x](B.ZXT#fehlt)\n@text B.ZXT\n[y](=da)\n", Severity::Warning, 2, "which B.ZXT does not have"},
      {"@text A.ZXT\n@frobnicate\n", Severity::Error, 2, "unknown directive @frobnicate"},
      {"@text A.ZXT\n[](#a)\n", Severity::Error, 2, "at least one character"},
      {"@text A.ZXT\n@highlight\n", Severity::Error, 2, "must follow a text line"},
      {"@text A.ZXT\neins\n@noeol\nzwei\n", Severity::Error, 4, "only the last line may lack"},
      {"@text A.ZXT\n@version 2.0\n", Severity::Warning, 2, "does not accept the version"},
      {"@text ../A.ZXT\n", Severity::Error, 1, "not a plain file name"},
      {"@text A.ZXT\nx\n@text a.zxt\ny\n", Severity::Error, 3, "also written by"},
      {"@hotareas B.GIF\n@area to=\"X.ZXT\" caption=\"" + std::string(27, 'c') + "\" cell=1,1\n", Severity::Error, 2,
       "27 characters long; at most 26 fit"},
      {"@hotareas B.GIF\n@area to=\"X.ZXT\" rect=9,9,1,1\n", Severity::Error, 2, "corners swapped"},
      {"@hotareas B.GIF\n@area to=\"X.ZXT\"\n", Severity::Error, 2, "needs rect="},
      {"@hotareas B.GIF\n@area to=\"X.ZXT\" rect=1,2,3\n", Severity::Error, 2, "wants 4 numbers"},
      {"@hotareas B.GIF\n@magic 0x47 0x49\n", Severity::Warning, 2, "refuses a picture"},
      {"@picture P.GIF 320 200 16\n", Severity::Warning, 1, "does not show a 320x200 picture with 16 colours"},
      {"@picture P.GIF 640 480 16\nfill 1\nrect 0 0 5 5 16\n", Severity::Error, 3, "colour 16 is not below"},
      {"@picture P.GIF 640 480 12\n", Severity::Error, 1, "power of two"},
      {"@text A.ZXT\n[x](#\"a)\n", Severity::Warning, 2, "anchor '\"a'"},
      {"\xEF\xBB\xBF@text A.ZXT\n[x](#fehlt)\n", Severity::Warning, 2, "anchor 'fehlt'"},
      {"@hotareas B.GIF\n@area to=\"X.ZXT\" caption=\"weit\" cell=78,2\n@picture B.GIF 640 480 16\n", Severity::Warning,
       2, "does not fit the 80 x 30 text cells"},
      {"@hotareas b.gif\n@area to=\"X.ZXT\" rect=1,1,2,2\n@area to=\"X.ZXT\" rect=0,0,320,10\n@picture B.GIF 320 200 "
       "256\n",
       Severity::Warning, 3, "beyond the 320 x 200 picture"},
  };
  for (const DiagnosticCase& c : cases) {
    const BuildResult r = BuildFromSource(c.source, "src.qds");
    bool found = false;
    std::string all;
    for (const auto& d : r.diagnostics) {
      all += d.Text() + "\n";
      // One diagnostic must match in all four respects; further ones from the same source are
      // allowed and end up in the failure message.
      if (d.severity == c.severity && d.line == c.line && d.file == "src.qds" &&
          d.message.find(c.message) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found) << c.source << "\n--- got:\n" << all;
    // A warning must leave the build successful, even when it reports a link without a target.
    if (c.severity == Severity::Warning) {
      EXPECT_TRUE(r.Ok()) << c.source << all;
    }
  }
}

TEST(QorDocBuild, WarningsDoNotStopTheBuildAndLinesCountPerSource) {
  const BuildResult r = qordoc::BuildFromSources({{"one.qds", "@text A.ZXT\n[x](B.ZXT#da)\n[y](B.ZXT#weg)\n"},
                                                  {"two.qds", "@text B.ZXT\n\n[da](=da)\n[z](#nein)\n"}});
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.Count(Severity::Warning), 2);
  EXPECT_EQ(r.diagnostics[0].file, "one.qds");
  EXPECT_EQ(r.diagnostics[0].line, 3);
  EXPECT_EQ(r.diagnostics[1].file, "two.qds");
  EXPECT_EQ(r.diagnostics[1].line, 4);
  EXPECT_NE(r.Find("A.QDA"), nullptr);
}

TEST(QorDocBuild, ImplicitTextIsNamedAfterTheSource) {
  // Without @text the text takes the source's name, less directory and ending, and keeps its lower
  // case.
  const BuildResult r = BuildFromSource("Hallo\n", "docs/hilfe.qds");
  ASSERT_TRUE(r.Ok());
  ASSERT_NE(r.Find("hilfe.ZXT"), nullptr);
  EXPECT_EQ(*r.Find("hilfe.ZXT"), "Hallo\r\n");
  EXPECT_EQ(*r.Find("hilfe.QDA"), kHeader + "\0\0\r"s);
}

}  // namespace
