#include "platform/terminal/TerminalDescription.h"

#include <unistd.h>

#include <cstdint>

// Last: these define the capability names (columns, lines, ...) as macros.
#include <curses.h>
#include <term.h>

namespace qor {

TerminfoFacts LookUpTerminfo(const std::string& term) {
  TerminfoFacts facts;
  if (term.empty()) return facts;
  int error = 0;
  // With an error variable, setupterm reports instead of printing or exiting.
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) return facts;
  facts.known = true;
  const int colours = tigetnum("colors");
  facts.colours = colours >= 0 ? colours : -1;
  const char* cup = tigetstr("cup");
  // (char*)-1 says "cup" is no string capability.
  facts.cursorAddressing = cup != nullptr && reinterpret_cast<intptr_t>(cup) != -1;
  del_curterm(cur_term);
  return facts;
}

bool TerminalCanAddressCursor(const std::string& term) {
  if (term.empty() || term == "dumb") return false;
  const TerminfoFacts facts = LookUpTerminfo(term);
  return !facts.known || facts.cursorAddressing;
}

}  // namespace qor
