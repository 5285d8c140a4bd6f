/*
 * Turns a text and what it links to into HTML pages, PNG images, an index page and one style
 * sheet, all kept in memory as result files. Run sets the permitted folders and the colours, then
 * Collect walks the links from the start and fills the maps of texts and pictures and the order
 * they were reached in. The pages are made from those maps afterwards, because a link's address
 * depends on whether its target was collected and can be shown. Problems gather as diagnostics,
 * and a link that leads nowhere becomes inert text with its reason.
 */
#include "HtmlExport.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "ExportConfinement.h"
#include "ExportReading.h"
#include "PictureRendering.h"
#include "PngWriter.h"
#include "SiteNames.h"
#include "authoring/HotAreaFiles.h"
#include "authoring/TextOutline.h"
#include "base/Cp437.h"
#include "base/TextColours.h"
#include "document/LinkTarget.h"
#include "platform/machine/FileService.h"
#include "settings/ColourScheme.h"

namespace qordoc {

namespace {

// A code page 437 cell as the screen shows it.
std::string Cell(uint8_t b) {
  std::string out;
  qor::AppendUtf8(out, qor::kCp437ToUnicode[b]);
  return Html(out);
}

std::string Shown(const Bytes& cp437) { return qor::Cp437ToUtf8(cp437); }

// An anchor's id: ASCII letters, digits, '-' and '_' as they are, any other byte as ".HH".
std::string AnchorId(const Bytes& label) {
  // The label "A b" becomes "a-A.20b". A dot in the label is itself written as ".2E", so two
  // different labels cannot share an id, and an id holds no space. The prefix keeps anchors apart
  // from the ids "top", "s1" and so on that TextHtml gives its sections.
  std::string out = "a-";
  for (char c : label) {
    const auto b = static_cast<uint8_t>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_') {
      out += c;
    } else {
      // Room for the dot, two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, ".%02X", b);
      out += hex;
    }
  }
  return out;
}

std::string Css(const qor::ColourPair& pair) {
  uint8_t fg[3], bg[3];
  qor::VgaTextRgb(pair.foreground, fg);
  qor::VgaTextRgb(pair.background, bg);
  char buf[64];
  std::snprintf(buf, sizeof buf, "color: #%02x%02x%02x; background: #%02x%02x%02x;", fg[0], fg[1], fg[2], bg[0], bg[1],
                bg[2]);
  return buf;
}

struct TextPage {
  std::string name;               // DOS name as first named
  std::vector<Bytes> lines;       // 80 cells at most, as the viewer holds them
  std::vector<LineGroup> groups;  // empty for a plain text
  bool indexed = false;
  TextOutline outline;
};

struct PicturePage {
  std::string name;
  bool shown = false;  // the viewer shows it
  std::string why;
  RenderedPicture picture;
};

// The lines of a text without index, as the viewer wraps them.
std::vector<Bytes> PlainLines(const Bytes& text) {
  // Only a carriage return, with or without a line feed after it, ends a line here; a line feed on
  // its own stays in the line as a cell.
  std::vector<Bytes> lines;
  Bytes line;
  size_t i = 0;
  bool ended = false;
  while (!ended) {
    line.clear();
    for (;;) {
      // The DOS end-of-file byte ends the text even when more bytes follow.
      if (i >= text.size() || text[i] == 0x1A) {
        ended = true;
        break;
      }
      if (text[i] == '\r') {
        ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        break;
      }
      line += text[i++];
      // A full line breaks by itself, except when a carriage return comes next. That one is left
      // for the next turn to consume, so a line of exactly 80 cells does not bring an empty line
      // after it.
      if (line.size() == kLineCells && (i >= text.size() || text[i] != '\r')) break;
    }
    // A last line without a line end is kept; the empty rest after a final line end is not.
    if (!ended || !line.empty()) lines.push_back(line);
  }
  return lines;
}

class Exporter {
 public:
  Exporter(DocumentFiles& files, const ExportOptions& options) : files_(files), options_(options) {}
  ExportResult Run(const std::string& start);

