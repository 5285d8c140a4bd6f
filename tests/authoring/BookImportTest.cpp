// Markdown books as real books are written: long chapter names, reference
// links, tables, inline HTML and entities, figures, chapters that begin with
// '##', fenced code and emphasis against punctuation. Each fixture is a
// small text of our own that holds the construct; the import must build
// and check clean, and a reader must meet what the construct means.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "PngWriter.h"
#include "authoring/BookSources.h"
#include "authoring/DosNames.h"
#include "authoring/FigureConversion.h"
#include "authoring/ImportCharacters.h"
#include "authoring/SourceBuild.h"
#include "authoring/TextImport.h"
#include "support/MemoryFileSystem.h"

namespace {

using qordoc::Bytes;

// The results of one run through import, build and check, kept together so that a test can look at
// the stage where a construct should have been settled: the source text, the built lines or the
// checker's counts.
struct Built {
  qordoc::ImportResult imported;
  qordoc::BuildResult built;
  qordoc::CheckResult checked;
  std::string problems;  // build and check, one a line
  // An index beyond the sources throws and so fails the test, instead of reading past the list.
  const std::string& Source(size_t i) const { return imported.sources.at(i).text; }
  // The built text's lines as the viewer shows them (links' markup gone).
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    const Bytes* zxt = built.Find(name);
    // A text that was not built gives no lines, so a search for a line in it fails and does not
    // crash.
    if (!zxt) return lines;
    size_t from = 0;
    while (from < zxt->size()) {
      // Blank lines are kept and a closing line end adds none: "a\r\n\r\nb\r\n" gives "a", "" and
      // "b". A last line without a line end is taken up to the end of the text.
      size_t end = zxt->find("\r\n", from);
      if (end == Bytes::npos) end = zxt->size();
      lines.push_back(zxt->substr(from, end - from));
      from = end + 2;
    }
    return lines;
  }
};

// Runs the whole way a book takes. The imported sources are built with the converted pictures at
// hand, and the result is checked from the first source's text on. Import diagnostics stay in
// `imported`; only those of build and check go into `problems`, so an empty `problems` can stand
// beside import warnings.
Built ImportBuildCheck(const std::vector<qordoc::SourceFile>& files, const qordoc::ImportOptions& options = {}) {
  Built b;
  b.imported = qordoc::ImportTexts(files, options);
  std::vector<qordoc::SourceFile> sources;
  for (const auto& s : b.imported.sources) sources.push_back({s.sourceName, s.text});
  // Built as in the import's folder, with the pictures beside: a link to a missing file is an error.
  qordoc::DocumentFiles beside;
  for (const auto& p : b.imported.pictures) beside.Add(p.name, p.bytes);
  qordoc::BuildOptions inFolder;
  inFolder.existing = &beside;
  b.built = qordoc::BuildFromSources(sources, inFolder);
  // The checker gets the built files and the pictures together, while the build above was given
  // only the pictures as existing files.
  qordoc::DocumentFiles held;
  for (const auto& f : b.built.files) held.Add(f.name, f.bytes);
  for (const auto& p : b.imported.pictures) held.Add(p.name, p.bytes);
  for (const auto& d : b.built.diagnostics) b.problems += d.Text() + "\n";
  // A failed build or an empty import leaves `checked` at its defaults; the build's own
  // diagnostics are already in `problems`, and front() needs at least one source.
  if (b.built.Ok() && !b.imported.sources.empty()) {
    b.checked = qordoc::CheckDocuments(held, {b.imported.sources.front().textName});
    for (const auto& d : b.checked.diagnostics) b.problems += d.Text() + "\n";
  }
  return b;
}

std::string Shown(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += c == '_' ? ' ' : c;  // inside links the viewer shows '_' as a blank
  return out;
}

// Compares whole lines, once as stored and once with each '_' as a blank. A line with snake_case
// matches as stored, and a link of several words matches in the second form; a line holding both
// kinds of '_' would match neither, so such an expectation needs another check.
bool HasLine(const std::vector<std::string>& lines, const std::string& utf8) {
  const std::string wanted = qor::Utf8ToCp437(utf8);
  for (const std::string& l : lines)
    if (l == wanted || Shown(l) == wanted) return true;
  return false;
}

// Each line ends in "\n", the last one too, so a test can search for text plus "\n" to pin the end
// of a line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += qor::Cp437ToUtf8(l) + "\n";
  return out;
}

