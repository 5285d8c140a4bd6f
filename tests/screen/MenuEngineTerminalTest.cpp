// The Alt key as a terminal sends it reaches the menus: bytes through the
// terminal's input parser and frame producer into MenuSelect.
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/TerminalConsole.h"
#include "platform/terminal/TerminalInputParser.h"
#include "screen/MenuEngineFixture.h"

namespace qor {
namespace {

class MenuEngineTerminalTest : public test::MenuBarTest {
 protected:
  // Queues the polls that the terminal's bytes make.
  void Type(std::string_view bytes) {
    std::vector<TerminalEvent> events;
    ParseTerminalInput(parser, bytes, events);
    std::deque<PollFrame> frames;
    for (const TerminalEvent& e : events) FramesForEvent(producer, e, frames);
    for (const PollFrame& f : frames) console.Raw(f);
  }
  TerminalInputState parser;
  FrameProducerState producer;
};

TEST_F(MenuEngineTerminalTest, F9StandsForALoneAltTap) {
  Type("\x1b[20~");
  console.Check([&] {
    EXPECT_TRUE(TitleHighlighted(3)) << "Datei highlighted";
    EXPECT_EQ(AttributeAt(2, 0), test::Attr(MenuBarHotkeyColour));
    EXPECT_FALSE(DateiOpen());
  });
  Type("\r");
  console.Check([&] { EXPECT_TRUE(DateiOpen()); });
  Type("\r");
  EXPECT_EQ(Select(), (MenuChoice{1, 1}));
}

TEST_F(MenuEngineTerminalTest, AltLetterAsEscapeAndLetterOpensItsMenu) {
  for (const char* bytes : {"\x1b"
                            "d",
                            "\x1b"
                            "S"}) {
    SCOPED_TRACE(bytes + 1);
    const bool datei = bytes[1] == 'd';
    Type(bytes);
    console.Check([&] {
      EXPECT_EQ(DateiOpen(), datei);
      EXPECT_EQ(SetupOpen(), !datei);
    });
    Type(datei ? "e" : "a");
    EXPECT_EQ(Select(), datei ? (MenuChoice{1, 5}) : (MenuChoice{2, 4}));
  }
}

}  // namespace
}  // namespace qor
