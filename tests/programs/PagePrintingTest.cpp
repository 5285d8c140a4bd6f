// Printing the page on the screen with P: what reaches the printer, the
// box that says so, and the printer-error prompt with its two choices.
#include "programs/PagePrinting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "platform/Machine.h"
#include "platform/Printer.h"
#include "screen/Input.h"
#include "support/IndexBuilder.h"
#include "support/MemoryPrinter.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

constexpr char kPrinting[] = "Die Seite wird gedruckt.";
constexpr char kDone[] = "Fertig. Bitte Taste drücken.";
constexpr char kErrorTitle[] = " Druckerfehler !! ";

// The popup's rows: entry 1 "Druck abbrechen", entry 2 "Druck fortsetzen".
constexpr int kPopupColumn = 36, kAbortRow = 11, kContinueRow = 12;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A link index without links; line flags 0x0002 mark a section break.
std::string IndexWithBreakAt(int lines, int breakLine) {
  test::IndexBuilder index;
  for (int i = 1; i <= lines; ++i) index.Group(i == breakLine ? 0x0002 : 0).End();
  return index.bytes;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Zeile " + std::to_string(i));
  return lines;
}

std::string Printed(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out + "\f";
}

class PagePrintingTest : public ::testing::Test {
 protected:
  test::ProgramHarness program;
  MemoryPrinter printer;

  PagePrintingTest() {
    ResetPagePrinting();
    InstallPrinter(&printer);
  }
  ~PagePrintingTest() override {
    InstallPrinter(nullptr);
    ResetPagePrinting();
  }

  void SetText(const std::vector<std::string>& lines) { program.files.AddFile("/SEITE.ZXT", Lines(lines)); }

  // Code page 437 cells of the shown screen, as UTF-8.
  std::string Cells(int x, int y, int count) const {
    std::string cp;
    for (int i = 0; i < count; ++i) cp += static_cast<char>(program.console.Shown().cells[y * 160 + (x + i) * 2]);
    return Cp437ToUtf8(cp);
  }
  bool Shows(const std::string& text) const { return program.ScreenContains(text); }
  bool PromptShown() const { return Shows(kErrorTitle) && Shows("Druck abbrechen") && Shows("Druck fortsetzen"); }

  // Notes at a step of the script whether the prompt is up.
  void ExpectPrompt(bool shown, const char* what) {
    program.console.Check([this, shown, what] {
      EXPECT_EQ(PromptShown(), shown) << what << "\n" << program.ScreenDump();
    });
  }
  void ExpectDone(const char* what) {
    program.console.Check([this, what] {
      EXPECT_TRUE(Shows(kDone)) << what << "\n" << program.ScreenDump();
      EXPECT_FALSE(PromptShown()) << what;
    });
  }
};

