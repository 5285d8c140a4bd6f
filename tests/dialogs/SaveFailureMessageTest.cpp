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

struct Reason {
  WriteError error;
  const char* text;
};
// Each kind of write error has its own line of text. A new WriteError needs a row here, since the
// test below goes through this table and not through the enum.
const Reason kReasons[] = {
    {WriteError::kDiskFull, "Der Datenträger ist voll."},
    {WriteError::kReadOnly, "Der Datenträger ist schreibgeschützt."},
    {WriteError::kNoPermission, "Keine Schreibberechtigung im Verzeichnis."},
    {WriteError::kNoDirectory, "Das Verzeichnis gibt es nicht."},
    {WriteError::kOther, "Fehler beim Schreiben."},
};

// One way to start a save from the main screen. The function only queues keys, so it can be called
// before Run; the file is the one that this way writes.
struct Command {
  const char* what;
  const char* file;  // host path
  std::function<void(MemoryConsole&)> save;
};
// The first two ways write the same colour file, by key and through the menu. The third opens the
// configuration dialog with 'a' and goes down four times before Enter, so a line added to or taken
// from that dialog changes the count needed here.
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
       for (int i = 0; i < 4; ++i) c.Extended(kScanDown);
       c.Key(kKeyEnter);
     }},
};

TEST(SaveFailureMessageTest, TheMessageNamesTheFileAndTheReasonAndTheOldFileStays) {
  // The literal is split before the C because a \x escape takes in every hex digit that follows,
  // and C is one. The same holds for the F in the settings below. The sizes, 3 + 30 = 33 and 6 +
  // 51 = 57 bytes, are those a successful save produces.
  const std::string oldColours = std::string(
                                     "Q\x02"
                                     "C") +
                                 std::string(30, '\x07');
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
      // Set before Run, so every write in this run fails with this error. The old files are
      // already in place and have to survive it.
      run.files.failWrites = reason.error;
      // Skips the leading slash: "/QOR.COL" appears in the message as "QOR.COL".
      const std::string name = std::string(command.file + 1);
      run.console.Idle(2);
      command.save(run.console);
      run.console.Idle();
      run.console.Check([&] {
        EXPECT_TRUE(run.ScreenContains("Konnte " + name + " nicht speichern.")) << run.ScreenDump();
        EXPECT_TRUE(run.ScreenContains(reason.text));
        EXPECT_TRUE(run.ScreenContains("Eine vorhandene Datei bleibt unverändert."));
      });
      // Closes the message box. The checks that follow then need the page itself: a configuration
      // dialog still open behind the box would fail them.
      run.console.Key(kKeyEnter);
      run.console.Idle();
      run.console.Check([&] {
        EXPECT_FALSE(run.ScreenContains("nicht speichern")) << "the box is gone\n" << run.ScreenDump();
        EXPECT_FALSE(run.ScreenContains("Allgemeine Konfiguration")) << "the dialog closed as after F10";
        EXPECT_TRUE(run.ScreenContains("Haupttext"));
      });
      EXPECT_FALSE(run.Run({"haupt.zxt"}));
      std::string colours, settings;
      // The contents are read only after Run, when the queued save has taken place. They are
      // compared whole, so a file that was cut short or partly written is noticed.
      ASSERT_TRUE(run.files.Contents("/QOR.COL", colours));
      ASSERT_TRUE(run.files.Contents("/QOR.SET", settings));
      EXPECT_EQ(colours, oldColours);
      EXPECT_EQ(settings, oldSettings);
    }
  }
}

