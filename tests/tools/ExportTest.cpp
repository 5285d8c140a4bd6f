// The demo set exported as a web site: every page reached, links and hot
// areas leading where the viewer leads, inert program and exit links, and
// pictures whose PNG pixels are what the viewer's decoder put on its screen.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "DemoSources.h"
#include "DocumentFiles.h"
#include "HtmlExport.h"
#include "PictureRendering.h"
#include "authoring/SourceBuild.h"

namespace {

using qordoc::Bytes;

// Builds the demo, places its files with one script in a DocumentFiles set, and exports the site
// starting at QOR.ZXT. The tests then read the finished pages from the result by name, and the
// picture test also renders from the same file set to have something to compare with. SetUp stops
// at a failed build, so an export is made only from a complete set.
class DemoExport : public ::testing::Test {
 protected:
  void SetUp() override {
    const qordoc::BuildResult demo = qordoc::BuildFromSources(qordoc_test::DemoSources());
    ASSERT_TRUE(demo.Ok());
    for (const auto& f : demo.files) files.Add(f.name, f.bytes);
    files.Add("hallo.sh", "#!/bin/sh\n");
    site = qordoc::ExportHtml(files, "QOR.ZXT");
  }
  // Returns a reference into the site, valid as long as the fixture. An unknown name is recorded
  // as a failure and yields a static empty string, so the caller's searches fail in the normal way
  // and the reference stays valid.
  const std::string& Page(const std::string& name) {
    for (const auto& f : site.files)
      if (f.name == name) return f.bytes;
    ADD_FAILURE() << "no page " << name;
    static const std::string none;
    return none;
  }
  qordoc::DocumentFiles files{"/demo"};
  qordoc::ExportResult site;
};

TEST_F(DemoExport, EveryTextAndPictureTheLinksReachHasItsPage) {
  EXPECT_TRUE(site.diagnostics.empty());
  EXPECT_EQ(site.startPage, "QOR.ZXT.html");
  EXPECT_EQ(site.texts, 5);
  EXPECT_EQ(site.pictures, 5);
  std::set<std::string> names;
  for (const auto& f : site.files) names.insert(f.name);
  for (const char* name : {"QOR.ZXT.html", "TASTEN.ZXT.html", "MENUES.ZXT.html", "BILDER.ZXT.html", "KONFIG.ZXT.html",
                           "KARTE.GIF.html", "KARTE.GIF.png", "index.html", "qor.css"})
    EXPECT_TRUE(names.count(name)) << name;
  // Every href leads to a page of the site and, with a fragment, to an id on it.
  const std::regex href("href=\"(\\./)?([^\"#]*)(#([^\"]*))?\"");
  for (const auto& f : site.files) {
    if (!f.name.ends_with(".html")) continue;
    // Group 1 is the "./" prefix, 2 the page, 4 the fragment without its #. For
    // "./TASTEN.ZXT.html#a-tasten" these are "./", "TASTEN.ZXT.html" and "a-tasten"; for
    // "#a-lesen" only group 4 matches with text.
    for (std::sregex_iterator it(f.bytes.begin(), f.bytes.end(), href), end; it != end; ++it) {
      // The prefix has to be there exactly when a page is named; a bare fragment has neither.
      EXPECT_EQ((*it)[1].matched, !(*it)[2].str().empty()) << f.name << ": " << (*it)[0];
      // A link without a page name stays on the page it stands on.
      const std::string page = (*it)[2].str().empty() ? f.name : (*it)[2].str();
      if (page == "qor.css") continue;
      // Stops the test before Page is asked for a name the site lacks.
      ASSERT_TRUE(names.count(page)) << f.name << " links to " << page;
      if ((*it)[4].matched) {
        EXPECT_NE(Page(page).find("id=\"" + (*it)[4].str() + "\""), std::string::npos) << f.name << " -> " << (*it)[0];
      }
    }
  }
}

TEST_F(DemoExport, LinksAnchorsAndSectionsAreThoseOfTheText) {
  const std::string& start = Page("QOR.ZXT.html");
  // The fragments are compared character for character, so a change in the exporter's markup has
  // to be repeated here. A link to another text names page and anchor, one within the text only
  // the anchor. Program and exit links become spans with the command as their title, where the &
  // of &Ende must appear as &amp;.
  const char* const parts[] = {
      "<!DOCTYPE html>\n<html lang=\"de\">",
      "<nav><a href=\"./QOR.ZXT.html\">Start: QOR.ZXT</a> &middot; <a href=\"./index.html\">Index</a></nav>",
      "<a class=\"link\" href=\"./TASTEN.ZXT.html#a-tasten\">Die Tasten im Überblick</a>",
      "<a class=\"link\" href=\"#a-lesen\">Wie man einen Hypertext liest</a>",
      "<span class=\"link inert\" title=\"hallo.sh Welt\">Das Hallo-Programm starten</span>",
      "<span class=\"link inert\" title=\"&amp;Ende\">Das Programm beenden</span>",
      "<section class=\"part\" id=\"s1\">\n<pre><span id=\"a-lesen\"><span class=\"hl\">Wie man einen Hypertext "
      "liest</span></span>",
      "<span class=\"hl\">═══",
  };
  for (const char* part : parts) EXPECT_NE(start.find(part), std::string::npos) << part;
  // The cells of the caption count from 1, so cell 10,14 begins at x = 9 * 8 = 72 and y = 13 * 16
  // = 208. Six letters of 8 pixels end at 120, one row of 16 at 224. Four pixels out on each side
  // gives 68,204,124,228.
  const std::string& karte = Page("KARTE.GIF.html");
  EXPECT_NE(
      karte.find("<img src=\"./KARTE.GIF.png\" width=\"640\" height=\"480\" alt=\"KARTE.GIF\" usemap=\"#hotareas\">"),
      std::string::npos);
  // The caption "Tasten" at cell 10,14 of the 8 x 16 cells, framed four pixels out.
  EXPECT_NE(
      karte.find("<area shape=\"rect\" coords=\"68,204,124,228\" href=\"./TASTEN.ZXT.html#a-tasten\" alt=\"Tasten\">"),
      std::string::npos)
      << karte;
}

// Decodes a PNG with libpng into RGB.
bool DecodePng(const Bytes& png, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // Setting the format between the two read calls makes libpng convert to 8-bit RGB.
  // PNG_IMAGE_SIZE depends on the format, so the buffer can be sized only after this.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  // A row stride of 0 means tightly packed rows, which is the layout the pixel comparison relies
  // on.
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(DemoExport, PicturesArePngOfWhatTheViewerShows) {
  // RenderPicture is given only a name, so the file set has to be put in use first. The object
  // lives to the end of the test because KARTE.GIF is rendered again after the loop.
  qordoc::FilesInUse use(files);
  for (const char* name : {"KARTE.GIF", "PALETTE.GIF", "SCHIRM.GIF", "STREIFEN.GIF"}) {
    SCOPED_TRACE(name);
    qordoc::RenderedPicture shown;
    std::string why;
    ASSERT_TRUE(qordoc::RenderPicture(name, shown, why)) << why;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodePng(Page(std::string(name) + ".png"), width, height, rgb));
    EXPECT_EQ(width, shown.width);
    EXPECT_EQ(height, shown.height);
    EXPECT_TRUE(rgb == shown.rgb);
  }
  // KARTE.GIF's background is the blue of its palette, through the 6-bit DAC; its "Tasten" caption is framed in the
  // file's colour.
  qordoc::RenderedPicture karte;
  std::string why;
  ASSERT_TRUE(qordoc::RenderPicture("KARTE.GIF", karte, why));
  // Three bytes a pixel, row by row: at a width of 640, point 100,120 starts at (120 * 640 + 100)
  // * 3 = 230700.
  const auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * karte.width + x) * 3;
    return std::vector<int>{karte.rgb[i], karte.rgb[i + 1], karte.rgb[i + 2]};
  };
  // 0xAA is 170, the 6-bit level 42 scaled to the full range (42 * 255 / 63). Merely shifting 42
  // left by two would give 168 and fail here.
  EXPECT_EQ(at(100, 120), (std::vector<int>{0, 0, 0xAA}));
  ASSERT_FALSE(karte.areas.empty());
}