// The lines are in code page 437, one byte for a cell, so size() counts columns; in UTF-8 an
// umlaut or a table rule would count more than once.
void ExpectFitsThePage(const Built& b) {
  for (const auto& f : b.built.files)
    if (f.kind == qordoc::OutputKind::Text) {
      for (const std::string& l : b.Lines(f.name)) EXPECT_LE(l.size(), 80u) << f.name << ": " << l;
    }
}

TEST(QorDocBookImport, InputsThatBrokeTheImporterEndInSourcesThatBuild) {
  // Empty headings, and inputs whose reading grew with the square of their
  // size: each is read, built and checked clean.
  std::string brackets = std::string(250000, '[') + std::string(250000, ']');
  // Equal headings make the importer find a new anchor name 20,000 times over; the last part of
  // this test counts those names.
  std::string same;
  for (int i = 0; i < 20000; ++i) same += "## Same\n\ntext\n\n";
  std::string links, open, ticks;
  for (int i = 0; i < 50000; ++i) {
    links += "[a]";
    open += "[a](b";
    ticks += "`a";
  }
  // Each pair is an input and a piece of text that must be readable in the built page. An empty
  // second part asks only for a clean build and check, as an empty heading has nothing to show.
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"#\n", ""},
      {"###\n", ""},
      {"######\n", ""},
      {"#\r\n", ""},
      {"# \n#\n## x\n", "x"},
      {links + "\n", "[a][a][a]"},
      {brackets + "\n", "[[[["},
      {same, "Same"},
      {open + "\n", "[a](b[a](b"},
      {ticks + "\n", "aaaaaa"},
      // Links to GIF files that are not there: each gave a target the build
      // refused (an anchor definition, too long, an unescaped bracket, a line
      // over 80 cells).
      {"Ein [Bild](=anker-mit-langem-namen.gif) hier.\n", "Ein Bild hier."},
      {"Ein [Bild](" + std::string(60, 'n') + ".gif) dort.\n", "Ein Bild dort."},
      {"T[a](()](.gif)\n", "Ta"},
      {"Zu [Wort " + std::string(100, 'U') + "](x[a](b.md).gif) breit.\n", "UUU breit."},
      // An anchor of its own with a quote and a parenthesis in its name.
      {"# Kapitel {#Ab\"c)d}\n\nZum [Kapitel](<#Ab\"c)d>).\n", "Zum Kapitel."}};
  for (const auto& [input, shows] : inputs) {
    const Built b = ImportBuildCheck({{"h.md", input}});
    // Only the first 40 characters name the case on failure, since the bracket input alone is
    // 500,000 characters long.
    EXPECT_EQ(b.problems, "") << input.substr(0, 40);
    ASSERT_EQ(b.imported.sources.size(), 1u);
    if (!shows.empty()) {
      EXPECT_NE(Joined(b.Lines("H.ZXT")).find(shows), std::string::npos) << input.substr(0, 40);
    }
  }
  // A GIF that is there keeps its link, under a DOS name that fits a target.
  std::vector<uint8_t> rgb(40 * 20 * 3, 0);
  Bytes png, gif, why;
  ASSERT_TRUE(qordoc::EncodePng(40, 20, rgb, png, why)) << why;
  ASSERT_TRUE(qordoc::FigureToGif(png, gif, why)) << why;
  qordoc::ImportOptions options;
  // Answers for one path only, which is the folder of book/g.md joined with the link's target. A
  // link resolved from anywhere else would find no file and lose its target.
  options.readFile = [&](const std::string& path, Bytes& bytes) {
    if (path != "book/ein-bild-mit-einem-namen-der-laenger-ist-als-jedes-ziel-es-sein-darf.gif") return false;
    bytes = gif;
    return true;
  };
  const Built pictured = ImportBuildCheck(
      {{"book/g.md", "[Bild](ein-bild-mit-einem-namen-der-laenger-ist-als-jedes-ziel-es-sein-darf.gif)\n"}}, options);
  EXPECT_EQ(pictured.problems, "");
  // The long name is cut to its first eight characters, in capitals, and the link in the source
  // must use the same name as the picture.
  EXPECT_NE(pictured.Source(0).find("[Bild](EIN-BILD.GIF)"), std::string::npos) << pictured.Source(0);
  // 20,000 headings of one name: as many anchors, each of its own name.
  const Built b = ImportBuildCheck({{"h.md", same}});
  // The marker with its opening quote is nine characters long, so the name runs from at + 9 to the
  // next quote.
  std::map<std::string, int> anchors;
  for (size_t at = 0; (at = b.Source(0).find("@anchor \"", at)) != std::string::npos; ++at)
    ++anchors[b.Source(0).substr(at + 9, b.Source(0).find('"', at + 9) - at - 9)];
  // Equal names would fall together in the map, so 20,000 keys for 20,000 headings show that no
  // name was given twice.
  EXPECT_EQ(anchors.size(), 20000u);
  EXPECT_EQ(anchors.count("same-19999"), 1u);
  EXPECT_EQ(b.checked.links, 20000 - 1);  // the list of sections after the title
}

