// Dump then build gives the same bytes: over the demo set and over small
// hand-made files at the corners of the formats.
#include <gtest/gtest.h>

#include <string>

#include "DemoSources.h"
#include "SourceDump.h"
#include "authoring/HotAreaFiles.h"
#include "authoring/SourceBuild.h"

namespace {

using namespace std::string_literals;
using qordoc::BuildFromSource;
using qordoc::BuildResult;
using qordoc::Bytes;

std::string Diagnostics(const BuildResult& r) {
  std::string out;
  for (const auto& d : r.diagnostics) out += d.Text() + "\n";
  return out;
}

// Dumps a text pair, builds the dump and expects the same bytes back.
void ExpectTextRoundTrip(const std::string& what, const Bytes& zxt, const Bytes* qda) {
  // A null qda stands for a text that has no index file, which the dump has to record: a plain
  // @text source builds a .QDA even when it has no links.
  const std::string source = qordoc::DumpHypertext("T.ZXT", zxt, qda);
  const BuildResult built = BuildFromSource(source, "dump.qds");
  // A failed ASSERT leaves this helper but not the calling test, so the remaining cases of a table
  // still run.
  ASSERT_TRUE(built.Ok()) << what << "\n" << source << Diagnostics(built);
  const Bytes* text = built.Find("T.ZXT");
  ASSERT_NE(text, nullptr) << what;
  EXPECT_EQ(*text, zxt) << what << "\n" << source;
  const Bytes* index = built.Find("T.QDA");
  // An index of zero bytes counts as present and must come back as an empty file, whereas for a
  // null qda the build may not produce one at all.
  if (qda) {
    ASSERT_NE(index, nullptr) << what << "\n" << source;
    EXPECT_EQ(*index, *qda) << what << "\n" << source;
  } else {
    EXPECT_EQ(index, nullptr) << what;
  }
}

// The counterpart for a picture's hot areas. The dump is made under the picture's name, and the
// build must put the result in the .QDA with the same stem. Damaged files too have to give a
// source that builds without error.
void ExpectHotAreaRoundTrip(const std::string& what, const Bytes& file) {
  const std::string source = qordoc::DumpHotAreas("BILD.GIF", file);
  const BuildResult built = BuildFromSource(source, "dump.qds");
  ASSERT_TRUE(built.Ok()) << what << "\n" << source << Diagnostics(built);
  const Bytes* bytes = built.Find("BILD.QDA");
  ASSERT_NE(bytes, nullptr) << what;
  EXPECT_EQ(*bytes, file) << what << "\n" << source;
}

// The version begins after 19 characters, a width the hand-made headers below imitate with
// Bytes(19, ...).
const Bytes kHeader = "QORDOC Hypertext   1.20\r\n";

// Encodes one link record. Column counts from 0, and extent is the number of cells less one:
// "Anhang_A" in "Siehe Anhang_A." starts at 6 and has 8 cells, hence 6 and 7. Flags go low byte
// first; label and target each follow a length byte, so they may contain zeros and line ends but
// no more than 255 bytes.
Bytes Link(uint16_t flags, const Bytes& label, const Bytes& target, int column, int extent) {
  Bytes out = "H";
  out += static_cast<char>(flags & 0xFF);
  out += static_cast<char>(flags >> 8);
  out += static_cast<char>(label.size());
  out += label;
  out += static_cast<char>(target.size());
  out += target;
  out += static_cast<char>(column);
  out += static_cast<char>(extent);
  return out;
}

TEST(QorDocRoundTrip, DemoSetBuildsCleanlyAndEveryFileRoundTrips) {
  const auto sources = qordoc_test::DemoSources();
  ASSERT_GE(sources.size(), 3u);
  const BuildResult demo = qordoc::BuildFromSources(sources);
  ASSERT_TRUE(demo.Ok()) << Diagnostics(demo);
  // Warnings count as well: the demo set has to build without a single diagnostic.
  EXPECT_EQ(demo.diagnostics.size(), 0u) << Diagnostics(demo);
  ASSERT_NE(demo.Find("QOR.ZXT"), nullptr);
  int texts = 0, hotAreas = 0;
  for (const auto& f : demo.files) {
    const std::string stem = f.name.substr(0, f.name.find('.'));
    if (f.name.ends_with(".ZXT")) {
      SCOPED_TRACE(f.name);
      const Bytes* qda = demo.Find(stem + ".QDA");
      ASSERT_NE(qda, nullptr);
      const std::string source = qordoc::DumpHypertext(f.name, f.bytes, qda);
      const BuildResult again = BuildFromSource(source, "dump.qds");
      ASSERT_TRUE(again.Ok()) << source << Diagnostics(again);
      ASSERT_NE(again.Find(f.name), nullptr);
      EXPECT_EQ(*again.Find(f.name), f.bytes);
      EXPECT_EQ(*again.Find(stem + ".QDA"), *qda);
      ++texts;
    } else if (f.name.ends_with(".QDA") && !demo.Find(stem + ".ZXT")) {
      SCOPED_TRACE(f.name);
      const std::string source = qordoc::DumpHotAreas(stem + ".GIF", f.bytes);
      const BuildResult again = BuildFromSource(source, "dump.qds");
      ASSERT_TRUE(again.Ok()) << source << Diagnostics(again);
      EXPECT_EQ(*again.Find(f.name), f.bytes) << source;
      ++hotAreas;
    }
  }
  // Guards against a loop that passes because it compared nothing. The number of hot-area files is
  // exact, so adding a picture with areas to the demo set means changing it here.
  EXPECT_GE(texts, 3);
  EXPECT_EQ(hotAreas, 4);
}

// An empty qda is a case of its own, an index file without bytes; hasIndex = false is what says
// that there is no file.
struct TextCase {
  const char* what;
  Bytes zxt;
  Bytes qda;
  bool hasIndex = true;
};

TEST(QorDocRoundTrip, HandMadeTextPairsAtTheCornersOfTheFormat) {
  const Bytes two = "Siehe Anhang_A.\r\nAnhang A\r\n";
  // The smallest group: two flag bytes, no links and the closing CR. The s suffix is needed
  // wherever a literal holds zeros, since a plain literal would end at the first one.
  const Bytes group = "\0\0\r"s;
  // Groups follow the text lines in order, one for each line. Flag 4 marks a highlight and flag 2
  // a section break, as the readable dump at the end shows. Many cases break these rules on
  // purpose, with too few or too many groups, cut records or odd end bytes, and must still return
  // byte for byte. One text literal is split after \x1A because the following f would otherwise be
  // read as another hex digit.
  const std::vector<TextCase> cases = {
      {"documented example", two,
       Bytes(19, ' ') + "1.10\r\n" + "\0\0"s + Link(3, "Anh1", "", 6, 7) + "\r" + "\0\0"s + Link(0, "Anh1", "", 0, 7) +
           "\r"},
      {"header of exactly 22 characters ending in 1.1", "a\r\n", Bytes(19, 'x') + "1.1\n" + group},
      {"header with a blank after 1.1", "a\r\n", Bytes(19, 'x') + "1.1 \r\n" + group},
      {"header with CR inside and no CR before LF", "a\r\n", "QORDOC\rHypertext   1.20\n" + group},
      {"header of 85 characters", "a\r\n", Bytes(85, 'h') + "\r\n" + group},
      {"index that is only a header without line end", "a\r\n", "QORDOC Hypertext   1.20"},
      {"empty index", "a\r\n", ""},
      {"index ending after one flag byte", "a\r\nb\r\n", kHeader + group + "\x04"},
      {"index ending after the flags", "a\r\nb\r\n", kHeader + group + "\0\0"s},
      {"index ending inside a link record", "a\r\nb\r\n",
       kHeader + group + "\0\0"s + Link(1, "x", "Y.ZXT", 0, 0).substr(0, 6)},
      {"group ends other than CR", "a\r\nb\r\nc\r\nd\r\n", kHeader + "\0\0\0"s + "\0\0\xFF"s + "\0\0\n"s + "\x02\0G"s},
      {"group end 0x1A with bytes after it", "a\r\nb\r\nc\r\n", kHeader + group + "\0\0\x1A"s + "junk\r\n"},
      {"over-long label, target and extent", "0123456789\r\n",
       kHeader + "\0\0"s + Link(1, Bytes(30, 'L'), Bytes(60, 't'), 5, 90) + Link(0, Bytes(22, 'a'), "", 0, 3) + "\r"},
      {"links unsorted and overlapping", "Alpha Beta Gamma\r\n",
       kHeader + "\0\0"s + Link(3, "b", "", 6, 3) + Link(3, "a", "", 0, 4) + Link(1, "", "X.ZXT", 2, 5) + "\r"},
      {"link beyond its text and on an empty line", "kurz\r\n\r\n",
       kHeader + "\0\0"s + Link(3, "a", "", 2, 10) + "\r" + "\0\0"s + Link(0, "leer", "", 0, 0) +
           Link(0, "z", "", 3, 1) + "\r"},
      {"odd flag bits", "a\r\nb\r\n", kHeader + "\x01\x80"s + Link(0x00F8, "x", "Y", 0, 0) + "\r" + "\x06\0\r"s},
      {"all kinds of destination", "[x] Neue_Datei Bild Prog Ende #Raute\r\n",
       kHeader + "\0\0"s + Link(3, "z", "", 0, 2) + Link(1, "Kap 2", "neue.zxt", 4, 9) +
           Link(1, "", "BILD.GIF", 15, 3) + Link(5, "", "PROG.BAT ARG1 ARG2", 20, 3) + Link(3, "&Ende", "", 25, 3) +
           Link(1, "a#b", "#X.ZXT", 30, 5) + "\r"},
      {"blanks and underscores inside a link", "a_b c_ _d\r\n", kHeader + "\0\0"s + Link(3, "x", "", 0, 8) + "\r"},
      {"sections and highlights", "Titel\r\n\r\n\r\nText\r\n",
       kHeader + "\x04\0\r"s + "\x02\0\r"s + "\x06\0\r"s + "\x02\0\r"s},
      {"section line with a link", "\r\n", kHeader + "\x02\0"s + Link(0, "s", "", 0, 0) + "\r"},
      {"more groups than text lines", "nur eine\r\n",
       kHeader + group + "\x04\0"s + Link(0, "a", "", 0, 0) + "\r" + group},
      {"more text lines than groups", "eins\r\nzwei\r\n[drei](x)\r\n", kHeader + group},
      {"text without final line end", "eins\r\nzwei", kHeader + group + group},
      {"empty text", "", kHeader + group},
      {"line of 81 and 200 cells", Bytes(81, 'x') + "\r\n" + Bytes(200, 'y') + "\r\nz\r\n", kHeader + group + group},
      {"line of exactly 80 cells", Bytes(80, 'x') + "\r\nnext\r\n",
       kHeader + "\0\0"s + Link(1, "", "A.ZXT", 79, 0) + "\r" + group},
      {"NUL, lone CR, LF and 0x1A in the text",
       "a\0b\r\nc\rd\ne\x1A"
       "f\r\ng\r\n"s,
       kHeader + group + group + group},
      {"source syntax characters in the text", "@start [x](y) \\ back\\slash \"q\" #=! \r\n   \r\n",
       kHeader + group + group},
      {"text lines that begin with @# and @", "@# no comment\r\n@text X\r\n\\@\r\n", kHeader + group + group + group},
      {"trailing blanks", "blank \r\n  \r\n", kHeader + "\0\0"s + Link(3, "a", "", 0, 5) + "\r" + group},
      {"plain text without index", "eins\r\n" + Bytes(200, 'w') + "\r\n[a](b)\r\n", "", false},
  };
  for (const TextCase& c : cases) ExpectTextRoundTrip(c.what, c.zxt, c.hasIndex ? &c.qda : nullptr);
}

TEST(QorDocRoundTrip, EveryByteValueInTextAndFields) {
  // The 256 values are shared out between label and target, 128 each, because a field's length has
  // to fit in one byte.
  Bytes line, label, target;
  for (int b = 0; b < 256; ++b) {
    // CR and LF stay out so that the bytes remain one line of 254 cells; lone ones are covered by
    // a hand-made case above.
    if (b != '\r' && b != '\n') line += static_cast<char>(b);
    (b < 128 ? label : target) += static_cast<char>(b);
  }
  const Bytes qda = kHeader + "\0\0"s + Link(1, label, target, 0, 0) + "\r" + "\0\0\r"s;
  // The same bytes appear in an over-long line and in one of exactly 80 cells, the values 0 to 81
  // without the two line ends, so both ways of writing a line are tried.
  ExpectTextRoundTrip("all bytes", line + "\r\n" + line.substr(0, 80) + "\r\n", &qda);
}

// A 16-bit value, low byte first. The braces matter: in parentheses the two characters would be
// taken as a count and a fill character.
Bytes Word(int v) { return Bytes{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Encodes one hot-area record: flags, three fields with length bytes, a placement byte, six words
// and a final byte. That last byte is '#' after the last record; another value means that a
// further record follows.
Bytes Area(uint16_t flags, const Bytes& label, const Bytes& target, const Bytes& caption, int placement, int column,
           int row, int left, int top, int right, int bottom, char next) {
  Bytes out = Word(flags);
  for (const Bytes* s : {&label, &target, &caption}) out += static_cast<char>(s->size()) + *s;
  out += static_cast<char>(placement);
  for (int v : {column, row, left, top, right, bottom}) out += Word(v);
  return out + next;
}

TEST(QorDocRoundTrip, HandMadeHotAreaFiles) {
  const Bytes magic = "M\x01";
  const Bytes colours = Word(15) + Word(14) + Word(12) + Word(0);
  const Bytes one = Area(1, "", "TEXT.ZXT", "Text", 1, 10, 5, 0, 0, 0, 0, '#');
  // The cuts fall at different depths: 9 bytes of the first record reach just past "TEXT." inside
  // the target, and the case before the colours keeps one of their four words.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"one text-placed area", magic + one + colours},
      {"pixel areas and odd continuation bytes", magic + Area(3, "a", "", "", 0, 0, 0, 10, 20, 30, 40, 'x') +
                                                     Area(5, "", "P.BAT A", "", 0, 7, 8, 1, 2, 3, 4, '#') + colours},
      {"placement 2 with a rectangle and a swapped pixel rectangle",
       magic + Area(1, "", "B.GIF", "c", 2, 3, 4, 5, 6, 7, 8, '+') +
           Area(1, "", "B.GIF", "", 0, 0, 0, 50, 50, 10, 10, '#') + colours},
      {"over-long fields",
       magic + Area(1, Bytes(22, 'l'), Bytes(52, 't'), Bytes(27, 'c'), 1, 1, 1, 0, 0, 0, 0, '#') + colours},
      {"wrong magic", "GIF89a" + one + colours},
      {"one byte", "M"},
      {"empty", ""},
      {"ends inside a record", magic + one.substr(0, 9)},
      {"ends before the colours", magic + one + Word(15)},
      {"last record not ended by #", magic + Area(1, "", "X", "", 0, 0, 0, 1, 1, 2, 2, '+')},
      {"bytes after the colours", magic + one + colours + "extra"},
  };
  for (const auto& [what, file] : cases) ExpectHotAreaRoundTrip(what, file);
}

TEST(QorDocRoundTrip, NamesTheArgumentSyntaxWouldMisread) {
  // A '=' would split a word into a key and a value, a leading '"' would
  // open a quoted string: such names are written quoted and read back whole.
  const BuildResult pair = BuildFromSource("@text T.ZXT\nzeile\n", "t.qds");
  ASSERT_TRUE(pair.Ok());
  // Neither file contains its own name, so the same bytes can be dumped under each name below and
  // expected back unchanged.
  const Bytes zxt = *pair.Find("T.ZXT"), qda = *pair.Find("T.QDA");
  for (const std::string name : {"A=B.ZXT", "==X.ZXT", "\"Q.ZXT", "X=\"Y\""}) {
    SCOPED_TRACE(name);
    const std::string text = qordoc::DumpHypertext(name, zxt, &qda);
    const BuildResult built = BuildFromSource(text, "dump.qds");
    ASSERT_TRUE(built.Ok()) << text << Diagnostics(built);
    ASSERT_NE(built.Find(name), nullptr) << text;
    EXPECT_EQ(*built.Find(name), zxt);
    ASSERT_NE(built.Find(qordoc::IndexFileNameFor(name)), nullptr) << text;
    // The last name has no dot; find then gives npos, substr keeps the whole name, and the picture
    // becomes X="Y".GIF.
    const std::string picture = name.substr(0, name.find('.')) + ".GIF";
    const Bytes areas =
        "M\x01"s + Area(1, "", "T.ZXT", "Text", 1, 10, 5, 0, 0, 0, 0, '#') + Word(15) + Word(14) + Word(12) + Word(0);
    const BuildResult again = BuildFromSource(qordoc::DumpHotAreas(picture, areas), "dump.qds");
    ASSERT_TRUE(again.Ok()) << Diagnostics(again);
    ASSERT_NE(again.Find(qordoc::IndexFileNameFor(picture)), nullptr);
    EXPECT_EQ(*again.Find(qordoc::IndexFileNameFor(picture)), areas);
  }
  // Written by hand, a word with '=' names the file as it stands.
  const BuildResult byHand = BuildFromSource("@text K=V.ZXT\nzeile\n", "h.qds");
  ASSERT_TRUE(byHand.Ok()) << Diagnostics(byHand);
  EXPECT_NE(byHand.Find("K=V.ZXT"), nullptr);
}

TEST(QorDocRoundTrip, DumpOfATextIsReadable) {
  // Three groups for three lines: a highlight, a section break on the empty line, and a line with
  // an anchor of 5 cells at 0 and a link of 10 cells at 6.
  const Bytes qda =
      kHeader + "\x04\0\r"s + "\x02\0\r"s + "\0\0"s + Link(0, "hier", "", 0, 4) + Link(3, "ziel", "", 6, 9) + "\r";
  const std::string source = qordoc::DumpHypertext("A.ZXT", "Titel\r\n\r\nHier: Neue_Datei\r\n", &qda);
  // The empty line is absorbed by @section, flags 0 dump as '=' and flags 3 as '#', and the
  // underscore inside the link is written as a blank. The usual header leaves no trace in the
  // source.
  EXPECT_EQ(source, "@text A.ZXT\nTitel\n@highlight\n@section\n[Hier:](=hier) [Neue Datei](#ziel)\n");
}

}  // namespace
