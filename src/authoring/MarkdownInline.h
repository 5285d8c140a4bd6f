// The inline part of Markdown: a paragraph's text made into atoms (words,
// links, breaks) and the atoms laid out into lines of source. Every scan
// looks a bounded distance ahead or uses what one pass found, so that the
// time grows with the text, whatever brackets, backticks or tags it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/ImportCharacters.h"

namespace qordoc {

// One atom of a paragraph: a word, or a link that stays on one line.
struct Atom {
  std::string plain;  // the visible characters (cleaned UTF-8)
  std::string dest;   // a link's destination in source form; empty for a word
  bool spaceBefore = true;
  bool lineBreak = false;  // a forced line end, no characters
  size_t Cells() const { return qordoc::Cells(plain); }
};

// What the inline reader asks of the file it reads.
class InlineLinks {
 public:
  virtual ~InlineLinks() = default;
  // The destination of a link to url inside the set ("TEXT.ZXT#anker"), or
  // "" when the url leads outside it (a warning said so where it should).
  virtual std::string Destination(const std::string& url) = 0;
  // The picture a figure becomes ("BILD1.GIF"), or "" (said where it should).
  virtual std::string Figure(const std::string& url) = 0;
  // The url a reference label is defined as, or null.
  virtual const std::string* Definition(const std::string& label) = 0;
  // The number of the note that gives a web link's url.
  virtual int Note(const std::string& url) = 0;
};

// The atoms of a paragraph's text (its lines joined by blanks).
std::vector<Atom> ReadInline(FileImport& f, InlineLinks& links, std::string_view text);

// Atoms laid out into lines of at most width cells; a word longer than a
// line is broken, a link longer than a line becomes a link per word.
std::vector<std::vector<Atom>> WrapAtoms(const std::vector<Atom>& atoms, size_t width);
// A laid-out line as source, and its cells.
std::string LineSource(const std::vector<Atom>& line, size_t* cells = nullptr);

// The label of a reference as Markdown compares them: lower case, runs of
// blanks as one.
std::string ReferenceKey(std::string_view label);

bool WebAddress(const std::string& url);

}  // namespace qordoc
