// Plain text and Markdown made into sources: reflowed to 80 cells, tabs
// expanded, characters transliterated with a warning, links between the
// imported files made links between their texts, and the set built and
// checked without a problem.
#include <gtest/gtest.h>

#include <string>

#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"
#include "authoring/TextImport.h"
#include "base/Cp437.h"

namespace {

using qordoc::Bytes;

// Umlauts and typographic signs are spelled as UTF-8 bytes. A literal breaks off before "ber"
// because b would continue the hex escape.
const char kPflanzen[] =
    "# Pflanzen im Garten\n"
    "\n"
    "Dieser Text erkl\xC3\xA4rt \xE2\x80\x9EPflanzen\xE2\x80\x9C \xE2\x80\x93 kurz\xE2\x80\xA6 Preis: 5 \xE2\x82\xAC.\n"
    "Siehe [B\xC3\xA4ume](#b\xC3\xA4ume), [die V\xC3\xB6gel](tiere.md#v\xC3\xB6gel) und [Tiere](Tiere.md).\n"
    "Ein *betonter* Satz mit **fett**, `code [x]` und <https://example.org> sowie\n"
    "ein sehr langer Absatz, der weiter und weiter geht, bis er die achtzig Zellen einer Seite\n"
    "sicher \xC3\xBC"
    "berschreitet.\n"
    "\n"
    "## B\xC3\xA4ume\n"
    "\n"
    "- Eiche, ein sehr langer Listenpunkt, der weit \xC3\xBC"
    "ber achtzig Zeichen hinausgeht, damit er umbricht\n"
    "- Buche\n"
    "\n"
    "    code\tmit Tab\n";
// The link back names pflanzen.md, and the other text writes both tiere.md and Tiere.md for this
// one, so the import has to match names regardless of case.
const char kTiere[] =
    "# Tiere\n"
    "\n"
    "## V\xC3\xB6gel\n"
    "Amsel, Drossel. Zur\xC3\xBC"
    "ck zu den [Pflanzen](pflanzen.md#b\xC3\xA4ume).\n";

// The visible cells of a source line (links' markup left out).
size_t VisibleCells(const std::string& line) {
  size_t cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // An escaped character skips the bracket tests and is counted once below, so \[x\] makes three
    // cells.
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == ']' && i + 1 < line.size() && line[i + 1] == '(') {
      // Moves to the closing parenthesis, which the loop then steps over, so the target adds no
      // cells: [Tiere](TIERE.ZXT) counts as five.
      i = line.find(')', i);
      continue;
    } else if (line[i] == '[') {
      continue;
    }
    // UTF-8 continuation bytes have the top bits 10 and are left out, so ä, two bytes long, is one
    // cell.
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++cells;
  }
  return cells;
}

TEST(QorDocImport, MarkdownFilesBecomeLinkedTextsThatBuildAndCheckClean) {
  qordoc::ImportOptions verbose;
  verbose.verbose = true;
  const qordoc::ImportResult r =
      qordoc::ImportTexts({{"docs/pflanzen.md", kPflanzen}, {"docs/Tiere.md", kTiere}}, verbose);
  ASSERT_EQ(r.sources.size(), 2u);
  EXPECT_EQ(r.sources[0].sourceName, "pflanzen.qds");
  EXPECT_EQ(r.sources[0].textName, "PFLANZEN.ZXT");
  const std::string& p = r.sources[0].text;
  // Wrapping counts visible cells across joined source lines. The first paragraph reaches 77 cells
  // at "die Vögel", and " und" would make 81, so it moves down. The list item stands at 69 after
  // "Zeichen", and " hinausgeht," would also make 81; its continuation is indented to the item's
  // text. The tab after "    code" goes from cell 8 to the next multiple of eight, 16. Brackets in
  // code are escaped so that they don't open a link.
  const char* const expectedLines[] = {
      "@text PFLANZEN.ZXT\nPflanzen im Garten\n@highlight\n",
      "Dieser Text erkl\xC3\xA4rt \"Pflanzen\" - kurz... Preis: 5 EUR.",
      "Siehe [B\xC3\xA4ume](#b\xC3\xA4ume), [die V\xC3\xB6gel](TIERE.ZXT#v\xC3\xB6gel)\nund [Tiere](TIERE.ZXT).",
      "code \\[x\\] und https://example.org sowie",
      "\n\nB\xC3\xA4ume\n@highlight\n@anchor \"b\xC3\xA4ume\"\n\n",
      "\n  - Eiche, ein sehr langer Listenpunkt, der weit \xC3\xBC"
      "ber achtzig Zeichen\n    hinausgeht, damit er umbricht\n  - Buche\n",
      "\n@highlight begin\n    code        mit Tab\n@highlight end\n",
  };
  for (const char* part : expectedLines) EXPECT_NE(p.find(part), std::string::npos) << part << "\n--- in:\n" << p;
  size_t from = 0;
  while (from < p.size()) {
    const size_t end = p.find('\n', from);
    const std::string line = p.substr(from, end - from);
    // Checks every line of the text, since the fragments above cover just some of the breaks.
    EXPECT_LE(VisibleCells(line), 80u) << line;
    from = end + 1;
  }
  EXPECT_NE(r.sources[1].text.find("[Pflanzen](PFLANZEN.ZXT#b\xC3\xA4ume)"), std::string::npos) << r.sources[1].text;

  // Columns count characters of the original line from 1. The ä before the first quotation mark
  // counts once, giving 21 and not 22. Replacements don't shift later columns: the euro sign stays
  // at 49 although the ellipsis before it grew to three dots.
  const struct {
    int line, column;
    const char* message;
  } warnings[] = {{3, 21, "'\xE2\x80\x9E' (U+201E) has no code page 437 form; written as '\"'"},
                  {3, 30, "(U+201C)"},
                  {3, 32, "'\xE2\x80\x93' (U+2013) has no code page 437 form; written as '-'"},
                  {3, 38, "written as '...'"},
                  {3, 49, "'\xE2\x82\xAC' (U+20AC) has no code page 437 form; written as 'EUR'"}};
  // The exact count also shows that Tiere.md gives no warning, and it keeps the indexing below in
  // range.
  ASSERT_EQ(r.diagnostics.size(), std::size(warnings));
  for (size_t i = 0; i < std::size(warnings); ++i) {
    EXPECT_EQ(r.diagnostics[i].file, "docs/pflanzen.md");
    EXPECT_EQ(r.diagnostics[i].line, warnings[i].line);
    EXPECT_EQ(r.diagnostics[i].column, warnings[i].column) << r.diagnostics[i].Text();
    EXPECT_NE(r.diagnostics[i].message.find(warnings[i].message), std::string::npos) << r.diagnostics[i].Text();
  }

  std::vector<qordoc::SourceFile> sources;
  for (const auto& s : r.sources) sources.push_back({s.sourceName, s.text});
  const qordoc::BuildResult built = qordoc::BuildFromSources(sources);
  std::string all;
  for (const auto& d : built.diagnostics) all += d.Text() + "\n";
  // Ok() would not be enough here, because a link to a missing anchor is a mere warning.
  ASSERT_TRUE(built.diagnostics.empty()) << all;
  qordoc::DocumentFiles files;
  for (const auto& f : built.files) files.Add(f.name, f.bytes);
  // The built bytes, not the sources, go to the checker, with PFLANZEN.ZXT named as the text to
  // start from.
  const qordoc::CheckResult checked = qordoc::CheckDocuments(files, {"PFLANZEN.ZXT"});
  for (const auto& d : checked.diagnostics) ADD_FAILURE() << d.Text();
  EXPECT_EQ(checked.texts, 2);
  // Three links in PFLANZEN.ZXT and one in TIERE.ZXT. Anchors don't count, nor does the web
  // address, which became plain text.
  EXPECT_EQ(checked.links, 4);
}

