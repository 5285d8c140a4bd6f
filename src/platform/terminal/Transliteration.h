#pragma once
// Letters a locale's character set lacks, written as German writes them
// without them: ä ae, ö oe, ü ue, ß ss (capitals Ae, Oe, Ue; AE in a word
// in capitals), and ¼ ½ as 1/4 1/2 where the set has neither. A letter that
// takes two cells borrows the second from the next run of two blanks in
// its row, so that what stands behind that run (a box's frame, a column)
// keeps its place; a row with no such run is cut at its end.
#include <string_view>

#include "platform/TextScreen.h"

namespace qor {

enum class GlyphSet : uint8_t;

// The two or three ASCII characters a code page 437 byte is written as in
// glyphs, or empty when it takes one cell. next is the byte after it.
std::string_view LongForm(GlyphSet glyphs, uint8_t cp437, uint8_t next);

// The screen as glyphs shows it: every long form spelled out over the
// cells; the text cursor moved with its cell. True when anything changed.
bool TransliterateScreen(const TextScreen& screen, GlyphSet glyphs, TextScreen& out);

}  // namespace qor
