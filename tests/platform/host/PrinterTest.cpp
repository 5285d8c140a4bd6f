// The printer on the host: which target QOR_PRINTER names, appending to a
// file, piping to a command, and what "not ready" means for each.
#include "platform/Printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "platform/Machine.h"
#include "platform/host/HostPrinter.h"
#include "support/MemoryPrinter.h"
#include "platform/machine/PrinterService.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qor_printer_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    InstallPrinter(nullptr);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A shell script in the test directory, made executable.
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string path = Path(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  static bool Ready(uint8_t status) { return (status & kPrinterSelected) != 0; }

  static bool SendAll(Printer& printer, const std::string& bytes) {
    for (char c : bytes)
      if (!Ready(printer.Send(static_cast<uint8_t>(c)))) return false;
    return true;
  }
};

// Sets an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    if (old) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (hadValue_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool hadValue_ = false;
};

TEST_F(PrinterTest, TheSettingNamesTheTarget) {
  // A directory without lpr keeps the default predictable.
  ScopedEnvironment path("PATH", dir.string());
  struct Case {
    const char* setting;
    PrinterTarget::Kind kind;
    std::string path;
    std::vector<std::string> command;
  };
  const std::vector<Case> cases = {
      {"", PrinterTarget::kAppendToFile, "QOR.PRN", {}},
      {"   ", PrinterTarget::kAppendToFile, "QOR.PRN", {}},
      {"|", PrinterTarget::kAppendToFile, "QOR.PRN", {}},
      {"/dev/usb/lp0", PrinterTarget::kAppendToFile, "/dev/usb/lp0", {}},
      {"  seiten.txt \n", PrinterTarget::kAppendToFile, "seiten.txt", {}},
      {"|lpr", PrinterTarget::kPipeToCommand, "", {"lpr"}},
      {" | lp  -d  buero\t-o raw", PrinterTarget::kPipeToCommand, "", {"lp", "-d", "buero", "-o", "raw"}},
      // No shell reads the words: a ';' is just part of a word.
      {"|cat;rm -rf x", PrinterTarget::kPipeToCommand, "", {"cat;rm", "-rf", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("setting \"") + c.setting + "\"");
    const PrinterTarget t = ParsePrinterTarget(c.setting);
    EXPECT_EQ(t.kind, c.kind);
    if (c.kind == PrinterTarget::kAppendToFile) EXPECT_EQ(t.path, c.path);
    else EXPECT_EQ(t.command, c.command);
  }
}

TEST_F(PrinterTest, TheDefaultIsLprWhenItIsOnThePath) {
  {
    ScopedEnvironment path("PATH", dir.string());
    EXPECT_EQ(DefaultPrinterTarget().kind, PrinterTarget::kAppendToFile);
  }
  Script("lpr", "cat >/dev/null");
  ScopedEnvironment path("PATH", "/nonexistent:" + dir.string());
  const PrinterTarget t = DefaultPrinterTarget();
  EXPECT_EQ(t.kind, PrinterTarget::kPipeToCommand);
  EXPECT_EQ(t.command, std::vector<std::string>{"lpr"});
}

TEST_F(PrinterTest, AFileTargetAppendsEachJob) {
  const std::string out = Path("drucker.prn");
  std::ofstream(out, std::ios::binary) << "alt\n";
  HostPrinter printer({PrinterTarget::kAppendToFile, out, {}});
  EXPECT_TRUE(Ready(printer.Initialise()));
  ASSERT_TRUE(SendAll(printer, std::string("Gr\x81\xE1" "e\r\n\f", 8)));
  EXPECT_TRUE(printer.EndJob());
  printer.Initialise();
  ASSERT_TRUE(SendAll(printer, "2\f"));
  EXPECT_TRUE(printer.EndJob());
  EXPECT_EQ(Contents(out), std::string("alt\nGr\x81\xE1" "e\r\n\f2\f", 14));
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedIsNotReady) {
  HostPrinter printer({PrinterTarget::kAppendToFile, Path("fehlt/drucker.prn"), {}});
  EXPECT_FALSE(Ready(printer.Initialise()));
  EXPECT_FALSE(Ready(printer.Status()));
  EXPECT_FALSE(Ready(printer.Send('x')));
  // Once the directory is there, the same printer takes the byte.
  fs::create_directory(dir / "fehlt");
  EXPECT_TRUE(Ready(printer.Status()));
  EXPECT_TRUE(Ready(printer.Send('x')));
  EXPECT_TRUE(printer.EndJob());
  EXPECT_EQ(Contents(Path("fehlt/drucker.prn")), "x");
}

TEST_F(PrinterTest, APipeGivesTheJobToTheCommandsInput) {
  const std::string out = Path("gedruckt");
  const std::string script = Script("spool", "cat > \"$1\"");
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, out}});
  EXPECT_TRUE(Ready(printer.Initialise()));
  ASSERT_TRUE(SendAll(printer, "Zeile\r\n\f"));
  EXPECT_TRUE(printer.EndJob()) << "the command is waited for";
  EXPECT_EQ(Contents(out), "Zeile\r\n\f");
}