TEST(QorDocBookImport, ChapterFilesGetDosNamesAReaderTellsApart) {
  // One object serves all the cases because it remembers the names it has given. The order of the
  // list therefore matters: same-name-two gets SAME-N~2 only because same-name-one took SAME-NAM
  // before it.
  qordoc::DosNames names;
  // A chapter number survives the cut to eight characters: appendix-01-keywords becomes APPEN-01,
  // five letters, the hyphen and two digits. A README in a folder takes the folder's name, so
  // cli/README.md becomes CLI.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"src/ch07-00-managing-growing-projects-with-packages-crates-and-modules.md", "CH07-00.ZXT"},
      {"src/ch07-01-packages-and-crates.md", "CH07-01.ZXT"},
      {"src/appendix-00.md", "APPEN-00.ZXT"},
      {"src/appendix-01-keywords.md", "APPEN-01.ZXT"},
      {"src/same-name-one.md", "SAME-NAM.ZXT"},
      {"src/same-name-two.md", "SAME-N~2.ZXT"},
      {"src/cli/README.md", "CLI.ZXT"},
      {"src/img/trpl04-01.svg", "TRP04-01.GIF"},
      {"src/img/trpl04-02.svg", "TRP04-02.GIF"},
      {"src/same-name-one.png", "SAME-N~3.GIF"},  // a picture's hot-area file would share the text's index name
      {"README-de.md", "README-D.ZXT"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(names.Give(file, file.ends_with(".md") ? ".ZXT" : ".GIF"), name);
  qordoc::DosNames again;  // the same in every run
  EXPECT_EQ(again.Give(cases[0].first, ".ZXT"), cases[0].second);

  // The link names the long file name, and the chapter comes after the text that links to it, so
  // names must be settled before links are written.
  const Built b =
      ImportBuildCheck({{"book/README-de.md", "# Buch\n\nSiehe [das Kapitel](ch07-00-long-name-of-a-chapter.md).\n"},
                        {"book/ch07-00-long-name-of-a-chapter.md", "# Kapitel\n\nText.\n"}});
  EXPECT_EQ(b.problems, "");
  // The source file keeps its long name; only the text built from it gets a DOS name.
  EXPECT_EQ(b.imported.sources[0].sourceName, "README-de.qds");
  EXPECT_EQ(b.imported.sources[1].textName, "CH07-00.ZXT");
  EXPECT_TRUE(HasLine(b.Lines("README-D.ZXT"), "Siehe das Kapitel.")) << Joined(b.Lines("README-D.ZXT"));
  // The checker was handed README-D.ZXT alone, so a count of two means it came to the chapter as
  // well.
  EXPECT_EQ(b.checked.texts, 2);
}

TEST(QorDocBookImport, ReferenceLinksWorkLikeInlineLinksAndTheirDefinitionsVanish) {
  // Three ways to use a reference stand here: with text and label, with empty brackets, and as the
  // label alone. The definitions vary too: a target on the next line, one in angle brackets and
  // one indented.
  const Built b = ImportBuildCheck(
      {{"a.md",
        "# Start\n\nErst [das Ziel][ZIEL], dann [b][], dann [Ziel] und [fremd][web].\n\n"
        "## Weiter\n\nNichts.\n\n"
        "[ziel]:\n  b.md#ende \"Ein Titel\"\n[b]: <b.md>\n  [web]: https://example.org/a/very/long/address "
        "'titel'\n"},
       {"b.md", "# B\n\n## Ende\n\nHier.\n"}});
  EXPECT_EQ(b.problems, "");
  const std::string a = b.Source(0);
  // The text says ZIEL and the definition ziel, so labels must match whatever their case.
  EXPECT_NE(a.find("[das Ziel](B.ZXT#ende)"), std::string::npos) << a;
  EXPECT_NE(a.find("[b](B.ZXT)"), std::string::npos) << a;
  EXPECT_NE(a.find("[Ziel](B.ZXT#ende)"), std::string::npos) << a;
  const auto lines = b.Lines("A.ZXT");
  EXPECT_TRUE(HasLine(lines, "Erst das Ziel, dann b, dann Ziel und fremd[1].")) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "[1] https://example.org/a/very/long/address")) << Joined(lines);
  // A definition left in the text would show its "]:" here.
  EXPECT_EQ(Joined(lines).find("]:"), std::string::npos) << Joined(lines);
  // Three links lead into the book: das Ziel, b and Ziel. The web address became note 1 and is not
  // counted.
  EXPECT_EQ(b.checked.links, 3);
}

