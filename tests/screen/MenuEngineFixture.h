#pragma once
// The menu bar of the program over the in-memory machine, for the menu
// engine, the menu definitions and the popup list.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "screen/Input.h"
#include "screen/MenuDefinitions.h"
#include "screen/MenuEngine.h"
#include "settings/ColourScheme.h"
#include "support/ProgramHarness.h"

namespace qor::test {

// A row of the live screen as UTF-8, trailing blanks dropped.
inline std::string LiveRow(int row) {
  std::string cp;
  for (int c = 0; c < kScreenColumns; ++c) cp += static_cast<char>(CharAt(c, row));
  std::string utf8 = Cp437ToUtf8(cp);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

inline std::string LiveText(int column, int row, int length) {
  std::string cp;
  for (int c = column; c < column + length; ++c) cp += static_cast<char>(CharAt(c, row));
  return Cp437ToUtf8(cp);
}

inline uint8_t Attr(ColourEntry e) { return Colour(e).Attribute(); }

class MenuBarTest : public ::testing::Test {
 protected:
  ProgramHarness machine;
  MemoryConsole& console = machine.console;

  void SetUp() override {
    InitInput(nullptr);
    EnableHintLine(true);
    SetStatusText("F1 : Hilfe   F10 : Ende");
    DefineMenus(MainMenus());
    OpenMenuBar();
  }

  // One call of MenuSelect over the script queued so far.
  MenuChoice Select() { return MenuSelect(event); }

  // The pull-down of "Datei" shows its first entry on screen row 2.
  static bool DateiOpen() { return LiveRow(2).find("Programminfo") != std::string::npos; }
  static bool SetupOpen() { return LiveRow(2).find("Farben ändern") != std::string::npos; }
  static bool TitleHighlighted(int column) { return AttributeAt(column, 0) == Attr(MenuBarColour); }

  InputEvent event;
};

}  // namespace qor::test