TEST_F(PagePrintingTest, ThePageGoesOutAsItsLinesThenAFormFeed) {
  const std::string full(80, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int breakLine;  // 1-based, 0 for none
    std::function<void(MemoryConsole&)> before;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the third line is a section break", {"eins", "zwei", "drei", "vier"}, 3, nullptr, Printed({"eins", "zwei"})},
      {"a full line in full, a short one without trailing blanks", {full, "kurz"}, 0, nullptr, Printed({full, "kurz"})},
      {"code page 437 bytes as they are",
       {"Gr\x81\xE1"
        "e \x10 Ende"},
       0,
       nullptr,
       Printed({"Gr\x81\xE1"
                "e \x10 Ende"})},
      {"one page of a long text", Numbered(25), 0, nullptr, Printed(Numbered(20))},
      {"the last page with 7 lines left", Numbered(27), 0, [](MemoryConsole& c) { c.Extended(kScanPgDn); },
       Printed({"Zeile 21", "Zeile 22", "Zeile 23", "Zeile 24", "Zeile 25", "Zeile 26", "Zeile 27"})},
      {"the empty page: its one empty line", {}, 0, nullptr, "\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    MemoryPrinter memory;
    ResetPagePrinting();
    InstallPrinter(&memory);
    run.files.AddFile("/SEITE.ZXT", Lines(c.lines));
    if (c.breakLine) run.files.AddFile("/SEITE.QDA", IndexWithBreakAt(static_cast<int>(c.lines.size()), c.breakLine));
    run.console.Idle();
    if (c.before) c.before(run.console);
    run.console.Key('p');
    run.console.Idle();
    run.console.Check([&] {
      EXPECT_TRUE(run.ScreenContains(kPrinting)) << run.ScreenDump();
      EXPECT_TRUE(run.ScreenContains(kDone));
      EXPECT_EQ(memory.bytes, c.expected);
      EXPECT_EQ(memory.initialisations, 1);
      EXPECT_EQ(memory.jobsEnded, 1) << "the job is handed over before the box says it is done";
    });
    run.console.Key(' ');
    run.console.Idle();
    run.console.Check([&] { EXPECT_FALSE(run.ScreenContains(kPrinting)) << "the box is gone"; });
    EXPECT_FALSE(run.Run(c.lines.empty() ? std::vector<std::string>{} : std::vector<std::string>{"SEITE.ZXT"}));
    EXPECT_TRUE(run.console.ScriptDone());
  }
  InstallPrinter(&printer);
}

TEST_F(PagePrintingTest, TheBoxWaitsForAKeyAndGivesThePageBack) {
  SetText({"Text der Seite"});
  bool boxWhilePrinting = false;
  printer.onSend = [&](uint8_t) {
    if (printer.offered == 1) boxWhilePrinting = Shows(kPrinting) && Shows("Bitte warten.") && !Shows(kDone);
  };
  program.console.Idle();
  std::string before;
  program.console.Check([&] { before = program.ScreenDump(); });
  program.console.Key('P');
  program.console.Idle(2);
  ExpectDone("still waiting for a key");
  program.console.Check([&] {
    EXPECT_EQ(Cells(20, 9, 1), "╔") << program.ScreenDump();
    EXPECT_EQ(Cells(59, 15, 1), "╝");
    EXPECT_EQ(Cells(27, 11, 24), kPrinting);
    EXPECT_EQ(Cells(25, 13, 28), kDone) << "written over \"Bitte warten.\"";
    EXPECT_EQ(program.console.Attribute(27, 11), 0x4E) << "yellow on red";
    EXPECT_EQ(program.console.Attribute(20, 9), 0x4E);
  });
  program.console.Extended(kScanF10);
  program.console.Idle();
  program.console.Check([&] {
    EXPECT_EQ(program.ScreenDump(), before);
    EXPECT_FALSE(program.console.Shown().cursorVisible) << "no text cursor on the page";
  });
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_TRUE(program.console.ScriptDone());
  EXPECT_TRUE(boxWhilePrinting) << "the box is on the screen while the page goes out";
}

TEST_F(PagePrintingTest, AbortingWhileOffLineSendsNothing) {
  SetText({"eins", "zwei"});
  printer.ready = false;
  program.console.Idle();
  program.console.Key('p');
  program.console.Idle();
  ExpectPrompt(true, "off line: the prompt comes at once");
  program.console.Check([&] {
    EXPECT_EQ(Cells(29, 10, 22), "┌─ Druckerfehler !! ─┐") << "the title centred in the frame\n"
                                                           << program.ScreenDump();
    EXPECT_EQ(Cells(32, kAbortRow, 15), "Druck abbrechen");
    EXPECT_EQ(Cells(32, kContinueRow, 16), "Druck fortsetzen");
  });
  program.console.Key(kKeyEsc);
  program.console.Idle();
  ExpectPrompt(true, "ESC does not leave the prompt");
  program.console.Key('a');
  program.console.Idle();
  ExpectDone("abort leads straight to the end");
  program.console.Key(' ');
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_EQ(printer.bytes, "");
  EXPECT_EQ(printer.offered, 0);
}

TEST_F(PagePrintingTest, ContinuingRetriesUntilThePrinterIsBack) {
  SetText({"eins", "zwei"});
  printer.ready = false;
  program.console.Idle();
  program.console.Key('p');
  program.console.Idle();
  ExpectPrompt(true, "first");
  program.console.Key('f');
  program.console.Idle();
  ExpectPrompt(true, "still off line: again");
  program.console.Check([&] { printer.ready = true; });
  program.console.Click(kPopupColumn, kContinueRow);
  program.console.Idle();
  ExpectDone("back on line");
  program.console.Key(' ');
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_EQ(printer.bytes, Printed({"eins", "zwei"}));
}

TEST_F(PagePrintingTest, ARefusedCharacterIsSentAgainNotSkipped) {
  SetText({"abcdef"});
  printer.acceptBeforeFailing = 3;
  program.console.Idle();
  program.console.Key('p');
  program.console.Idle();
  ExpectPrompt(true, "the fourth character was refused");
  program.console.Check([&] {
    EXPECT_EQ(printer.bytes, "abc");
    printer.ready = true;
  });
  program.console.Key('F');
  program.console.Idle();
  ExpectDone("continued");
  program.console.Key(' ');
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_EQ(printer.bytes, Printed({"abcdef"}));
}

TEST_F(PagePrintingTest, AbortingMidPageSkipsTheRest) {
  SetText({"abcdef", "ghi"});
  printer.acceptBeforeFailing = 2;
  program.console.Idle();
  program.console.Key('p');
  program.console.Idle();
  ExpectPrompt(true, "refused");
  program.console.Click(kPopupColumn, kAbortRow);
  program.console.Idle();
  ExpectDone("aborted");
  program.console.Key(' ');
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_EQ(printer.bytes, "ab") << "no line end, no form feed after the abort";
  EXPECT_EQ(printer.jobsEnded, 1) << "what was sent is still handed over";
}

TEST_F(PagePrintingTest, AJobTheHostRefusesIsAPrinterError) {
  struct Case {
    const char* what;
    uint8_t choice;
    int jobsEnded;
  };
  for (const Case& c : {Case{"abort", 'a', 1}, Case{"continue offers the job again", 'f', 2}}) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    MemoryPrinter memory;
    memory.jobAccepted = false;
    ResetPagePrinting();
    InstallPrinter(&memory);
    run.files.AddFile("/SEITE.ZXT", "eins\r\n");
    run.console.Idle();
    run.console.Key('p');
    run.console.Idle();
    run.console.Check([&] {
      EXPECT_TRUE(run.ScreenContains(kErrorTitle)) << run.ScreenDump();
      EXPECT_FALSE(run.ScreenContains(kDone));
      memory.jobAccepted = true;
    });
    run.console.Key(c.choice);
    run.console.Idle();
    run.console.Check([&] { EXPECT_TRUE(run.ScreenContains(kDone)) << run.ScreenDump(); });
    run.console.Key(' ');
    EXPECT_FALSE(run.Run({"SEITE.ZXT"}));
    EXPECT_EQ(memory.jobsEnded, c.jobsEnded);
    EXPECT_EQ(memory.bytes, Printed({"eins"}));
  }
  InstallPrinter(&printer);
}

