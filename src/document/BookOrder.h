#pragma once
// A book's order: the texts (and their parts) in the order its table of
// contents lists them, kept in a small side file beside the texts, so that
// the viewer can go to the next and the previous one. The text files and
// their indexes stay as they are.
//
// The side file "BUCH.ORD", code page 437, lines ending in CR LF: first the
// line "QOR Reihenfolge 1", then one line for each place of the book, in
// order: the text's name as a link names it, seen from the side file's
// directory, and, after one blank, the name of an anchor in it (none: the
// text's start). Empty lines are passed over; a line with a name over 51 or
// an anchor over 21 characters is not taken.
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr std::string_view kBookOrderFileName = "BUCH.ORD";
inline constexpr std::string_view kBookOrderHeader = "QOR Reihenfolge 1";

struct BookPlace {
  std::string text;   // e.g. "EINS.ZXT"
  std::string label;  // an anchor in it, or empty for its start
  bool operator==(const BookPlace&) const = default;
};
using BookOrder = std::vector<BookPlace>;

// The side file's bytes; false (and nothing taken) without its header line.
bool ParseBookOrder(std::string_view bytes, BookOrder& order);
std::string FormatBookOrder(const BookOrder& order);

// What the order is made from: a built text's lines and its references.
struct BookReference {
  size_t line = 0;  // index into the lines
  std::string label;
  std::string target;  // upper case; empty for one into the same text
  bool sameDocument = false;
  bool runProgram = false;
};
struct BookText {
  std::string name;  // as the build names it, e.g. "EINS.ZXT"
  std::vector<std::string> lines;
  std::vector<BookReference> references;  // in line order, then column order
};

// A text's table of contents: for the text named SUMMARY.ZXT (imported
// from an mdBook SUMMARY.md) all its references to texts; for any other,
// the references on the lines that follow a line "Inhalt:" (as the importer
// writes it), blank lines after it passed over, up to the first line
// without a reference. Pictures, programs and "&Ende" are no places of a
// book.
BookOrder ContentsOf(const BookText& text);
// The book's order: SUMMARY.ZXT, or else the first text with a table of
// contents, then the places its table lists; a listed text with a table of
// its own has that table's places follow it. Each place once; empty when no
// text has a table of contents.
BookOrder BookOrderOf(const std::vector<BookText>& texts);

}  // namespace qor