 private:
  // Different DOS spellings of one file resolve to the same host path and so share one page. A
  // name that does not resolve is its own key, in upper case.
  std::string Key(const std::string& name) const {
    std::string host;
    return qor::ResolveDosName(name, host) ? host : UpperCaseName(name);
  }
  void Collect(const std::string& start);
  // The file a link resolved to may be published; otherwise the first
  // link to it says so (holder: the file with the link).
  bool Publishable(const std::string& path, const std::string& holder);
  // The stem of the site's files for a text or picture (see SiteNames), and
  // the name the site shows for it.
  std::string Stem(const std::string& dosName) { return names_.NameFor(Key(dosName), ShownPath(dosName)); }
  std::string PageHref(const std::string& dosName, const std::string& fragment = "") {
    return SiteHref(Stem(dosName) + ".html", fragment);
  }
  // A path shown with a leading '/' gives way to the page's stem, so that pages and messages do
  // not carry an absolute path.
  std::string SiteShown(const std::string& dosName) {
    const std::string shown = ShownPath(dosName);
    return !shown.empty() && shown[0] == '/' ? Stem(dosName) : shown;
  }
  // holder: the text or picture whose link it is; at: where check reports
  // the link, with the area's number for a hot area.
  void Follow(const Bytes& label, const Bytes& target, uint16_t flags, const std::string& holder, const Diagnostic& at);
  // A link to a file that does not exist is an error, as in check and build,
  // said once for each holder and target; the page keeps it as an inert link.
  void Missing(const qor::LinkTarget& link, const std::string& holder, const Diagnostic& at);
  // A text or picture reached by its DOS name.
  void Reach(const std::string& path, bool picture);
  std::string LinkHtml(const Bytes& label, const Bytes& target, uint16_t flags, const TextPage* here,
                       const std::string& cells, std::string& title);
  std::string Href(const Bytes& label, const Bytes& target, uint16_t flags, const TextPage* here,
                   const std::string& holder, std::string& why);
  std::string TextHtml(const TextPage& page);
  std::string PictureHtml(const PicturePage& page);
  std::string Page(const std::string& title, const std::string& body);
  std::string pageTitle_, bookNavigation_;  // for the next Page only
  void Warn(const std::string& file, const std::string& m) {
    result_.diagnostics.push_back({Severity::Warning, file, 0, 0, m});
  }

