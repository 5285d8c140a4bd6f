// Saving the colours (G, "Farbwerte speichern") and the configuration
// ("Diese Konfiguration abspeichern") when the file cannot be written: a
// message names the file and the reason, and the old file stays.
#include "dialogs/SaveFailureMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Runs the program with scripted keys for three ways of saving, against a file store that refuses
// writes, and looks at the screen and the stored files. The two tables are crossed: each command
// meets each reason in a fresh harness, 3 times 5 runs. Keys, pauses and screen checks are queued
// first and take effect in that order once Run starts; the file contents are compared after it
// returns.
struct Reason {
  WriteError error;
  const char* text;
};
const Reason kReasons[] = {
    {WriteError::kDiskFull, "Der Datenträger ist voll."},
    {WriteError::kReadOnly, "Der Datenträger ist schreibgeschützt."},
    {WriteError::kNoPermission, "Keine Schreibberechtigung im Verzeichnis."},
    {WriteError::kNoDirectory, "Das Verzeichnis gibt es nicht."},
    {WriteError::kOther, "Fehler beim Schreiben."},
};

struct Command {
  const char* what;
  const char* file;  // host path
  std::function<void(MemoryConsole&)> save;
};
const Command kCommands[] = {
    {"the key G", "/QOR.COL", [](MemoryConsole& c) { c.Key('G'); }},
    {"Setup, Farbwerte speichern", "/QOR.COL",
     [](MemoryConsole& c) {
       c.AltKey('s');
       c.Key('s');
     }},
    {"Diese Konfiguration abspeichern", "/QOR.SET",
     [](MemoryConsole& c) {
       c.Key('a');
       // The entry is chosen by its position, four steps down, so a change in the order of the
       // entries needs a new count here.
       for (int i = 0; i < 4; ++i) c.Extended(kScanDown);
       c.Key(kKeyEnter);
     }},
};

TEST(SaveFailureMessageTest, TheMessageNamesTheFileAndTheReasonAndTheOldFileStays) {
  // The literal is split because C is a hexadecimal digit and would be taken into the escape
  // before it. The file has 3 + 30 = 33 bytes.
  const std::string oldColours = std::string(
                                     "Q\x02"
                                     "C") +
                                 std::string(30, '\x07');
  // F is a hexadecimal digit too, hence the split. The 51 NULs are added by count, since a string
  // made from a plain literal stops at the first NUL.
  const std::string oldSettings = std::string(
                                      "Q\x02"
                                      "FTTF") +
                                  std::string(51, '\0');
  for (const Command& command : kCommands) {
    for (const Reason& reason : kReasons) {
      SCOPED_TRACE(std::string(command.what) + ": " + reason.text);
      test::ProgramHarness run;
      run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
      run.files.AddFile("/QOR.COL", oldColours);
      run.files.AddFile("/QOR.SET", oldSettings);
      run.files.failWrites = reason.error;
      // Drops the leading slash: "/QOR.COL" appears in the message as "QOR.COL".
      const std::string name = std::string(command.file + 1);
      run.console.Idle(2);
      command.save(run.console);
      run.console.Idle();
      run.console.Check([&] {
        EXPECT_TRUE(run.ScreenContains("Konnte " + name + " nicht speichern.")) << run.ScreenDump();
        EXPECT_TRUE(run.ScreenContains(reason.text));
        EXPECT_TRUE(run.ScreenContains("Eine vorhandene Datei bleibt unverändert."));
      });
      run.console.Key(kKeyEnter);
      run.console.Idle();
      run.console.Check([&] {
        EXPECT_FALSE(run.ScreenContains("nicht speichern")) << "the box is gone\n" << run.ScreenDump();
        EXPECT_FALSE(run.ScreenContains("Allgemeine Konfiguration")) << "the dialog closed as after F10";
        EXPECT_TRUE(run.ScreenContains("Haupttext"));
      });
      // Plays what was queued above. The checks capture by reference, so name and reason must live
      // until this returns.
      EXPECT_FALSE(run.Run({"haupt.zxt"}));
      std::string colours, settings;
      // Both files are compared whichever one the command writes, so damage to the other one shows
      // as well.
      ASSERT_TRUE(run.files.Contents("/QOR.COL", colours));
      ASSERT_TRUE(run.files.Contents("/QOR.SET", settings));
      EXPECT_EQ(colours, oldColours);
      EXPECT_EQ(settings, oldSettings);
    }
  }
}

TEST(SaveFailureMessageTest, ASuccessfulSaveSaysNothing) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.what);
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
    run.console.Idle(2);
    command.save(run.console);
    run.console.Idle();
    run.console.Check([&] {
      EXPECT_FALSE(run.ScreenContains("nicht speichern")) << run.ScreenDump();
      EXPECT_FALSE(run.ScreenContains("Allgemeine Konfiguration"));
    });
    EXPECT_FALSE(run.Run({"haupt.zxt"}));
    std::string saved;
    // Neither file was added beforehand, so finding it proves that the save took place; a missing
    // message alone would also fit keys that never reached the command.
    EXPECT_TRUE(run.files.Contents(command.file, saved));
  }
}

}  // namespace
}  // namespace qor