TEST_F(PrinterTest, ACommandThatFailsRefusesTheJobAndARetryOffersItWhole) {
  const std::string out = Path("versuche");
  const std::string script = Script("spool", "cat >> \"$1\"; exit 3");
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, out}});
  printer.Initialise();
  ASSERT_TRUE(SendAll(printer, "Seite\f"));
  EXPECT_FALSE(printer.EndJob());
  EXPECT_FALSE(printer.EndJob());
  EXPECT_EQ(Contents(out), "Seite\fSeite\f");
  // A new job forgets the refused one.
  printer.Initialise();
  ASSERT_TRUE(SendAll(printer, "2"));
  EXPECT_FALSE(printer.EndJob());
  EXPECT_EQ(Contents(out), "Seite\fSeite\f2");
}

TEST_F(PrinterTest, ACommandThatCannotStartIsNotReady) {
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {Path("gibt-es-nicht")}});
  EXPECT_FALSE(Ready(printer.Initialise()));
  EXPECT_FALSE(Ready(printer.Send('x')));
  EXPECT_FALSE(Ready(printer.Status())) << "asking again tries again, and fails again";
}

TEST_F(PrinterTest, ACommandThatStopsReadingMakesThePrinterNotReady) {
  // Without care the write into the closed pipe would end the test run by SIGPIPE.
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {"true"}});
  printer.Initialise();
  bool refused = false;
  for (int i = 0; i < (1 << 20) && !refused; ++i) refused = !Ready(printer.Send('x'));
  EXPECT_TRUE(refused);
}

TEST_F(PrinterTest, OnlyPrinterZeroExists) {
  MemoryPrinter memory;
  InstallPrinter(&memory);
  EXPECT_TRUE(Ready(PrinterStatus(0)));
  EXPECT_TRUE(Ready(PrinterSend(0, 'a')));
  for (uint16_t other : {uint16_t{1}, uint16_t{2}}) {
    EXPECT_FALSE(Ready(PrinterInitialise(other)));
    EXPECT_FALSE(Ready(PrinterStatus(other)));
    EXPECT_FALSE(Ready(PrinterSend(other, 'b')));
    EXPECT_FALSE(PrinterEndJob(other));
  }
  EXPECT_EQ(memory.bytes, "a");
}

TEST_F(PrinterTest, TheHostPrinterFollowsTheEnvironment) {
  const std::string out = Path("umgebung.prn");
  ScopedEnvironment setting("QOR_PRINTER", out);
  HostPrinter host(PrinterTargetFromEnvironment());
  InstallPrinter(&host);
  PrinterInitialise(0);
  PrinterSend(0, 'q');
  EXPECT_TRUE(PrinterEndJob(0));
  EXPECT_EQ(Contents(out), "q");
}

}  // namespace
}  // namespace qor