  // Held by reference, so the files must outlive the exporter.
  DocumentFiles& files_;
  ExportOptions options_;
  ExportConfinement confinement_;
  std::set<std::string> refused_;                          // real paths of the files kept out, each warned of once
  std::set<std::pair<std::string, std::string>> missing_;  // holder and target of each missing file said
  SiteNames names_;
  // Moved out at the end of Run, so an exporter serves for one run.
  ExportResult result_;
  // References and pointers into this map and the next are held while more entries are added, in
  // Collect, Reach and Run. A std::map keeps them valid; a container that moves its elements would
  // not.
  std::map<std::string, TextPage> texts_;
  std::map<std::string, PicturePage> pictures_;
  std::vector<std::string> order_;  // keys in the order reached
  // Keys of texts reached but not yet read. Pictures do not wait here, since Reach renders them at
  // once.
  std::vector<std::string> queue_;
  std::string startName_;
};

void Exporter::Follow(const Bytes& label, const Bytes& target, uint16_t flags, const std::string& holder,
                      const Diagnostic& at) {
  // A link record without this flag is an anchor, a place to arrive at, and leads nowhere itself.
  if (!(flags & kReference)) return;
  const qor::LinkTarget link = qor::ClassifyLink(flags, label, target);
  if (!link.needsFile) return;
  std::string path;
  if (link.path.empty() || !qor::ResolveLinkTarget(link, holder, path)) {
    Missing(link, holder, at);
    return;
  }
  // Programs are shown inert, and what they read is never published.
  if ((link.kind == qor::LinkKind::kText || link.kind == qor::LinkKind::kPicture) && Publishable(path, holder))
    Reach(path, link.kind == qor::LinkKind::kPicture);
}

void Exporter::Missing(const qor::LinkTarget& link, const std::string& holder, const Diagnostic& at) {
  // The insertion fails for a pair already reported, so ten links from one text to the same
  // missing file give one error, at the first of them.
  if (!missing_.insert({Key(holder), link.path}).second) return;
  // The copy keeps the position and the start of the message: for the third hot area the text
  // becomes "area 3: file not found: ...".
  Diagnostic d = at;
  d.severity = Severity::Error;
  d.file = SiteShown(holder);
  if (link.path.empty()) {
    d.message += "file not found: the link names no file";
  } else {
    d.message += "file not found: " + Shown(link.path);
    // The names beside it, as check suggests them.
    std::vector<qor::DirEntry> entries;
    std::vector<std::string> names;
    // Only a bare name gets a suggestion. The listing covers a single directory, so its names say
    // nothing about a link that gives a folder or a drive.
    if (link.path.find_first_of("\\/:") == std::string::npos && qor::ListDosDirectory("", entries))
      for (const qor::DirEntry& e : entries)
        if (!e.directory) names.push_back(Shown(e.name));
    const std::string guess = SuggestName(names, Shown(link.path));
    if (!guess.empty()) d.message += "; did you mean '" + guess + "'?";
  }
  result_.diagnostics.push_back(d);
}

void Exporter::Reach(const std::string& path, bool picture) {
  const std::string key = Key(path);
  // A file has one page, as text or as picture, settled by the link that reached it first.
  if (texts_.count(key) || pictures_.count(key)) return;
  if (picture) {
    PicturePage& p = pictures_[key];
    p.name = path;
    // The entry exists before the areas are followed below, so two pictures that link to each
    // other find one another already known and the recursion ends.
    order_.push_back(key);
    p.shown = RenderPicture(path, p.picture, p.why);
    if (!p.shown) Warn(SiteShown(path), p.why + "; its page says so");
    for (size_t i = 0; i < p.picture.areas.size(); ++i) {
      const RenderedArea& a = p.picture.areas[i];
      Follow(a.label, a.target, a.flags, path, {Severity::Error, "", 0, 0, "area " + std::to_string(i + 1) + ": "});
    }
    return;
  }
  TextPage& t = texts_[key];
  t.name = path;
  order_.push_back(key);
  // Only queued: Collect reads the text later, so a long chain of texts does not deepen the
  // recursion.
  queue_.push_back(key);
}

void Exporter::Collect(const std::string& start) {
  // The start as named on the command line: no link, so no field limits.
  const Bytes named = UpperCaseName(start);
  // Cut at the first space: "BOOK.TXT X" starts at "BOOK.TXT". Without a space the whole name
  // stays.
  const Bytes path = named.substr(0, named.find(' '));
  if (!path.empty() && qor::FileExists(path)) Reach(path, qor::NamesPicture(path));
  // First in, first out: if the start links to A and B, and A to C, the order is start, A, B, C.
  // That order also decides the links between neighbouring pages and the list in the index.
  while (!queue_.empty()) {
    const std::string key = queue_.front();
    queue_.erase(queue_.begin());
    TextPage& t = texts_[key];
    Bytes zxt, qda;
    ReadDocumentFile(t.name, zxt);
    Hypertext doc;
    // An index file beside the text makes it hypertext; without one the text is wrapped as plain
    // text and has no groups, hence no links or highlights.
    if (ReadDocumentFile(IndexFileNameFor(t.name), qda)) {
      ParseIndexFile(qda, doc);
      if (!HeaderVersionAccepted(doc.header)) {
        Warn(SiteShown(t.name), "the viewer does not accept the version of its index and shows an empty page");
        // The page stays in the export with no lines, and its links are not followed.
        t.indexed = true;
        continue;
      }
      t.indexed = true;
      const std::vector<Bytes> lines = IndexedLines(zxt);
      for (const LineGroup& g : doc.groups) {
        // The group with this end mark closes the text; it and those after it are dropped.
        if (g.end == 0x1A) break;
        t.groups.push_back(g);
      }
      for (size_t i = 0; i < t.groups.size(); ++i) {
        // A line ends at its first zero byte. A group without a line gets an empty one, so that
        // lines and groups keep the same count and one number serves for both.
        Bytes line = i < lines.size() ? lines[i].substr(0, lines[i].find('\0')) : Bytes();
        // Underscores in a link's cells stand for spaces on the screen. The extent counts the
        // cells after the first: column 4 with extent 2 covers cells 4, 5 and 6. Underscores
        // elsewhere in the line stay.
        for (const LinkRecord& l : t.groups[i].links)
          for (size_t c = l.column; c <= static_cast<size_t>(l.column) + l.extent && c < line.size(); ++c)
            if (line[c] == '_') line[c] = ' ';
        t.lines.push_back(line);
      }
      t.outline = OutlineOf(t.groups, t.lines);
      for (size_t i = 0; i < t.groups.size(); ++i)
        for (LinkRecord& l : t.groups[i].links) {
          l.label = HeldLabel(l.label);
          // The target is cut at the limit and at its first zero byte. Label and target are stored
          // back, so that TextHtml later builds the link from the same cut values that are
          // followed here.
          l.target = l.target.substr(0, kTargetLimit).substr(0, l.target.find('\0'));
          // Line and column are reported counting from 1.
          Follow(l.label, UpperCaseName(l.target), l.flags, t.name,
                 {Severity::Error, "", static_cast<int>(i) + 1, l.column + 1, ""});
        }
    } else {
      t.lines = PlainLines(zxt);
    }
  }
}

bool Exporter::Publishable(const std::string& path, const std::string& holder) {
  // The link index (of a text, or the hot areas of a picture) is read with
  // the file, so it must lie inside too.
  std::string host, index;
  const bool indexed = qor::ResolveDosName(IndexFileNameFor(path), index);
  if (qor::ResolveDosName(path, host) && confinement_.Allows(host) && (!indexed || confinement_.Allows(index)))
    return true;
  // Names the file that caused the refusal: if the document itself is allowed, it was its index
  // that lay outside.
  const std::string real = ExportConfinement::RealPath(confinement_.Allows(host) ? index : host);
  // Keyed by the refused file alone, so further links to it stay silent, whichever file holds
  // them. Href asks again while the pages are made and adds no second warning.
  if (refused_.insert(real).second)
    Warn(holder.empty() ? Shown(path) : SiteShown(holder), "a link leads outside the document's folders, to " + real +
                                                               "; it stays an inert link (--allow-outside exports it)");
  return false;
}

// Gives an empty string and the reason in why when the link must stay inert. It needs the finished
// maps, so it may only be called once Collect is done.
std::string Exporter::Href(const Bytes& label, const Bytes& target, uint16_t flags, const TextPage* here,
                           const std::string& holder, std::string& why) {
  const qor::LinkTarget link = qor::ClassifyLink(flags, label, target);
  // The text whose anchors decide the fragment: the current one, unless the link leads to another
  // file.
  const TextPage* into = here;
  std::string page;
  if (link.kind != qor::LinkKind::kSameText) {
    std::string path;
    if (!qor::ResolveLinkTarget(link, holder, path)) {
      why = "file not found: " + Shown(link.path);
      return "";
    }
    if (!Publishable(path, holder)) {
      why = "not exported, outside the document's folders: " + Shown(link.path);
      return "";
    }
    const std::string key = Key(path);
    // The map decides here, not the kind of the link, because the file may have been reached first
    // as the other kind. A picture's page gets no fragment.
    if (pictures_.count(key)) {
      if (!pictures_[key].shown) {
        why = "the viewer cannot show " + Shown(link.path);
        return "";
      }
      return PageHref(path);
    }
    into = texts_.count(key) ? &texts_[key] : nullptr;
    page = path;
  } else if (!here) {
    why = "a reference into the same text from a picture leads to an empty page";
    return "";
  }
  // A label that is empty or not an anchor of the target text leads to "top", the id of the first
  // section on each text's page. A browser would otherwise be given a fragment that does not
  // exist.
  const std::string fragment =
      into && !label.empty() && into->outline.anchors.count(label) ? AnchorId(label) : std::string("top");
  // Within the page a fragment alone, which no name can turn into a scheme.
  return page.empty() ? "#" + fragment : PageHref(page, fragment);
}

// Expects cells as finished HTML and inserts them unchanged; the address and the reason are
// escaped here. The reason also goes back in title.
std::string Exporter::LinkHtml(const Bytes& label, const Bytes& target, uint16_t flags, const TextPage* here,
                               const std::string& cells, std::string& title) {
  std::string why;
  // Shown but inert: the exit label, and programs with their command as the title.
  const qor::LinkKind kind = qor::ClassifyLink(flags, label, target).kind;
  if (kind == qor::LinkKind::kExit)
    why = "&Ende";
  else if (kind == qor::LinkKind::kProgram)
    why = Shown(target);
  // A reason already set means the link is inert by its kind, and no address is looked up.
  const std::string href = why.empty() ? Href(label, target, flags, here, here ? here->name : "", why) : "";
  title = why;
  if (href.empty()) return "<span class=\"link inert\" title=\"" + Html(why) + "\">" + cells + "</span>";
  return "<a class=\"link\" href=\"" + Html(href) + "\">" + cells + "</a>";
}

std::string Exporter::Page(const std::string& title, const std::string& body) {
  // A text's page: its own title, and the pages before and after it (ExportReading).
  const std::string shownTitle = pageTitle_.empty() ? title : pageTitle_;
  // Both members are taken and cleared, or the next picture page or the index would carry the
  // title and neighbours of the text before it.
  const std::string around = bookNavigation_;
  pageTitle_.clear();
  bookNavigation_.clear();
  return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n" + std::string(kViewport) +
         "<title>" + Html(shownTitle) + "</title>\n<link rel=\"stylesheet\" href=\"" + SiteHref("qor.css") +
         "\">\n</head>\n<body>\n<nav><a href=\"" + Html(PageHref(startName_)) +
         "\">Start: " + Html(SiteShown(startName_)) + "</a> &middot; <a href=\"" + SiteHref("index.html") +
         "\">Index</a></nav>\n" + body + around + "</body>\n</html>\n";
}

// Builds the page line by line: it marks which cells belong to a link or the highlight, then joins
// equal neighbours into runs and writes each run as one piece.
std::string Exporter::TextHtml(const TextPage& t) {
  std::string body = "<main>\n<section class=\"part\" id=\"top\">\n<pre>";
  std::set<Bytes> placed;  // the first anchor of each name carries its id
  int part = 0;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    // Null for a plain text, which has no groups.
    const LineGroup* g = i < t.groups.size() ? &t.groups[i] : nullptr;
    std::string ids;
    // An anchor counts on the line the outline gives for its label; later anchors of the same name
    // get no id, as an id may occur once in a page.
    if (g)
      for (const LinkRecord& l : g->links)
        if (!(l.flags & kReference) && t.outline.anchors.count(l.label) && t.outline.anchors.at(l.label).line == i &&
            placed.insert(l.label).second)
          ids += AnchorId(l.label) + " ";
    if (g && (g->flags & kSectionBreak)) {
      // A section: a part of its own, as paging stops at its break.
      body += "</pre>\n</section>\n<section class=\"part\" id=\"s" + std::to_string(++part) + "\">\n<pre>";
      if (!ids.empty()) body += "<span id=\"" + ids.substr(0, ids.find(' ')) + "\"> </span>\n";
      continue;
    }
    Bytes cells = t.lines[i];
    cells.resize(std::min(cells.size(), kLineCells));
    // Who owns each cell: a reference, or the highlight.
    std::vector<int> link(kLineCells, -1);
    std::vector<bool> high(kLineCells, false);
    if (g && (g->flags & kHighlighted)) {
      // The highlight covers the cells from the first to the last that is not a space: in "  Title
      // " these are cells 2 to 6. A blank line gets none.
      const size_t first = cells.find_first_not_of(' '), last = cells.find_last_not_of(' ');
      if (first != Bytes::npos)
        for (size_t c = first; c <= last; ++c) high[c] = true;
    }
    // Trailing spaces are left off, but the loop below moves the end out again for links that lie
    // in them.
    size_t end = cells.size();
    while (end > 0 && cells[end - 1] == ' ') --end;
    if (g)
      for (size_t k = 0; k < g->links.size(); ++k) {
        const LinkRecord& l = g->links[k];
        if (!(l.flags & kReference)) continue;
        // The extent includes its last cell, as in Collect, and the limit keeps a link from
        // running past the arrays. Where two references overlap, the later one owns the cells.
        for (size_t c = l.column; c <= static_cast<size_t>(l.column) + l.extent && c < kLineCells; ++c) {
          link[c] = static_cast<int>(k);
          end = std::max(end, c + 1);
        }
      }
    std::string line;
    size_t c = 0;
    while (c < end) {
      // With a link on cells 4 to 6 of a plain line of ten, the runs are 0 to 3, 4 to 6 and 7 to
      // 9. A link that reaches beyond the highlighted cells splits there and comes out as two
      // adjacent links.
      size_t run = c;
      while (run < end && link[run] == link[c] && high[run] == high[c]) ++run;
      std::string text;
      // A run may go beyond the stored line when a link does; those cells are written as spaces.
      for (size_t k = c; k < run; ++k) text += Cell(k < cells.size() ? static_cast<uint8_t>(cells[k]) : ' ');
      // A link takes precedence over the highlight, which colours the remaining cells.
      if (link[c] >= 0) {
        const LinkRecord& l = g->links[static_cast<size_t>(link[c])];
        std::string title;
        line += LinkHtml(l.label, l.target, l.flags, &t, text, title);
      } else if (high[c]) {
        line += "<span class=\"hl\">" + text + "</span>";
      } else {
        line += text;
      }
      c = run;
    }
    if (!ids.empty())
      line = "<span id=\"" + ids.substr(0, ids.size() - 1) + "\">" + (line.empty() ? " " : line) + "</span>";
    body += line + "\n";
  }
  return Page(SiteShown(t.name), body + "</pre>\n</section>\n</main>\n");
}