TEST_F(PagePrintingTest, ASecondJobStartsAfreshAfterAnAbort) {
  SetText({"eins"});
  printer.ready = false;
  program.console.Idle();
  program.console.Key('p');
  program.console.Idle();
  program.console.Key('a');
  program.console.Idle();
  program.console.Key(' ');
  program.console.Check([&] { printer.ready = true; });
  program.console.Key('p');
  program.console.Idle();
  ExpectDone("second job");
  program.console.Key(' ');
  EXPECT_FALSE(program.Run({"SEITE.ZXT"}));
  EXPECT_EQ(printer.bytes, Printed({"eins"}));
  EXPECT_EQ(printer.initialisations, 2);
}

TEST_F(PagePrintingTest, AfterFertigTheBoxNamesWhereThePageWent) {
  const std::string longPath = "/home/benutzer/ein/sehr/langes/verzeichnis/QOR.PRN";
  struct Case {
    const char* what;
    PrinterDestination destination;
    std::string line;  // the box's row 3, trimmed; "" for none
  };
  const std::vector<Case> cases = {
      {"a file", {PrinterDestination::kFile, "/home/benutzer/QOR.PRN"}, "Datei: /home/benutzer/QOR.PRN"},
      {"a device", {PrinterDestination::kFile, "/dev/usb/lp0"}, "Datei: /dev/usb/lp0"},
      {"a command", {PrinterDestination::kCommand, "lp -d büro"}, "Befehl: lp -d büro"},
      {"a long file name keeps its end",
       {PrinterDestination::kFile, longPath},
       "Datei: ..." + longPath.substr(longPath.size() - 26)},
      {"a long command keeps its start",
       {PrinterDestination::kCommand, "lpr -P drucker -o media=A4 -o sides=two"},
       "Befehl: lpr -P drucker -o media=A..."},
      {"no destination known", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    MemoryPrinter memory;
    memory.destination = c.destination;
    ResetPagePrinting();
    InstallPrinter(&memory);
    run.files.AddFile("/SEITE.ZXT", "eins\r\n");
    bool shownWhilePrinting = false;
    memory.onSend = [&](uint8_t) { shownWhilePrinting = shownWhilePrinting || run.ScreenContains("Datei:"); };
    run.console.Idle();
    run.console.Key('p');
    run.console.Idle();
    run.console.Check([&] {
      std::string row = run.console.Cells(21, 12, 38);
      const size_t first = row.find_first_not_of(' ');
      row = first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1);
      EXPECT_EQ(row, c.line) << run.ScreenDump();
      EXPECT_TRUE(run.ScreenContains(kDone));
      if (!c.line.empty()) {
        const int cells = static_cast<int>(Utf8ToCp437(c.line).size());
        EXPECT_EQ(run.console.Cells(20 + 19 - cells / 2, 12, 1), c.line.substr(0, 1)) << "centred as the other lines";
      }
    });
    run.console.Key(' ');
    EXPECT_FALSE(run.Run({"SEITE.ZXT"}));
    EXPECT_FALSE(shownWhilePrinting) << "only after the page went out";
  }
  InstallPrinter(&printer);
}

