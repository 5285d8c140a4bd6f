#pragma once
// What the terminfo database says of a terminal type, read through
// ncurses' libtinfo (setupterm, tigetnum, tigetstr).
#include <string>

namespace qor {

struct TerminfoFacts {
  bool known = false;             // the database has an entry for the type
  int colours = -1;               // its "colors", -1 when it has none
  bool cursorAddressing = false;  // it has "cup"
};
TerminfoFacts LookUpTerminfo(const std::string& term);

// The terminal can show the full-screen program: TERM is set, is not
// "dumb", and its entry, where the database has one, addresses the cursor.
// A type the database does not know counts as able: today's terminals speak
// xterm's dialect, and ssh often brings names the host has no entry for.
bool TerminalCanAddressCursor(const std::string& term);

}  // namespace qor