TEST(QorDocBookImport, WebLinksBecomeNotesAndNoLineIsLongerThanThePage) {
  // The address is 170 characters long, more than two full rows, so its note has to be broken to
  // fit.
  const std::string url = "https://example.org/" + std::string(150, 'x');
  const Built b = ImportBuildCheck(
      {{"a.md", "# Web\n\nLies [hier](" + url + ") und [dort](https://example.org) und [hier](" + url +
                    ") sowie Einwort" + std::string(120, 'w') + "ende.\n\n## Danach\n\n[Neu](https://neu.example)\n"}});
  EXPECT_EQ(b.problems, "");
  ExpectFitsThePage(b);
  const std::string shown = Joined(b.Lines("A.ZXT"));
  // The first and the third link have the same address and share note 1; a new number is given
  // only for a new address.
  EXPECT_NE(shown.find("Lies hier[1] und dort[2] und hier[1] sowie"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1] https://example.org/xxx"), std::string::npos) << shown;
  EXPECT_LT(shown.find("[2] https://example.org\n"), shown.find("Danach")) << shown;  // at the end of its section
  // The numbers run on through the text: the second section begins with 3, not with 1 again.
  EXPECT_NE(shown.find("Neu[3]\n\n[3] https://neu.example"), std::string::npos) << shown;
}

TEST(QorDocBookImport, TablesAreAlignedColumnsWithinThePage) {
  // The rule row sets the alignment: "---:" to the right, ":---:" centred and "---" to the left.
  // The second table has cells of 91 and 50 characters and cannot fit in 80 columns unwrapped.
  const Built b = ImportBuildCheck(
      {{"t.md",
        "# Typen\n\n| Länge | Vorzeichen | Ohne |\n|---:|:---:|---|\n| 8 Bit | `i8` | `u8` |\n"
        "| 128 Bit | `i128` | [mehr](#typen) |\n\n"
        "| A | B |\n|---|---|\n| " +
            std::string(60, 'a') + " " + std::string(30, 'a') + " | " + std::string(50, 'b') + " |\n"}});
  EXPECT_EQ(b.problems, "");
  ExpectFitsThePage(b);
  const auto lines = b.Lines("T.ZXT");
  EXPECT_TRUE(HasLine(lines, "  Länge │ Vorzeichen │ Ohne")) << Joined(lines);
  // Each column is as wide as its longest cell, and the rule also covers the blanks beside the
  // bars: 7 + 1 for "128 Bit", 10 + 2 for "Vorzeichen" and 1 + 4 for "Ohne".
  EXPECT_TRUE(HasLine(lines, "────────┼────────────┼─────")) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "  8 Bit │     i8     │ u8")) << Joined(lines);
  // The last cell holds a link, and only its visible text may count for the width.
  EXPECT_TRUE(HasLine(lines, "128 Bit │    i128    │ mehr")) << Joined(lines);
  // Too wide: wrapped inside the cells, nothing cut.
  size_t as = 0, bs = 0;
  // The small letters a and b occur in this fixture only in the wide cells, as the headings are
  // capitals and the umlaut has a code of its own. So 60 + 30 and 50 must come out exactly; text
  // cut or doubled in wrapping changes the sums.
  for (const std::string& l : lines) {
    as += std::count(l.begin(), l.end(), 'a');
    bs += std::count(l.begin(), l.end(), 'b');
  }
  EXPECT_EQ(as, 90u);
  EXPECT_EQ(bs, 50u);
}