std::string Exporter::PictureHtml(const PicturePage& p) {
  const std::string shown = SiteShown(p.name);
  // A picture the viewer refuses still has a page, with the reason in place of the image, so its
  // entry in the index leads somewhere.
  if (!p.shown)
    return Page(shown, "<main>\n<p class=\"refused\">" + Html(shown) + ": " + Html(p.why) + "</p>\n</main>\n");
  std::string body = "<main>\n<p><img src=\"" + Html(SiteHref(Stem(p.name) + ".png")) + "\" width=\"" +
                     std::to_string(p.picture.width) + "\" height=\"" + std::to_string(p.picture.height) + "\" alt=\"" +
                     Html(shown) + "\"" + (p.picture.areas.empty() ? "" : " usemap=\"#hotareas\"") + "></p>\n";
  if (!p.picture.areas.empty()) {
    body += "<map name=\"hotareas\">\n";
    for (const RenderedArea& a : p.picture.areas) {
      // The area's right and bottom edges belong to it, while the map's coordinates end one
      // further. In a picture 640 wide, 99 becomes 100, and both 639 and 700 become 640. Left and
      // top are raised to 0 when negative.
      const int right = std::min(a.right, p.picture.width - 1) + 1,
                bottom = std::min(a.bottom, p.picture.height - 1) + 1;
      const std::string coords = std::to_string(std::max(a.left, 0)) + "," + std::to_string(std::max(a.top, 0)) + "," +
                                 std::to_string(right) + "," + std::to_string(bottom);
      std::string why;
      std::string href;
      // An area that is not a reference has neither address nor reason and is written as leading
      // nowhere.
      if (a.flags & kReference) {
        const qor::LinkKind kind = qor::ClassifyLink(a.flags, a.label, a.target).kind;
        if (kind == qor::LinkKind::kExit)
          why = "&Ende";
        else if (kind == qor::LinkKind::kProgram)
          why = Shown(a.target);
        else
          href = Href(a.label, a.target, a.flags, nullptr, p.name, why);
      }
      // Every area has a text for those who cannot see the picture; an inert
      // one says that it leads nowhere.
      const std::string alt = Html(Shown(!a.caption.empty() ? a.caption : !a.target.empty() ? a.target : why));
      // The alt text is already escaped; the reason and the address are escaped here.
      body += "<area shape=\"rect\" coords=\"" + coords + "\"" +
              (href.empty() ? " nohref alt=\"" + alt + "\" title=\"" + Html(why) + "\""
                            : " href=\"" + Html(href) + "\" alt=\"" + alt + "\"") +
              ">\n";
    }
    body += "</map>\n";
  }
  return Page(shown, body + "</main>\n");
}