TEST(QorDocImport, PlainTextKeepsItsLinesAndFitsThemToThePage) {
  // The first literal ends in a blank at index 79. The next word would run past cell 80, so the
  // line breaks at that blank, which is dropped: the parts are substr(0, 79) and substr(80).
  const std::string longLine =
      "Dies ist eine lange Zeile, die auf der Seite nicht Platz hat und darum an einem "
      "Leerzeichen umbrochen wird.";
  const qordoc::ImportResult r = qordoc::ImportTexts(
      {{"liesmich.txt", "Spalte\teins\n@ keine Direktive\n[kein Link](x) \\ Ende\n" + longLine + "\n"}});
  ASSERT_EQ(r.sources.size(), 1u);
  EXPECT_TRUE(r.diagnostics.empty());
  // Plain text gets no markup, so a leading @, the brackets and the backslash are escaped. The tab
  // after "Spalte" fills cells 6 and 7 up to the stop at 8.
  EXPECT_EQ(r.sources[0].text,
            "@# Imported from liesmich.txt by qordoc import.\n@text LIESMICH.ZXT\n"
            "Spalte  eins\n\\@ keine Direktive\n\\[kein Link\\](x) \\\\ Ende\n" +
                longLine.substr(0, 79) + "\n" + longLine.substr(80) + "\n");
  const qordoc::BuildResult built = qordoc::BuildFromSource(r.sources[0].text, "liesmich.qds");
  ASSERT_TRUE(built.diagnostics.empty());
  // The build takes the escapes away again, so the reader sees the characters of the original
  // file.
  EXPECT_EQ(*built.Find("LIESMICH.ZXT"), "Spalte  eins\r\n@ keine Direktive\r\n[kein Link](x) \\ Ende\r\n" +
                                             longLine.substr(0, 79) + "\r\n" + longLine.substr(80) + "\r\n");
}

TEST(QorDocImport, TextNamesAreDosNames) {
  // Directory and ending go, letters become capitals, a blank becomes an underscore, and the stem
  // is cut to eight characters. The two UTF-8 bytes of Ü give two underscores, and an empty stem
  // falls back to TEXT.
  EXPECT_EQ(qordoc::ImportedTextName("a/b/mein text.v2.md"), "MEIN_TEX.ZXT");
  EXPECT_EQ(qordoc::ImportedTextName("Über.md"), "__BER.ZXT");
  EXPECT_EQ(qordoc::ImportedTextName(".md"), "TEXT.ZXT");
}

}  // namespace

namespace {

TEST(QorDocImport, GlyphsOfLineAndTextEndsAreTransliteratedToo) {
  // → is the glyph of 0x1A, which would end the text in the viewer.
  const qordoc::ImportResult r = qordoc::ImportTexts({{"a.txt", "weiter \xE2\x86\x92 hier\n"}});
  ASSERT_EQ(r.sources.size(), 1u);
  // The newlines on both sides make this a match of the whole line.
  EXPECT_NE(r.sources[0].text.find("\nweiter -> hier\n"), std::string::npos) << r.sources[0].text;
  ASSERT_EQ(r.diagnostics.size(), 1u);
  // Pins the full form of a message: file, line, column, severity, text. "weiter " takes seven
  // characters, so the arrow is at column 8.
  EXPECT_EQ(r.diagnostics[0].Text(),
            "a.txt:1:8: warning: '\xE2\x86\x92' (U+2192) is the glyph of a byte that ends a line or the text for the "
            "viewer; written as '->'");
}

}  // namespace
