// The OSC 52 sequence that copies to the terminal's clipboard, plain and
// through tmux's passthrough.
#include <gtest/gtest.h>

#include "platform/terminal/TerminalClipboard.h"

namespace qor {
namespace {

TEST(TerminalClipboard, Base64AsTheStandardGivesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\n", "//4K"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
}

TEST(TerminalClipboard, PlainAndInsideTmux) {
  EXPECT_EQ(ClipboardSequence("Grüße", false), "\x1b]52;c;R3LDvMOfZQ==\a");
  EXPECT_EQ(ClipboardSequence("Grüße", true), "\x1bPtmux;\x1b\x1b]52;c;R3LDvMOfZQ==\a\x1b\\")
      << "the ESC inside doubled, the whole in tmux's DCS";
}

}  // namespace
}  // namespace qor