// The order matters: the file service must be in use before a name is resolved, the permitted
// folders must be known before Collect follows links, and Collect must finish before the first
// page is made.
ExportResult Exporter::Run(const std::string& start) {
  FilesInUse use(files_);
  // "BOOK" becomes "BOOK.TXT"; a name with a dot is taken as it is.
  startName_ = start.find('.') == std::string::npos ? start + ".TXT" : start;
  if (!qor::FileExists(startName_)) {
    // The result then holds this one error and no files.
    result_.diagnostics.push_back({Severity::Error, startName_, 0, 0, "file not found: the text does not exist"});
    return std::move(result_);
  }
  std::string startHost;
  qor::ResolveDosName(startName_, startHost);
  // The start's own folder is always permitted, so links between neighbouring files need no
  // option.
  confinement_.AddFolder(qor::ParentOf(startHost));
  confinement_.AddFolder(files_.CurrentDirectory());  // where the viewer starts: -C
  for (const std::string& folder : options_.folders) confinement_.AddFolder(folder);
  if (options_.allowOutside) confinement_.AllowEverything();
  // The viewer's colours, with the directory's QOR.COL when it has one.
  qor::SetMonochromeDisplay(false);
  qor::SetDefaultColours();
  // A section's 82ch are the 80 cells of a line and the padding of 1ch on either side of the pre.
  // ReadingCss comes last, so that where its rules weigh the same as those above, its own apply.
  const std::string css = "body { margin: 0; " + Css({7, 0}) +
                          " font-family: \"DejaVu Sans Mono\", monospace; font-size: 16px; }\n"
                          "nav { padding: 4px 1ch; " +
                          Css(qor::Colour(qor::MenuColour)) +
                          " }\n"
                          "nav a { color: inherit; }\n"
                          "main { padding: 8px 1ch; }\n"
                          "section.part { margin: 0 0 8px; " +
                          Css(qor::Colour(qor::TextColour)) +
                          " width: 82ch; }\n"
                          "pre { margin: 0; padding: 4px 1ch; font: inherit; line-height: 20px; }\n"
                          ".hl { " +
                          Css(qor::Colour(qor::HighlightColour)) +
                          " }\n"
                          ".link { " +
                          Css(qor::Colour(qor::LinkColour)) +
                          " text-decoration: none; }\n"
                          "a.link:hover, a.link:focus { " +
                          Css(qor::Colour(qor::SelectedLinkColour)) +
                          " outline: none; }\n"
                          ".inert { cursor: not-allowed; }\n"
                          ".refused { " +
                          Css(qor::Colour(qor::ErrorColour)) +
                          " padding: 4px 1ch; }\n"
                          "img { display: block; image-rendering: pixelated; }\n" +
                          ReadingCss();
  Collect(startName_);
  std::string index = "<main class=\"index\">\n<h1>" + Html(SiteShown(startName_)) + "</h1>\n<ul>\n";
  // The texts in the book's order, each with its title, for the links between neighbours.
  std::vector<const TextPage*> book;
  for (const std::string& key : order_)
    if (texts_.count(key)) book.push_back(&texts_[key]);
  // Each text's position among the texts alone, so the links to the previous and next page pass
  // over pictures.
  std::map<const TextPage*, size_t> place;
  for (size_t i = 0; i < book.size(); ++i) place[book[i]] = i;
  auto titleOf = [this](const TextPage& t) { return TextTitle(t.lines, t.groups, SiteShown(t.name)); };
  for (const std::string& key : order_) {
    if (texts_.count(key)) {
      const TextPage& t = texts_[key];
      const size_t at = place[&t];
      // Null at either end of the book, which gives BookNavigation an empty href. The middle one
      // of three texts has position 1 and gets book[0] and book[2].
      const TextPage* before = at > 0 ? book[at - 1] : nullptr;
      const TextPage* after = at + 1 < book.size() ? book[at + 1] : nullptr;
      // Set just before TextHtml, whose call to Page uses them up.
      pageTitle_ = titleOf(t);
      bookNavigation_ = BookNavigation(before ? PageHref(before->name) : "", before ? titleOf(*before) : "",
                                       after ? PageHref(after->name) : "", after ? titleOf(*after) : "");
      result_.files.push_back({Stem(t.name) + ".html", TextHtml(t), OutputKind::Text, {}, {}, {}});
      ++result_.texts;
      index += "<li><a href=\"" + Html(PageHref(t.name)) + "\">" + Html(SiteShown(t.name)) + "</a></li>\n";
      continue;
    }
    const PicturePage& p = pictures_[key];
    result_.files.push_back({Stem(p.name) + ".html", PictureHtml(p), OutputKind::Text, {}, {}, {}});
    index += "<li><a href=\"" + Html(PageHref(p.name)) + "\">" + Html(SiteShown(p.name)) + "</a> (Bild)</li>\n";
    // No PNG is made for a refused picture, and its page names none.
    if (!p.shown) continue;
    Bytes png;
    std::string why;
    const std::string pngName = Stem(p.name) + ".png";
    if (EncodePng(p.picture.width, p.picture.height, p.picture.rgb, png, why)) {
      result_.files.push_back({pngName, png, OutputKind::Picture, {}, {}, {}});
      ++result_.pictures;
    } else {
      // The picture's page stays in the result, and the export goes on with the next entry.
      result_.diagnostics.push_back({Severity::Error, SiteShown(p.name), 0, 0, "cannot write its PNG: " + why});
    }
  }
  // Made after the loop, which fills the list. The last text's title has been cleared by then, so
  // the page is titled "Index".
  result_.files.push_back({"index.html", Page("Index", index + "</ul>\n</main>\n"), OutputKind::Text, {}, {}, {}});
  result_.files.push_back({"qor.css", css, OutputKind::Configuration, {}, {}, {}});
  result_.startPage = Stem(startName_) + ".html";
  return std::move(result_);
}

}  // namespace

// A new exporter for each call, so names, warnings and pages of one export do not reach the next.
ExportResult ExportHtml(DocumentFiles& files, const std::string& startName, const ExportOptions& options) {
  return Exporter(files, options).Run(startName);
}

}  // namespace qordoc
