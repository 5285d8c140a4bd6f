#include "platform/terminal/TerminalDescription.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Last: these define the capability names (columns, lines, ...) as macros.
#include <curses.h>
#include <term.h>

namespace qor {

namespace {

// Where terminfo looks for a description besides its own places.
std::string TerminfoPlaces() {
  std::string places;
  for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
    const char* value = std::getenv(name);
    places += value ? value : "";
    places += '\n';
  }
  return places;
}

}  // namespace

TerminfoFacts LookUpTerminfo(const std::string& term) {
  // Start-up asks more than once; each look reads and parses the file.
  static std::string lastKey;
  static TerminfoFacts last;
  const std::string key = term + '\n' + TerminfoPlaces();
  if (!lastKey.empty() && key == lastKey) return last;
  TerminfoFacts facts;
  if (term.empty()) return facts;
  lastKey = key;
  last = facts;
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
  last = facts;
  return facts;
}

bool TerminalCanAddressCursor(const std::string& term) {
  if (term.empty() || term == "dumb") return false;
  const TerminfoFacts facts = LookUpTerminfo(term);
  return !facts.known || facts.cursorAddressing;
}

}  // namespace qor