// A QOR.COL or QOR.SET that is a link to a device, to nothing, to a file the
// user may not write or to a file that is no colour or settings file (a
// downloaded folder's QOR.COL -> ~/.bashrc), or is itself no regular file:
// nothing is written, the names keep what they were, and the message says why.
TEST(SaveFailureMessageTest, ANameThatIsNoRegularFileOrLeadsToOneIsKeptAndTheMessageSaysWhy) {
  // make places the obstacle under the name of the file to be saved, so each case works for both
  // QOR.COL and QOR.SET.
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&, const std::string&)> make;
    const char* reason;  // with the file's name in front where it starts with ' '
  };
  const Case cases[] = {
      {"a link to a device", [](MemoryFileSystem& f, const std::string& n) { f.AddLink(n, "/dev/full"); },
       " ist keine gewöhnliche Datei."},
      {"a link leading nowhere", [](MemoryFileSystem& f, const std::string& n) { f.AddLink(n, "../home/.neu"); },
       " ist keine gewöhnliche Datei."},
      {"a link to a directory", [](MemoryFileSystem& f, const std::string& n) { f.AddLink(n, "/home"); },
       " ist keine gewöhnliche Datei."},
      {"a device under the name", [](MemoryFileSystem& f, const std::string& n) { f.AddSpecial(n); },
       " ist keine gewöhnliche Datei."},
      {"a link to another file of the user's",
       [](MemoryFileSystem& f, const std::string& n) { f.AddLink(n, "/home/.bashrc"); },
       " verweist auf eine fremde Datei."},
      {"a link to a file the user may not write",
       [](MemoryFileSystem& f, const std::string& n) {
         // The target is the same as in the case before, but write-protected. The expected text
         // changes from the foreign file to the missing permission, so the permission decides
         // which reason is shown when both apply.
         f.AddLink(n, "/home/.bashrc");
         f.SetWritable("/home/.bashrc", false);
       },
       "Keine Schreibberechtigung für die Datei."},
  };
  for (const Command& command : kCommands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.what) + ": " + c.what);
      test::ProgramHarness run;
      run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
      // The targets have to exist before make adds a link to them. Adding .bashrc also provides
      // the directory /home; only .neu is left out, for the link that leads nowhere.
      run.files.AddSpecial("/dev/full");
      run.files.AddFile("/home/.bashrc", "alias ls='ls -F'\n");
      c.make(run.files, command.file);
      // Noted before the run, so that the comparison afterwards shows whether the name is still a
      // link or a special file and was not replaced by a regular one.
      const std::string kind = run.files.KindOf(command.file);
      const std::string name = std::string(command.file + 1);
      run.console.Idle(2);
      command.save(run.console);
      run.console.Idle();
      const std::string reason = c.reason[0] == ' ' ? name + c.reason : c.reason;
      run.console.Check([&] {
        EXPECT_TRUE(run.ScreenContains("Konnte " + name + " nicht speichern.")) << run.ScreenDump();
        EXPECT_TRUE(run.ScreenContains(reason)) << run.ScreenDump();
      });
      run.console.Key(kKeyEnter);
      EXPECT_FALSE(run.Run({"haupt.zxt"}));
      EXPECT_EQ(run.files.KindOf(command.file), kind);
      EXPECT_EQ(run.files.KindOf("/dev/full"), "special");
      EXPECT_EQ(run.files.KindOf("/home"), "directory");
      // An empty kind means that nothing exists there: saving through the dangling link must not
      // create its target.
      EXPECT_EQ(run.files.KindOf("/home/.neu"), "");
      std::string bashrc;
      ASSERT_TRUE(run.files.Contents("/home/.bashrc", bashrc));
      EXPECT_EQ(bashrc, "alias ls='ls -F'\n");
    }
  }
}

TEST(SaveFailureMessageTest, ALinkToAFileTheUserMayWriteIsWrittenThroughAndStaysALink) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.what);
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
    // The two bytes "Q\x02" are enough for the target to be accepted, for colours and settings
    // alike, while the .bashrc of the test above is refused.
    run.files.AddFile("/home/farben/eigene", "Q\x02");  // an old one, cut short
    run.files.AddLink(command.file, "home/farben/eigene");
    run.console.Idle(2);
    command.save(run.console);
    run.console.Idle();
    run.console.Check([&] { EXPECT_FALSE(run.ScreenContains("nicht speichern")) << run.ScreenDump(); });
    EXPECT_FALSE(run.Run({"haupt.zxt"}));
    EXPECT_EQ(run.files.KindOf(command.file), "link");
    std::string saved;
    ASSERT_TRUE(run.files.Contents("/home/farben/eigene", saved));
    EXPECT_EQ(saved.substr(0, 2), "Q\x02");
    // Shows that the whole file was written to the link's target: 33 bytes for the colours, 57 for
    // the settings, instead of the 2 from before. Making one side a std::string compares the text
    // and not the pointers.
    EXPECT_EQ(saved.size(), command.file == std::string("/QOR.COL") ? 33u : 57u);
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
    // Neither file existed before this run, so finding it proves that the save really wrote.
    // Without this check, a command that did nothing would also show no message.
    EXPECT_TRUE(run.files.Contents(command.file, saved));
  }
}

}  // namespace
}  // namespace qor