TEST(QorDocBookImport, InlineHtmlAndEntitiesMeanWhatTheySayAndInjectNothing) {
  // Mixes markup that has a meaning, characters written as entities, and text that looks like
  // source commands or links once it is decoded.
  const Built b = ImportBuildCheck(
      {{"h.md",
        "# HTML\n\n<span class=\"caption\">Listing 1: Ein Beispiel</span>\n\n"
        "(2<sup>10</sup>) <em>und</em> <code>x</code> &ndash; A&amp;B &lt;tag&gt; &#x41;&#66; &copy; &nbsp;x<br>neue "
        "Zeile\n\n"
        "<b>@text BOESE.ZXT</b>\n\n&#91;kein&#93;&#40;#link&#41; \\[auch\\](nicht)\n\n"
        "<a href=\"#html\">nach oben</a> <!-- ein Kommentar -->\n\n<style>\n  .versteckt { color: red; "
        "}\n</style>\n\n<!--\nmehrere\nZeilen\n-->\nEnde.\n"}});
  EXPECT_EQ(b.problems, "");
  // A second text here would mean that the "@text" line was obeyed as a command instead of shown.
  EXPECT_EQ(b.built.texts, 1);
  const auto lines = b.Lines("H.ZXT");
  const std::string shown = Joined(lines);
  EXPECT_TRUE(HasLine(lines, "Listing 1: Ein Beispiel")) << shown;
  // The raised 10 becomes ^10, the dash a '-', and the numeric entities &#x41; and &#66; become A
  // and B, one hexadecimal and one decimal.
  EXPECT_TRUE(HasLine(lines, "(2^10) und x - A&B <tag> AB (c) x")) << shown;
  EXPECT_TRUE(HasLine(lines, "neue Zeile")) << shown;
  EXPECT_TRUE(HasLine(lines, "@text BOESE.ZXT")) << shown;
  // Brackets from entities or behind a backslash are plain characters. If they made links, the
  // count of one at the end of this test would not hold.
  EXPECT_TRUE(HasLine(lines, "[kein](#link) [auch](nicht)")) << shown;
  EXPECT_TRUE(HasLine(lines, "nach oben")) << shown;
  EXPECT_TRUE(HasLine(lines, "Ende.")) << shown;
  // Three things must leave no trace: a comment within a line, a comment over several lines, and
  // the contents of a style element.
  EXPECT_EQ(shown.find("Kommentar"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("mehrere"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("versteckt"), std::string::npos) << shown;
  EXPECT_EQ(b.checked.links, 1);  // "nach oben"
}

TEST(QorDocBookImport, ChaptersReadInOneFlowWithCodeAsCode) {
  // With 89 characters this line is too long for the page even before it is indented, so it must
  // be broken.
  const std::string longCode =
      "let ergebnis = berechne(erster_wert, zweiter_wert, dritter_wert, vierter_wert, fuenfter);";
  const Built b = ImportBuildCheck(
      {{"k.md",
        "## Kapitel zwei\n\nDer _Datentyp_, ein **fetter**. Satz (*schräg*) und snake_case bleibt; 2 * 3.\n\n"
        "```rust\nfn main() {\n    " +
            longCode + "\n}\n```\n\n### Tiefer\n\nMehr.\n\n## Anderes\n\nText.\n\n## Drittes\n\nEnde.\n"}});
  EXPECT_EQ(b.problems, "");
  ExpectFitsThePage(b);
  const auto lines = b.Lines("K.ZXT");
  const std::string shown = Joined(lines);
  // The '##' heading is the title; the list of sections follows it on the first page.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Kapitel zwei");
  EXPECT_EQ(lines[2], "Inhalt:");
  // The underscores around Datentyp are emphasis and vanish, while the one inside snake_case and
  // the lone star between blanks stay.
  EXPECT_TRUE(HasLine(lines, "Der Datentyp, ein fetter. Satz (schräg) und snake_case bleibt; 2 * 3.")) << shown;
  EXPECT_TRUE(HasLine(lines, "    fn main() {")) << shown;
  // The long line goes on after the mark, broken after a blank or punctuation, not in a word.
  size_t code = shown.find("let ergebnis");
  ASSERT_NE(code, std::string::npos) << shown;
  // The first piece of the broken line, up to its line end, to see which character it was broken
  // after.
  const std::string first = shown.substr(code, shown.find('\n', code) - code);
  EXPECT_TRUE(first.ends_with(",") || first.ends_with(" ")) << first;
  EXPECT_NE(shown.find("  \xC2\xBB "), std::string::npos) << shown;
  std::string joined;
  // Puts the broken code together again. A continued row loses its mark, which is five bytes in
  // UTF-8 because the » takes two; a code row loses eight blanks, four from the import and four of
  // its own.
  for (const std::string& l : lines) {
    std::string u = qor::Cp437ToUtf8(l);
    if (u.starts_with("  \xC2\xBB "))
      u = u.substr(5);
    else if (u.starts_with("        "))
      u = u.substr(8);
    joined += u;
  }
  EXPECT_NE(joined.find(longCode.substr(4)), std::string::npos) << shown;
  // Highlighted as code; every heading an anchor, the level-3 one too.
  const qordoc::OutputFile* qda = b.built.FindFile("K.QDA");
  ASSERT_NE(qda, nullptr);
  EXPECT_NE(b.Source(0).find("@highlight begin\n    fn main() {"), std::string::npos) << b.Source(0);
  EXPECT_NE(b.Source(0).find("@anchor \"tiefer\""), std::string::npos);
  EXPECT_EQ(b.Source(0).find("@section"), std::string::npos);  // paging runs through the chapter
}

TEST(QorDocBookImport, FiguresBecomePicturesTheViewerShows) {
  std::vector<uint8_t> rgb(40 * 20 * 3, 0);
  // Every third byte from 0 on is the red part of a pixel; green and blue stay 0.
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200;  // a red bar
  Bytes png, why;
  ASSERT_TRUE(qordoc::EncodePng(40, 20, rgb, png, why)) << why;
  // Stands in for the folder: a path that is not a key counts as a file that cannot be read, as
  // fehlt.jpg does, while kaputt.png can be read but is no picture.
  const std::map<std::string, Bytes> disk = {
      {"book/img/bar.png", png},
      {"book/img/kreis.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\"><circle cx=\"25\" cy=\"25\" r=\"20\" "
       "fill=\"blue\"/></svg>"},
      {"book/img/kaputt.png", "\x89PNG kaputt"}};
  qordoc::ImportOptions options;
  options.readFile = [&](const std::string& path, Bytes& bytes) {
    const auto it = disk.find(path);
    if (it == disk.end()) return false;
    bytes = it->second;
    return true;
  };
  const Built b =
      ImportBuildCheck({{"book/f.md",
                         "# Bilder\n\n![Ein Balken](img/bar.png)\n\n<img src=\"img/kreis.svg\" alt=\"Ein Kreis\">\n\n"
                         "![Kaputt](img/kaputt.png) ![Fehlt](img/fehlt.jpg) ![Wieder](img/bar.png)\n"}},
                       options);
  EXPECT_EQ(b.problems, "");
  // Two pictures for five references: bar.png is used twice but converted once, and the broken and
  // the absent figure give none.
  ASSERT_EQ(b.imported.pictures.size(), 2u);
  for (const auto& p : b.imported.pictures) {
    // The checks below read bytes 0 to 9, so a shorter result has to stop the test here.
    ASSERT_GE(p.bytes.size(), 13u);
    EXPECT_EQ(p.bytes.substr(0, 6), "GIF87a");
    // Width and height are stored low byte first: 640 is 0x80 and then 0x02. A bar of 40 by 20
    // still comes out as a full 640 by 480 picture.
    EXPECT_EQ(static_cast<uint8_t>(p.bytes[6]) | static_cast<uint8_t>(p.bytes[7]) << 8, 640);
    EXPECT_EQ(static_cast<uint8_t>(p.bytes[8]) | static_cast<uint8_t>(p.bytes[9]) << 8, 480);
  }
  EXPECT_EQ(b.checked.pictures, 2);  // the viewer's own reading accepts them
  EXPECT_NE(b.Source(0).find("[Bild: Ein Balken](BAR.GIF)"), std::string::npos) << b.Source(0);
  EXPECT_NE(b.Source(0).find("[Bild: Ein Kreis](KREIS.GIF)"), std::string::npos) << b.Source(0);
  // A figure that could not be converted leaves only its description in the text; the link with
  // "Bild:" is kept for one that can be shown.
  EXPECT_TRUE(HasLine(b.Lines("F.ZXT"), "Kaputt Fehlt Bild: Wieder")) << Joined(b.Lines("F.ZXT"));
  std::string warnings;
  for (const auto& d : b.imported.diagnostics) warnings += d.Text() + "\n";
  // These are import warnings, which is why `problems` could be empty above although two figures
  // failed.
  EXPECT_NE(warnings.find("the figure 'img/kaputt.png' is not shown"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("the figure 'img/fehlt.jpg' is not shown: the file cannot be read"), std::string::npos)
      << warnings;
}

TEST(QorDocBookImport, ABookFolderStartsAtItsSummaryAndReachesEveryChapter) {
  // The folder holds each case once: a chapter in a subfolder, a link to the .html form of a
  // chapter, a chapter nobody links to, and a hidden folder.
  qor::MemoryFileSystem disk;
  disk.AddFile("/b/src/SUMMARY.md", "# Inhalt\n\n- [Eins](ch01.md)\n- [Zwei](teil/ch02.md)\n");
  disk.AddFile("/b/src/ch01.md", "# Eins\n\nWeiter mit [zwei](teil/ch02.html#ende).\n");
  disk.AddFile("/b/src/teil/ch02.md", "# Zwei\n\n## Ende\n\nZurück zu [eins](../ch01.md).\n");
  disk.AddFile("/b/src/anhang.md", "# Anhang\n\nNiemand verweist hierher.\n");
  disk.AddFile("/b/src/.versteckt/x.md", "# X\n");
  std::vector<qordoc::SourceFile> files;
  std::string why;
  ASSERT_TRUE(qordoc::CollectBook(disk, "/b/src", "b/src", files, why)) << why;
  // Five files were added and four are collected: the one in the folder whose name begins with a
  // dot is left out.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "b/src/SUMMARY.md");
  const Built b = ImportBuildCheck(files);
  EXPECT_EQ(b.problems, "");
  EXPECT_EQ(b.checked.texts, 4);
  // The order follows the links of the summary, and the chapter it does not name comes last.
  EXPECT_EQ(b.imported.order, (std::vector<std::string>{"SUMMARY.ZXT", "CH01.ZXT", "CH02.ZXT", "ANHANG.ZXT"}));
  EXPECT_NE(b.Source(0).find("Weitere Kapitel:\n\n   [Anhang](ANHANG.ZXT)"), std::string::npos) << b.Source(0);
  // The sources are not in reading order: CH01 is at 2 here but at 1 in `order`, so a place in one
  // list must not be used for the other.
  EXPECT_EQ(b.imported.sources[2].textName, "CH01.ZXT");
  EXPECT_NE(b.Source(2).find("[zwei](CH02.ZXT#ende)"), std::string::npos) << b.Source(2);
  EXPECT_EQ(b.built.contents, b.imported.order);
  // The start file names its book as well.
  files.clear();
  // Naming the summary file must collect the same four files as naming its folder.
  ASSERT_TRUE(qordoc::CollectBook(disk, "/b/src/SUMMARY.md", "b/src/SUMMARY.md", files, why)) << why;
  EXPECT_EQ(files.size(), 4u);
}

TEST(QorDocBookImport, TransliterationsAreSummarisedUnlessAskedFor) {
  // The literal is split behind \x9E because the letter a that follows would otherwise be read as
  // one more hexadecimal digit.
  const std::string text =
      "# T\n\n\xE2\x80\x9E"
      "a\xE2\x80\x9C \xE2\x80\x93 b \xE2\x80\x93 c\n";
  const qordoc::ImportResult quiet = qordoc::ImportTexts({{"t.md", text}});
  ASSERT_EQ(quiet.diagnostics.size(), 1u);
  EXPECT_EQ(quiet.diagnostics[0].Text(),
            "t.md:3:1: warning: 4 characters transliterated, the first here: '\xE2\x80\x9E' (U+201E) has no code page "
            "437 form; written as '\"'; -v lists each one where it is first used");
  qordoc::ImportOptions verbose;
  verbose.verbose = true;
  // The verbose run has one warning for each different character, hence three and not four.
  EXPECT_EQ(qordoc::ImportTexts({{"t.md", text}}, verbose).diagnostics.size(), 3u);
}

}  // namespace
