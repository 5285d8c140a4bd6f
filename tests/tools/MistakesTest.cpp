// The mistakes a new author makes, each reported with file, line and
// column: sections nothing leads into, broken link syntax, targets that
// are neither built nor there, programs that are missing, anchors defined
// twice or misspelt; by the build and by the check alike.
#include <gtest/gtest.h>

#include <string>

#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"

namespace {

using qordoc::BuildResult;
using qordoc::Diagnostic;
using qordoc::Severity;

struct Case {
  const char* what;
  std::string source;
  Severity severity;
  int line, column;
  const char* message;  // a part of the message
};

std::string All(const std::vector<Diagnostic>& list) {
  std::string out;
  for (const Diagnostic& d : list) out += d.Text() + "\n";
  return out;
}

// Looks for a single diagnostic that agrees in file, severity, line and column and contains the
// message part. The right words at a neighbouring column do not count, while further diagnostics
// in the list do no harm.
bool Has(const std::vector<Diagnostic>& list, const std::string& file, const Case& c) {
  for (const Diagnostic& d : list)
    if (d.file == file && d.severity == c.severity && d.line == c.line && d.column == c.column &&
        d.message.find(c.message) != std::string::npos)
      return true;
  return false;
}

// The files a build finds beside its output: a program and a picture.
qordoc::DocumentFiles Beside() {
  qordoc::DocumentFiles files("/out");
  // The lower-case name matters twice: the suggestion for hello.sh must quote it as 'hallo.sh',
  // and the correct source below must find it through !HALLO.SH.
  files.Add("hallo.sh", "#!/bin/sh\n");
  files.Add("FOTO.GIF", "GIF87a");
  return files;
}

// Columns are those of the source, not of the cells shown. In the over-long line, ab takes 2 cells
// and the escaped bracket 1, so 77 of the 80 x fit. The first x stands at source column 12, after
// the 11 characters of link and escape, which puts the 78th at 12 + 77 = 89.
const Case kCases[] = {
    {"a section after a title that nothing leads into", "@text A.ZXT\nTitel\n@section\nDer Rest\n", Severity::Warning,
     3, 1, "the section after this break (to m.qds:4) is never shown: it has no anchor"},
    {"a section whose anchor no link uses", "@text A.ZXT\nTitel\n@section\n[Rest](=rest)\nmehr\n", Severity::Warning, 3,
     1, "no link leads to an anchor in it"},
    {"a link without its closing parenthesis", "@text A.ZXT\nok\nein [kaputt](#x und mehr\n", Severity::Error, 3, 13,
     "the destination of this link is not closed: ')' is missing"},
    {"a bracket inside a link's text", "@text A.ZXT\n[Link [x]](#a)\n", Severity::Error, 2, 7,
     "'[' inside the text of the link that begins at column 1"},
    {"a link's text without its ']'", "@text A.ZXT\nsiehe [Anhang(#a)\n", Severity::Error, 2, 7,
     "']' is missing before '('"},
    {"the middle of a link without its '['", "@text A.ZXT\nAnhang](#a)\n", Severity::Error, 2, 7,
     "']' and '(' without a '['"},
    {"a character without a code page 437 form, by column", "@text A.ZXT\n[Preis](#p) 5 €\n", Severity::Error, 2, 15,
     "U+20AC has no code page 437 form; write EUR instead"},
    {"a mistyped directive", "@text A.ZXT\nTitel\n@hilight\n", Severity::Error, 3, 1,
     "unknown directive @hilight; did you mean @highlight?"},
    {"a mistyped hot-area directive", "@hotareas B.GIF\n@aera to=\"A.ZXT\" rect=1,1,2,2\n", Severity::Error, 2, 1,
     "did you mean @area?"},
    {"an over-long line, at the first cell that does not fit",
     "@text A.ZXT\n[ab](#ab)\\[" + std::string(80, 'x') + "\n", Severity::Error, 2, 89,
     "line is 83 cells long; at most 80 fit"},
    {"a glyph that is the byte ending the text", "@text A.ZXT\nweiter \xE2\x86\x92 hier\n", Severity::Error, 2, 8,
     "'\xE2\x86\x92' is the byte 0x1A, which ends the text for the viewer; write \\x1A if that byte is meant"},
    {"a glyph that is a line end, inside a link", "@text A.ZXT\n[Musik \xE2\x99\xAA](#m)\n", Severity::Error, 2, 8,
     "is the byte 0x0D, a line end for the viewer"},
    {"a malformed UTF-8 byte", "@text A.ZXT\nab\xC3(\n", Severity::Error, 2, 3, "malformed UTF-8"},
    {"a link to a text that is neither built nor there", "@text A.ZXT\n\n  [weiter](B.ZXT#x)\n", Severity::Error, 3, 3,
     "the link leads to 'B.ZXT', which is neither built here nor in out"},
    {"a misspelt picture name", "@text A.ZXT\n[Bild](FOTOS.GIF)\n", Severity::Error, 2, 1, "did you mean 'FOTO.GIF'?"},
    {"a program that is missing", "@text A.ZXT\n[los](!hello.sh Welt)\n", Severity::Error, 2, 1,
     "the program 'hello.sh', which is neither built here nor in out; did you mean 'hallo.sh'?"},
    {"an anchor defined twice", "@text A.ZXT\n[a](=anker)\n[b](#anker)\n[c](=anker)\n", Severity::Warning, 4, 1,
     "the anchor 'anker' is defined again; links lead to the first, at m.qds:2"},
    {"a case slip in an anchor's name", "@text A.ZXT\n[a](=anker)\n[b](#Anker)\n", Severity::Warning, 3, 1,
     "which A.ZXT does not have; did you mean 'anker'?"},
    {"a typing slip in another text's anchor", "@text A.ZXT\nx [b](C.ZXT#tasen)\n@text C.ZXT\n[t](=tasten)\n",
     Severity::Warning, 2, 3, "did you mean 'tasten'?"},
    {"an anchor on the section break itself", "@text A.ZXT\n[a](#s)\n@section\n@anchor s\nText\n", Severity::Warning, 4,
     1, "lies on a section break: a link to it shows an empty page"},
};

TEST(QorDocMistakes, TheBuildReportsEachWithFileLineAndColumn) {
  for (const Case& c : kCases) {
    qordoc::DocumentFiles beside = Beside();
    qordoc::BuildOptions options;
    // The options hold a pointer, so the file set has to outlive the build call.
    options.existing = &beside;
    // This is the name the messages print, as in "nor in out"; the file set itself is rooted at
    // /out.
    options.shownDirectory = "out";
    const BuildResult r = qordoc::BuildFromSources({{"m.qds", c.source}}, options);
    EXPECT_TRUE(Has(r.diagnostics, "m.qds", c)) << c.what << "\n--- got:\n" << All(r.diagnostics);
    // A warning must leave the build successful. For errors the loop asserts the diagnostic alone.
    if (c.severity == Severity::Warning) {
      EXPECT_TRUE(r.Ok()) << c.what;
    }
  }
}

// Near misses that must not be reported: names differing from the files in case, the exit label
// without an anchor, brackets with no destination, escaped brackets before a parenthesis, and a
// last section that holds nothing but a blank line.
TEST(QorDocMistakes, WhatIsRightStaysQuiet) {
  qordoc::DocumentFiles beside = Beside();
  qordoc::BuildOptions options;
  options.existing = &beside;
  const BuildResult r = qordoc::BuildFromSources(
      {{"ok.qds",
        "@text A.ZXT\nTitel [zum Rest](#rest) [Bild](foto.gif) [Hallo](!HALLO.SH Welt) [Ende](#&Ende) [B](B.ZXT)\n"
        "[ ] und [x] bleiben Text, \\[auch\\](so)\n@section\n[Rest](=rest)\n@section\n\n@text "
        "B.ZXT\n[zurück](A.ZXT#rest)\n"}},
      options);
  EXPECT_TRUE(r.diagnostics.empty()) << All(r.diagnostics);
  EXPECT_EQ(r.texts, 2);
  // Five links in A.ZXT and one in B.ZXT. The anchor definition [Rest](=rest) and the escaped
  // \[auch\](so) do not count.
  EXPECT_EQ(r.links, 6);
}

TEST(QorDocMistakes, DiagnosticsReadAsEditorsJumpToThem) {
  EXPECT_EQ((Diagnostic{Severity::Error, "a.qds", 3, 9, "m"}).Text(), "a.qds:3:9: error: m");
  EXPECT_EQ((Diagnostic{Severity::Warning, "A.ZXT", 12, 0, "m"}).Text(), "A.ZXT:12: warning: m");
  EXPECT_EQ((Diagnostic{Severity::Warning, "B.QDA", 0, 0, "area 2: m"}).Text(), "B.QDA: warning: area 2: m");
}

// The check finds the same mistakes in built files, at the line and cell of
// the text; given the sources, it reports their lines instead.
TEST(QorDocMistakes, TheCheckReportsBuiltFilesByTextLineAndSourcesBySourceLine) {
  const std::string source =
      "@text A.ZXT\nTitel [Bild](FOTOS.GIF)\n  [b](#Anker)\n@section\n[a](=anker)\n@section\nverloren\n";
  // No existing files are given here, and the test needs the build to succeed in spite of the link
  // to FOTOS.GIF, so that the check has the broken link to find.
  const BuildResult built = qordoc::BuildFromSources({{"m.qds", source}});
  ASSERT_TRUE(built.Ok());
  qordoc::DocumentFiles files("/doc");
  for (const auto& f : built.files) files.Add(f.name, f.bytes);
  files.Add("FOTO.GIF", "GIF87a");
  const struct {
    const char* file;
    int line, column;
    Severity severity;
    const char* message;
    int sourceLine, sourceColumn;
  } expected[] = {
      {"A.ZXT", 1, 7, Severity::Error, "file not found: FOTOS.GIF; did you mean 'FOTO.GIF'?", 2, 7},
      {"A.ZXT", 2, 3, Severity::Warning, "the anchor 'Anker' does not exist in A.ZXT", 3, 3},
      {"A.ZXT", 3, 1, Severity::Warning, "the section after this break (lines 4 to 4) is never shown: no link leads", 4,
       1},
      {"A.ZXT", 5, 1, Severity::Warning, "the section after this break (lines 6 to 6) is never shown: it has no anchor",
       6, 1},
  };
  const qordoc::CheckResult asBuilt = qordoc::CheckDocuments(files, {"A.ZXT"});
  // The build result is what lets the check translate a text position back into m.qds; without it
  // the positions stay those of A.ZXT.
  const qordoc::CheckResult fromSource = qordoc::CheckDocuments(files, {"A.ZXT"}, &built);
  // The counts must match before the loop, which indexes both lists in step with the table.
  ASSERT_EQ(asBuilt.diagnostics.size(), std::size(expected)) << All(asBuilt.diagnostics);
  ASSERT_EQ(fromSource.diagnostics.size(), std::size(expected)) << All(fromSource.diagnostics);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const Diagnostic& d = asBuilt.diagnostics[i];
    EXPECT_EQ(d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column),
              std::string(e.file) + ":" + std::to_string(e.line) + ":" + std::to_string(e.column));
    EXPECT_EQ(d.severity, e.severity);
    EXPECT_NE(d.message.find(e.message), std::string::npos) << d.Text();
    // From the sources just the position is compared; severity and wording are tested on the
    // diagnostics without sources.
    const Diagnostic& s = fromSource.diagnostics[i];
    EXPECT_EQ(s.file + ":" + std::to_string(s.line) + ":" + std::to_string(s.column),
              "m.qds:" + std::to_string(e.sourceLine) + ":" + std::to_string(e.sourceColumn));
  }
  EXPECT_EQ(asBuilt.texts, 1);
  EXPECT_EQ(asBuilt.links, 2);
}

}  // namespace
