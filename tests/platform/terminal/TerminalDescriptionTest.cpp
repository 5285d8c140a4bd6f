// The terminfo database as libtinfo reads it: colours and cursor addressing
// of the types ncurses-base installs, and which terminals can hold the
// full-screen program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/TerminalDescription.h"

namespace qor {
namespace {

TEST(TerminalDescription, FactsOfKnownTypes) {
  struct Case {
    const char* term;
    bool known;
    int colours;
    bool cursorAddressing;
  };
  const std::vector<Case> cases = {
      {"xterm", true, 8, true},  {"xterm-256color", true, 256, true}, {"linux", true, 8, true},
      {"vt100", true, -1, true}, {"dumb", true, -1, false},           {"qor-kein-solches-terminal", false, -1, false},
      {"", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminfoFacts f = LookUpTerminfo(c.term);
    EXPECT_EQ(f.known, c.known);
    EXPECT_EQ(f.colours, c.colours);
    EXPECT_EQ(f.cursorAddressing, c.cursorAddressing);
  }
}

TEST(TerminalDescription, WhichTerminalsCanHoldTheScreen) {
  struct Case {
    const char* term;
    bool able;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", true},
      {"vt100", true},
      {"qor-kein-solches-terminal", true},  // unknown here, as over ssh: taken for xterm's dialect
      {"dumb", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalCanAddressCursor(c.term), c.able) << c.term;
}

TEST(TerminalDescription, TheDatabaseNamedByTerminfoIsRead) {
  // An entry of our own, compiled by tic into a directory of our own: a
  // type without cursor addressing that the system database lacks.
  char pattern[] = "/tmp/qor-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string source = dir + "/qorprobe.src";
  FILE* f = std::fopen(source.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("qorprobe|a line printer for the test,\n\tcolors#2, cr=\\r,\n", f);
  std::fclose(f);
  const std::string compile = "TERMINFO=" + dir + " tic " + source + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0) << "tic (ncurses-bin) is needed";
  const char* before = std::getenv("TERMINFO");
  const std::string saved = before ? before : "";
  setenv("TERMINFO", dir.c_str(), 1);
  const TerminfoFacts probe = LookUpTerminfo("qorprobe");
  const bool able = TerminalCanAddressCursor("qorprobe");
  if (before)
    setenv("TERMINFO", saved.c_str(), 1);
  else
    unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(probe.known);
  EXPECT_EQ(probe.colours, 2);
  EXPECT_FALSE(probe.cursorAddressing);
  EXPECT_FALSE(able);
}

}  // namespace
}  // namespace qor