TEST_F(PagePrintingTest, GivingUpTellsThePrinterAndContinuingDoesNot) {
  struct Case {
    const char* what;
    int acceptBeforeFailing;  // 0: off line from the start
    bool jobAccepted;
    uint8_t choice;
    int jobsAborted;
  };
  const std::vector<Case> cases = {
      {"abort while off line", 0, true, 'a', 1},
      {"abort mid-page", 2, true, 'a', 1},
      {"abort at the end of the job", -1, false, 'a', 1},
      {"continue", 2, true, 'f', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    MemoryPrinter memory;
    memory.ready = c.acceptBeforeFailing != 0;
    memory.acceptBeforeFailing = c.acceptBeforeFailing > 0 ? c.acceptBeforeFailing : 0;
    memory.jobAccepted = c.jobAccepted;
    ResetPagePrinting();
    InstallPrinter(&memory);
    run.files.AddFile("/SEITE.ZXT", "abcdef\r\n");
    run.console.Idle();
    run.console.Key('p');
    run.console.Idle();
    run.console.Check([&] {
      EXPECT_TRUE(run.ScreenContains(kErrorTitle)) << run.ScreenDump();
      memory.ready = true;
      memory.jobAccepted = true;
    });
    run.console.Key(c.choice);
    run.console.Idle();
    run.console.Check([&] { EXPECT_TRUE(run.ScreenContains(kDone)) << run.ScreenDump(); });
    run.console.Key(' ');
    EXPECT_FALSE(run.Run({"SEITE.ZXT"}));
    EXPECT_EQ(memory.jobsAborted, c.jobsAborted);
  }
  InstallPrinter(&printer);
}

}  // namespace
}  // namespace qor
