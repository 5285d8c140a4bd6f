// The check over a set with one fault of each kind, and over the demo set.
#include <gtest/gtest.h>

#include <string>

#include "DemoSources.h"
#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "GifInspection.h"
#include "authoring/GifEncoder.h"
#include "authoring/PictureDrawing.h"
#include "authoring/SourceBuild.h"

namespace {

using namespace std::string_literals;
using qordoc::Bytes;
using qordoc::DocumentFiles;
using qordoc::Finding;

// A failed ASSERT_TRUE leaves only this helper; the calling test goes on without the files.
void AddBuilt(DocumentFiles& files, const std::string& source) {
  const qordoc::BuildResult r = qordoc::BuildFromSource(source, "set.qds");
  ASSERT_TRUE(r.Ok());
  for (const auto& f : r.files) files.Add(f.name, f.bytes);
}

// The pixels repeat every seven and stay below the number of colours: 0 to 6 with 16 colours, 0 1
// 0 1 0 1 0 with two.
Bytes Picture(int width, int height, int colours) {
  qordoc::Raster r;
  std::string why;
  EXPECT_TRUE(qordoc::NewRaster(width, height, colours, r, why));
  for (size_t i = 0; i < r.pixels.size(); ++i) r.pixels[i] = static_cast<uint8_t>(i % 7 % colours);
  return qordoc::EncodeGif(r);
}

const Bytes kHeader = "QORDOC Hypertext   1.20\r\n";
// The s suffix keeps all three bytes; without it the string would end at the first zero.
const Bytes kGroup = "\0\0\r"s;

// A finding matches when file and line are equal and its text contains message, so message may be
// just the telling part.
struct Expected {
  const char* file;
  int line;  // 0: the file as a whole, or a hot-area file's area or colours
  const char* message;
};

TEST(QorDocCheck, FindsOneFaultOfEachKind) {
  DocumentFiles files;
  // Sound references stand among the faulty ones and must yield no finding, such as SUB\X.ZXT for
  // the file added as sub/x.zxt. Areas count from 1. In area 2 the 14 characters from column 70
  // would end at column 83 of 80; in area 7 "Rand" fills columns 77 to 80 of row 30, the last
  // cells there are, and is accepted. Area 4 names x = 640 where the last pixel is 639. P.ZXT is
  // built without an index, so the anchor asked of it cannot exist.
  AddBuilt(files,
           "@text START.ZXT\n"
           "[eigener Anker fehlt](#fehlt)\n"
           "[fremder Anker fehlt](b.zxt#nix) [gibt es](B.ZXT#da) [Unterordner](SUB\\X.ZXT)\n"
           "[Text fehlt](C.ZXT) [Programm fehlt](!WEG.BAT A B) [Programm](!DA.BAT A)\n"
           "[Bild fehlt](WEG.GIF) [klein](KLEIN.GIF) [Zeilensprung](ZEILE.GIF)\n"
           "[kaputt](KAPUTT.GIF) [Magie](MAGIE.GIF) [Bild](BILD.GIF) [Ende](#&Ende)\n"
           "[D](D.ZXT) [E](E.ZXT) [F](F.ZXT) [G](G.ZXT) [H](H.ZXT) [I](I.ZXT) [plain](P.ZXT#x)\n"
           "@text B.ZXT\n"
           "[da](=da) [zurück](START.ZXT)\n"
           "@text P.ZXT\n"
           "@noindex\n"
           "ohne Index\n"
           "@hotareas BILD.GIF\n"
           "@area to=\"#da\" rect=0,0,10,10\n"
           "@area to=\"B.ZXT#da\" caption=\"zu weit rechts\" cell=70,3\n"
           "@area to=\"B.ZXT#da\" caption=\"unten\" cell=1,31\n"
           "@area to=\"B.ZXT#da\" rect=600,400,640,479\n"
           "@area to=\"B.ZXT#da\" cell=5,5\n"
           "@area to=\"NIRGENDS.ZXT\" rect=1,1,5,5\n"
           "@area to=\"B.ZXT#da\" caption=\"Rand\" cell=77,30\n"
           "@colours 15 16 12 0\n");
  files.Add("DA.BAT", "echo\r\n");
  files.Add("sub/x.zxt", "nichts\r\n");
  files.Add("BILD.GIF", Picture(640, 480, 16));
  files.Add("KLEIN.GIF", Picture(320, 200, 16));
  Bytes interlaced = Picture(640, 480, 16);
  // Sets the interlace flag in the image descriptor: 13 bytes of header and screen descriptor, 48
  // bytes for 16 colours of three bytes, then the flags at offset 9 of the descriptor. The pixel
  // data stays as it was, since the flag alone is to be reported.
  interlaced[13 + 48 + 9] = 0x40;
  files.Add("ZEILE.GIF", interlaced);
  const Bytes whole = Picture(640, 350, 16);
  // The header stays whole and the picture data breaks off, so the fault shows only when the
  // picture is decoded.
  files.Add("KAPUTT.GIF", whole.substr(0, whole.size() - 40));
  // The picture itself is acceptable; the fault lies in the hot-area file of the same name, which
  // does not begin as one should.
  files.Add("MAGIE.GIF", Picture(640, 200, 2));
  files.Add("MAGIE.QDA", "MZ\x01\0"s);
  files.Add("D.ZXT", "eins\r\nzwei\r\ndrei\r\n");
  files.Add("D.QDA", kHeader + kGroup);
  files.Add("E.ZXT", Bytes(85, 'e') + "\r\nzwei\r\n");
  files.Add("E.QDA", kHeader + kGroup + kGroup + kGroup);
  files.Add("F.ZXT", "eins\r\nzwei\r\n");
  // The second group breaks off before its closing \r. Two findings follow: the broken group, and
  // the text line that is lost with it.
  files.Add("F.QDA", kHeader + kGroup + "\0\0H\x01\0"s);
  files.Add("G.ZXT", "eins\r\nzwei\r\n");
  // The second group has 0x1A where \r would close it, which again costs the second line.
  files.Add("G.QDA", kHeader + kGroup + "\0\0\x1A"s);
  files.Add("H.ZXT", "ein kurzer Text\r\n");
  // 0x19 is 25, the length of the run of L after it and four more than the 21 characters that fit.
  files.Add("H.QDA", kHeader + "\0\0H\0\0\x19"s + Bytes(25, 'L') + "\0\0\x03"s + "H\x01\0\0\x05H.ZXT\x0A\x09\r"s);
  files.Add("I.ZXT", "eins\r\n");
  files.Add("I.QDA", "QORDOC Hypertext   1.30\r\n" + kGroup);

  const Expected expected[] = {
      {"START.ZXT", 1, "the anchor 'fehlt' does not exist in START.ZXT"},
      {"START.ZXT", 2, "the anchor 'nix' does not exist in B.ZXT"},
      {"START.ZXT", 3, "file not found: C.ZXT"},
      {"START.ZXT", 3, "file not found: WEG.BAT"},
      {"START.ZXT", 4, "file not found: WEG.GIF"},
      {"KLEIN.GIF", 0, "refuses the picture: unsupported size 320x200 with 16 colours"},
      {"ZEILE.GIF", 0, "refuses the picture: interlaced"},
      {"KAPUTT.GIF", 0, "Unexpected end of file"},
      {"MAGIE.QDA", 0, "wrong magic"},
      {"BILD.QDA", 0, "colours: colour 16 is not below the 16 colours"},
      {"BILD.QDA", 0, "area 1: a reference into the same text from a picture leads to an empty page"},
      {"BILD.QDA", 0, "area 2: the caption at column 70, row 3 does not fit"},
      {"BILD.QDA", 0, "area 3: the caption at column 1, row 31 does not fit the 80 x 30 text cells"},
      {"BILD.QDA", 0, "area 4: the rectangle reaches beyond the 640 x 480 picture"},
      {"BILD.QDA", 0, "area 5: a text-placed area without caption"},
      {"BILD.QDA", 0, "area 6: file not found: NIRGENDS.ZXT"},
      {"D.ZXT", 2, "text lines 2 to 3 are not shown: the index describes 1 lines"},
      {"E.ZXT", 1, "longer than 80 cells"},
      {"F.ZXT", 2, "the index ends in the middle of this line's group"},
      {"F.ZXT", 2, "text lines 2 to 2 are not shown"},
      {"G.ZXT", 2, "ends with 0x1A"},
      {"G.ZXT", 2, "text lines 2 to 2 are not shown"},
      {"H.ZXT", 1, "25 characters long; at most 21 fit"},
      {"H.ZXT", 1, "outside the text of its line"},
      {"I.QDA", 1, "does not accept this version"},
      {"START.ZXT", 6, "the anchor 'x' does not exist in P.ZXT"},
  };
  // Only START.ZXT is named; the findings in the other files depend on the check following its
  // links.
  const std::vector<Finding> found = qordoc::CheckDocument(files, "START.ZXT");
  std::string all;
  for (const Finding& f : found) all += f.Text() + "\n";
  std::vector<bool> used(found.size(), false);
  for (const Expected& e : expected) {
    bool hit = false;
    for (size_t i = 0; i < found.size() && !hit; ++i) {
      if (used[i] || found[i].file != e.file || found[i].line != e.line ||
          found[i].message.find(e.message) == std::string::npos)
        continue;
      used[i] = hit = true;
    }
    EXPECT_TRUE(hit) << e.file << ":" << e.line << ": " << e.message << "\n--- found:\n" << all;
  }
  // The other direction: a finding no entry has used up is a false alarm and fails the test.
  for (size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(used[i]) << "unexpected: " << found[i].Text();
}

TEST(QorDocCheck, TheDemoSetHasNothingToStumbleOn) {
  const qordoc::BuildResult demo = qordoc::BuildFromSources(qordoc_test::DemoSources());
  ASSERT_TRUE(demo.Ok());
  DocumentFiles files;
  for (const auto& f : demo.files) files.Add(f.name, f.bytes);
  // Added by hand beside the files that the build delivers.
  files.Add("hallo.sh", "#!/bin/sh\n");
  const std::vector<Finding> found = qordoc::CheckDocument(files, "QOR.ZXT");
  // One failure per finding, so a single run shows them all.
  for (const Finding& f : found) ADD_FAILURE() << f.Text();
}

TEST(QorDocCheck, StartNameFollowsTheCommandLineRule) {
  DocumentFiles files;
  files.Add("QOR.TXT", "nur Text\r\n");
  // A name without an extension gets .TXT, and case is ignored, so "qor" finds QOR.TXT. For
  // "anders" the finding below names the completed file, anders.TXT.
  EXPECT_TRUE(qordoc::CheckDocument(files, "qor").empty());
  const std::vector<Finding> found = qordoc::CheckDocument(files, "anders");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "anders.TXT");
  EXPECT_NE(found[0].message.find("file not found"), std::string::npos);
}

// Started from the folder above the set, as a reader would start the viewer:
// links are found beside the text holding them, and a dot in a directory's
// name does not hide a text's index.
TEST(QorDocCheck, LinksAreFoundBesideTheirTextAsTheViewerFindsThem) {
  DocumentFiles files;
  const qordoc::BuildResult set = qordoc::BuildFromSource(
      "@text HAUPT.ZXT\n[Kapitel](KAPITEL.ZXT#anfang) [fehlt](WEG.ZXT)\n"
      "@text KAPITEL.ZXT\n[Anfang](=anfang) [zurueck](haupt.zxt)\n",
      "set.qds");
  ASSERT_TRUE(set.Ok());
  // The links in the sources do not mention this directory, so they resolve only when looked up
  // beside the text that holds them.
  for (const auto& f : set.files) files.Add("buch-v1.2/" + f.name, f.bytes);
  const std::vector<Finding> found = qordoc::CheckDocument(files, "buch-v1.2/HAUPT.ZXT");
  // KAPITEL.ZXT and the lower-case haupt.zxt must both be found, which leaves the missing WEG.ZXT
  // as the single finding.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].message.find("file not found: WEG.ZXT"), std::string::npos) << found[0].Text();
  const std::vector<Finding> plain = qordoc::CheckDocument(files, "buch-v1.2/HAUPT");
  EXPECT_FALSE(plain.empty()) << "HAUPT gets .TXT: the dot of the directory does not count";
}

}  // namespace