// A start name without an extension is reported with .TXT added. Nothing is produced in this case,
// neither an index page nor a style sheet.
TEST(QorDocExport, AMissingStartTextIsAnError) {
  qordoc::DocumentFiles files;
  const qordoc::ExportResult site = qordoc::ExportHtml(files, "fehlt");
  ASSERT_EQ(site.diagnostics.size(), 1u);
  EXPECT_EQ(site.diagnostics[0].Text(), "fehlt.TXT: error: file not found: the text does not exist");
  EXPECT_TRUE(site.files.empty());
}

}  // namespace

namespace {

// A book exported: each page titled by its text, linked to the pages before
// and after it in the order its start text names them, fit for a small
// screen, and the index's links readable on the page's black.
TEST(BookExport, PagesReadInTheBooksOrder) {
  // The sources are in the order START, EINS, ZWEI, but START links to ZWEI first, so the pages
  // must follow the links and not the build. The titles cover a text that begins with an empty
  // line and one without a highlight.
  const qordoc::BuildResult built = qordoc::BuildFromSource(
      "@text START.ZXT\nDas Buch\n@highlight\n\n[Zwei](ZWEI.ZXT) vor [Eins](EINS.ZXT)\n"
      "@text EINS.ZXT\n\nErstes Kapitel\n@highlight\nText.\n"
      "@text ZWEI.ZXT\nZweites Kapitel\nohne Hervorhebung\n",
      "b.qds");
  ASSERT_TRUE(built.Ok());
  qordoc::DocumentFiles files{"/b"};
  for (const auto& f : built.files) files.Add(f.name, f.bytes);
  const qordoc::ExportResult site = qordoc::ExportHtml(files, "START.ZXT");
  std::map<std::string, std::string> pages;
  for (const auto& f : site.files) pages[f.name] = f.bytes;
  // The navigation expected for EINS runs up to the closing nav tag, which shows that the last
  // page has no link onward.
  const struct {
    const char* page;
    const char* title;
    const char* navigation;
  } cases[] = {
      {"START.ZXT.html", "Das Buch", "<a rel=\"next\" href=\"./ZWEI.ZXT.html\">Zweites Kapitel &rarr;</a>"},
      {"ZWEI.ZXT.html", "Zweites Kapitel",
       "<a rel=\"prev\" href=\"./START.ZXT.html\">&larr; Das Buch</a> &middot; <a rel=\"next\" "
       "href=\"./EINS.ZXT.html\">Erstes Kapitel &rarr;</a>"},
      {"EINS.ZXT.html", "Erstes Kapitel", "<a rel=\"prev\" href=\"./ZWEI.ZXT.html\">&larr; Zweites Kapitel</a></nav>"},
  };
  for (const auto& c : cases) {
    // The map's operator[] makes an empty string for a page that was not exported, so the searches
    // below fail with the page's name.
    const std::string& html = pages[c.page];
    EXPECT_NE(html.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << c.page << html;
    EXPECT_NE(html.find(c.navigation), std::string::npos) << c.page << html;
    EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
  }
  EXPECT_EQ(pages["START.ZXT.html"].find("rel=\"prev\""), std::string::npos);
  EXPECT_NE(pages["index.html"].find("<main class=\"index\">"), std::string::npos);
  EXPECT_NE(pages["qor.css"].find(".index a { color: #55FFFF; }"), std::string::npos) << pages["qor.css"];
}

}  // namespace

// A file name is never read as a URL: every href is relative and
// percent-encoded, and every hot area has a text, inert ones too.
TEST(QorDocExport, NamesThatLookLikeUrlsStayLinksWithinTheSite) {
  const qordoc::BuildResult built = qordoc::BuildFromSource(
      "@text START.ZXT\n"
      "[Skript](JAVASCRIPT:X.ZXT) [Anderswo](HTTP:EXAMPLE.COM.ZXT) [Bild](B.GIF) [Prozent](50%.ZXT)\n"
      "@text X.ZXT\n"
      "Hallo\n"
      "@picture B.GIF 320 200 256\n"
      "fill 1\n"
      "@hotareas B.GIF\n"
      "@area to=\"JAVASCRIPT:X.ZXT\" rect=0,0,10,10\n"
      "@area to=\"FEHLT.ZXT\" rect=12,0,20,10\n"
      "@area to=\"!hallo.sh\" rect=22,0,30,10\n",
      "start.qds");
  qordoc::DocumentFiles files("/site");
  for (const auto& f : built.files) files.Add(f.name, f.bytes);
  // A source cannot be named like this in the build above, which makes X.ZXT; its bytes are added
  // under the three names the links use.
  for (const char* name : {"JAVASCRIPT:X.ZXT", "HTTP:EXAMPLE.COM.ZXT", "50%.ZXT"})
    files.Add(name, *built.Find("X.ZXT"));
  const qordoc::ExportResult site = qordoc::ExportHtml(files, "START.ZXT");
  std::set<std::string> names;
  std::string start, picture;
  for (const auto& f : site.files) {
    names.insert(f.name);
    if (f.name == "START.ZXT.html") start = f.bytes;
    if (f.name == "B.GIF.html") picture = f.bytes;
  }
  // The colon stays in the exported file's name, while the percent sign is replaced by an
  // underscore.
  for (const char* name : {"JAVASCRIPT:X.ZXT.html", "HTTP:EXAMPLE.COM.ZXT.html", "50_.ZXT.html"})
    EXPECT_TRUE(names.count(name)) << name;
  // The colon that stays in the file name is written as %3A in the link, so the two spellings
  // differ on purpose of the encoding.
  for (const char* part :
       {"href=\"./JAVASCRIPT%3AX.ZXT.html#top\">Skript</a>", "href=\"./HTTP%3AEXAMPLE.COM.ZXT.html#top\">Anderswo</a>",
        "href=\"./50_.ZXT.html#top\">", "href=\"./B.GIF.html\">"})
    EXPECT_NE(start.find(part), std::string::npos) << part << "\n" << start;
  // The right and bottom edges of a source rectangle belong to it, while those in coords do not:
  // 0,0,10,10 becomes 0,0,11,11. A missing file and a program both lose their href but keep an alt
  // text, the missing one with the reason as its title.
  for (const char* part : {"coords=\"0,0,11,11\" href=\"./JAVASCRIPT%3AX.ZXT.html#top\" alt=\"JAVASCRIPT:X.ZXT\">",
                           "coords=\"12,0,21,11\" nohref alt=\"FEHLT.ZXT\" title=\"file not found: FEHLT.ZXT\">",
                           "coords=\"22,0,31,11\" nohref alt=\"HALLO.SH\" title=\"HALLO.SH\">"})
    EXPECT_NE(picture.find(part), std::string::npos) << part << "\n" << picture;
  const std::regex href("href=\"([^\"]*)\"");
  for (const auto& f : site.files)
    for (std::sregex_iterator it(f.bytes.begin(), f.bytes.end(), href), end; it != end; ++it) {
      // A browser takes what stands before a first colon as a scheme, as in JAVASCRIPT:X.ZXT.html.
      // The leading "./" makes it a relative path, and no plain colon may be left either.
      const std::string h = (*it)[1].str();
      EXPECT_TRUE(h.starts_with("./") || h.starts_with("#")) << f.name << ": " << h;
      EXPECT_EQ(h.find(':'), std::string::npos) << f.name << ": " << h;
    }
}
