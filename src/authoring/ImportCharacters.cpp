/*
 * Brings imported UTF-8 text into characters that code page 437 can show and measures it in cells.
 * Clean decodes one character at a time, keeps it, replaces it or drops it, and records
 * replacements in the messages of the import. The other helpers work on the bytes directly and
 * count a cell for each byte that does not continue a character.
 */
#include "authoring/ImportCharacters.h"

#include <cstdio>

#include "base/Cp437.h"

namespace qordoc {

// Characters typed for glyphs code page 437 lacks, in the forms it has.
const char* Transliteration(char32_t c) {
  // An empty string drops the character; null means there is no substitute, and Clean then writes
  // '?'.
  switch (c) {
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x201F:
    case 0x2033: return "\"";  // „ “ ” ‟ ″
    case 0x201A: return ",";   // ‚
    case 0x2018:
    case 0x2019:
    case 0x201B:
    case 0x2032:
    case 0x00B4:
    case 0x0060: return "'";  // ‘ ’ ‛ ′ ´
    case 0x2013:
    case 0x2014:
    case 0x2212:
    case 0x2010:
    case 0x2011: return "-";  // – — − ‐ ‑
    case 0x20AC: return "EUR";
    case 0x2026: return "...";
    case 0x00A9: return "(c)";
    case 0x00AE: return "(R)";
    case 0x2122: return "(TM)";
    case 0x2192: return "->";  // the glyph of 0x1A, which would end the text
    case 0x266A: return "";    // the glyph of 0x0D
    case 0x25D9: return "";    // the glyph of 0x0A
    case 0x2190: return "<-";
    case 0x00D7: return "x";
    case 0x2009:
    case 0x202F:
    case 0x200A: return " ";
    case 0x200B:
    case 0xFEFF:
    case 0x00AD: return "";
    default: return nullptr;
  }
}

// f.messages must be set before the call, since replacements and faults are recorded there.
std::string Clean(FileImport& f, std::string_view text, int column) {
  std::string out;
  size_t i = 0;
  int cells = column;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t c = qor::DecodeUtf8(text, i);
    // Counts dropped characters as well, so the columns in the notes match the text passed in.
    const int here = cells++;
    if (qor::MalformedUtf8(text, start, i, c)) {
      if (!f.noted["malformed"]) f.Warn("malformed UTF-8 written as '?'", here);
      f.noted["malformed"] = true;
      out += '?';
      continue;
    }
    // A tab becomes a single blank here; ExpandTabs has to run earlier where the columns matter.
    if (c == '\t' || c == '\r' || c == '\n') {
      out += ' ';
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    const int byte = qor::UnicodeToCp437(c);
    // The glyphs of the bytes that end a line or the text are not kept as such.
    if (byte >= 0 && byte != 0x0A && byte != 0x0D && byte != 0x1A) {
      qor::AppendUtf8(out, c);
      continue;
    }
    const char* replacement = Transliteration(c);
    const std::string key(text.substr(start, i - start));
    // Every use is counted, but only the first in a file gets a note: a second euro sign raises
    // the count and adds no message.
    ++f.messages->transliterated;
    if (!f.noted[key]) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      f.messages->transliterations.push_back(
          {Severity::Warning, f.file, f.line, here,
           "'" + key + "' (" + code + ")" +
               (byte >= 0 ? " is the glyph of a byte that ends a line or the text for the viewer"
                          : " has no code page 437 form") +
               "; written as '" + (replacement ? replacement : "?") + "'"});
      f.noted[key] = true;
    }
    out += replacement ? replacement : "?";
  }
  return out;
}

size_t Cells(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Never splits a character: two cells of "aéb" end at byte 3, because é takes two bytes.
size_t BytesOfCells(std::string_view utf8, size_t cells) {
  size_t at = 0;
  for (size_t n = 0; n < cells && at < utf8.size(); ++n) {
    ++at;
    while (at < utf8.size() && (static_cast<uint8_t>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

// "a[1]" becomes "a\[1\]". Escaping twice would escape the backslashes as well.
std::string Escaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

std::string ExpandTabs(std::string_view line) {
  std::string out;
  size_t cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      // Writes at least one blank: a tab after two cells gives six, a tab at cell 8 gives eight.
      do {
        out += ' ';
      } while (++cells % 8);
      continue;
    }
    out += line[i];
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++cells;
  }
  return out;
}

// Changes ASCII letters only, so the bytes of longer UTF-8 characters stay intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace qordoc
