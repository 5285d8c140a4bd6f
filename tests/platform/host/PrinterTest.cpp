// The printer on the host: which target QOR_PRINTER names, appending to a
// file, piping to a command, and what "not ready" means for each.
#include "platform/Printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "base/Cp437.h"
#include "platform/Machine.h"
#include "platform/host/HostPrinter.h"
#include "platform/machine/PrinterService.h"
#include "screen/Input.h"
#include "support/MemoryPrinter.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Checks the host printer from parsing its setting to the bytes that reach a file, FIFO or
// command. Each test gets its own temporary directory, where the scripts it runs as print commands
// and the output it reads back live. A job goes Initialise, then Send byte by byte, then EndJob; a
// refused job is offered again with EndJob or dropped with AbortJob. Tests in which a write or a
// wait could block for good run their body in a forked child through WithinSeconds, so they report
// by returning a string instead of through EXPECT macros.
class PrinterTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string and end
    // with them.
    std::string pattern = (fs::temp_directory_path() / "qor_printer_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Tests install printers that are locals of their own body and already destroyed here, so the
    // pointer must not survive into the next test.
    InstallPrinter(nullptr);
    // The error_code overload does not throw, so a directory that cannot be removed does not fail
    // the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Binary mode keeps "\r\n" and code page bytes as they are. A file that does not exist reads as
  // "", the same as an empty one.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A shell script in the test directory, made executable.
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string path = Path(name);
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing before anything executes it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  // Looks at the selected bit alone; the other status bits do not matter to these tests.
  static bool Ready(uint8_t status) { return (status & kPrinterSelected) != 0; }

  // Stops at the first refused byte; the bytes before it have already been taken.
  static bool SendAll(Printer& printer, const std::string& bytes) {
    for (char c : bytes)
      if (!Ready(printer.Send(static_cast<uint8_t>(c)))) return false;
    return true;
  }

  // The process number a script wrote into a file, 0 before it has.
  int PidIn(const std::string& name) const {
    // 500 tries with 10 ms between them give the script about five seconds.
    for (int tries = 0; tries < 500; ++tries) {
      std::ifstream in(Path(name));
      int pid = 0;
      // The shell creates the file before echo fills it, so an empty file is possible; the
      // extraction then fails and the loop tries again.
      if (in >> pid && pid > 0) return pid;
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    return 0;
  }
};

// Short waits, so that the tests need not take the full five seconds.
constexpr PrinterPatience kQuick{200, 200, 200};

// Gone, or a zombie: ended, and left for whoever adopted it to reap.
bool Gone(int pid) {
  // PidIn returns 0 when no number turned up, and kill(0, ...) would address the test's own
  // process group. Counting this as not gone makes the calling test fail.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and just asks whether the process exists. It succeeds for a zombie
  // too, hence the look into /proc below.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The line looks like "1234 (sleep) Z 1 ...". The name in brackets may itself hold blanks or
  // ')', so the search is for the last ')'; the state letter stands two places after it.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Runs body in a child process and returns its report ("" when all held).
// A child still running after the limit has frozen: it is killed, and
// that is the report. What it started is left to end on its own.
std::string WithinSeconds(int limit, const std::function<std::string()>& body) {
  int fds[2];
  // Close-on-exec keeps commands started by body from holding the write end. Otherwise a leftover
  // "sleep 60" would keep the parent's read below from reaching the end of the pipe.
  if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(fds[0]);
    // This runs in a copy of the process: variables that body changes stay unchanged in the
    // parent, and the returned text is what carries the result across.
    const std::string report = body();
    // The parent reads after the child has ended, so a report has to fit into the pipe's buffer; a
    // longer one would block here until the limit.
    if (write(fds[1], report.data(), report.size()) < 0) _exit(3);
    // _exit skips the exit handlers and the flushing of stdio buffers inherited from the test run,
    // which would otherwise happen a second time in the child.
    _exit(0);
  }
  // While the parent held its own write end open, read would never report the end of the data.
  close(fds[1]);
  int status = 0;
  bool ended = false;
  // Polls every 10 ms, so limit * 100 rounds make limit seconds: a limit of 20 gives 2000 rounds.
  for (int waited = 0; waited < limit * 100 && !ended; ++waited) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) {
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (!ended) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait returns soon and leaves no zombie behind.
    waitpid(pid, &status, 0);
    close(fds[0]);
    return "froze: still running after " + std::to_string(limit) + " s";
  }
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return report;
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
 public:
  // The name is kept as a pointer and used again in the destructor, so it must outlive the object;
  // the tests pass literals.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    // Copied because setenv may invalidate the string that getenv returned.
    if (old) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (hadValue_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set to "", since the two are restored
  // differently.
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
  // An empty setting, blanks alone and a '|' without a command all fall back to the default, which
  // is QOR.PRN here. Runs of blanks and tabs separate words, so " | lp  -d  buero\t-o raw" yields
  // five.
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
    // Just the field that belongs to the kind is compared; the other one is left unchecked.
    if (c.kind == PrinterTarget::kAppendToFile)
      EXPECT_EQ(t.path, c.path);
    else
      EXPECT_EQ(t.command, c.command);
  }
}

TEST_F(PrinterTest, TheDefaultIsLprWhenItIsOnThePath) {
  {
    // The inner scope restores PATH at its end, before the script named lpr exists and the search
    // is repeated.
    ScopedEnvironment path("PATH", dir.string());
    EXPECT_EQ(DefaultPrinterTarget().kind, PrinterTarget::kAppendToFile);
  }
  Script("lpr", "cat >/dev/null");
  // The missing first directory shows that the search goes on to later entries of PATH.
  ScopedEnvironment path("PATH", "/nonexistent:" + dir.string());
  const PrinterTarget t = DefaultPrinterTarget();
  EXPECT_EQ(t.kind, PrinterTarget::kPipeToCommand);
  EXPECT_EQ(t.command, std::vector<std::string>{"lpr"});
}

TEST_F(PrinterTest, AFileTargetAppendsEachJob) {
  const std::string out = Path("drucker.prn");
  // Content from before the job, which has to survive because the target is appended to.
  std::ofstream(out, std::ios::binary) << "alt\n";
  HostPrinter printer({PrinterTarget::kAppendToFile, out, {}});
  EXPECT_TRUE(Ready(printer.Initialise()));
  // The literal is split because "\xE1e" would be read as one longer hex escape. The 8 counts G,
  // r, 0x81, 0xE1, e, CR, LF and FF.
  ASSERT_TRUE(SendAll(printer, std::string("Gr\x81\xE1"
                                           "e\r\n\f",
                                           8)));
  EXPECT_TRUE(printer.EndJob());
  printer.Initialise();
  ASSERT_TRUE(SendAll(printer, "2\f"));
  EXPECT_TRUE(printer.EndJob());
  // 4 bytes of old content, 8 of the first job and 2 of the second make 14.
  EXPECT_EQ(Contents(out), std::string("alt\nGr\x81\xE1"
                                       "e\r\n\f2\f",
                                       14));
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedIsNotReady) {
  // The directory "fehlt" does not exist yet, so the file cannot be created in it.
  HostPrinter printer({PrinterTarget::kAppendToFile, Path("fehlt/drucker.prn"), {}});
  EXPECT_FALSE(Ready(printer.Initialise()));
  EXPECT_FALSE(Ready(printer.Status()));
  EXPECT_FALSE(Ready(printer.Send('x')));
  // Once the directory is there, the same printer takes the byte.
  fs::create_directory(dir / "fehlt");
  EXPECT_TRUE(Ready(printer.Status()));
  EXPECT_TRUE(Ready(printer.Send('x')));
  EXPECT_TRUE(printer.EndJob());
  // A single "x": the byte refused earlier was not kept and written later.
  EXPECT_EQ(Contents(Path("fehlt/drucker.prn")), "x");
}

TEST_F(PrinterTest, APipeGivesTheJobToTheCommandsInput) {
  const std::string out = Path("gedruckt");
  // The words after the first reach the command as arguments, so "$1" is the output path.
  const std::string script = Script("spool", "cat > \"$1\"");
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, out}});
  EXPECT_TRUE(Ready(printer.Initialise()));
  ASSERT_TRUE(SendAll(printer, "Zeile\r\n\f"));
  EXPECT_TRUE(printer.EndJob()) << "the command is waited for";
  EXPECT_EQ(Contents(out), "Zeile\r\n\f");
}

TEST_F(PrinterTest, ACommandThatFailsRefusesTheJobAndARetryOffersItWhole) {
  const std::string out = Path("versuche");
  // Appending with ">>" makes every run leave its trace in the file, so the content shows how
  // often the job was offered.
  const std::string script = Script("spool", "cat >> \"$1\"; exit 3");
  HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, out}});
  printer.Initialise();
  ASSERT_TRUE(SendAll(printer, "Seite\f"));
  EXPECT_FALSE(printer.EndJob());
  // The second EndJob runs the command again with the whole page, so "Seite\f" stands in the file
  // twice.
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
  // "true" exits without reading, but bytes may still be accepted before it is gone, so the loop
  // goes on until the first refusal. The cap of 1048576 bytes is far more than a pipe holds by
  // default.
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
  // Besides the refused status, no 'b' may have reached the installed printer.
  EXPECT_EQ(memory.bytes, "a");
}

TEST_F(PrinterTest, TheHostPrinterFollowsTheEnvironment) {
  const std::string out = Path("umgebung.prn");
  // Has to be set before the next line, where the target is taken from the environment.
  ScopedEnvironment setting("QOR_PRINTER", out);
  HostPrinter host(PrinterTargetFromEnvironment());
  InstallPrinter(&host);
  PrinterInitialise(0);
  PrinterSend(0, 'q');
  EXPECT_TRUE(PrinterEndJob(0));
  EXPECT_EQ(Contents(out), "q");
}

TEST_F(PrinterTest, TheSettingCanForceTheEncoding) {
  ScopedEnvironment path("PATH", dir.string());
  struct Case {
    const char* setting;
    PrinterTarget::Kind kind;
    PrinterTarget::Encoding encoding;
    std::string where;  // path or first word
  };
  // Without a prefix a command gets UTF-8 and a file code page 437. A prefix overrides that in
  // either letter case, and "utf8:" alone keeps the default target. In "./cp437:name" it is not at
  // the start and so belongs to the path.
  const std::vector<Case> cases = {
      {"|lpr", PrinterTarget::kPipeToCommand, PrinterTarget::kUtf8, "lpr"},
      {"/dev/usb/lp0", PrinterTarget::kAppendToFile, PrinterTarget::kCp437, "/dev/usb/lp0"},
      {"cp437:|lpr -o raw", PrinterTarget::kPipeToCommand, PrinterTarget::kCp437, "lpr"},
      {" CP437: | lpr", PrinterTarget::kPipeToCommand, PrinterTarget::kCp437, "lpr"},
      {"utf8:seiten.txt", PrinterTarget::kAppendToFile, PrinterTarget::kUtf8, "seiten.txt"},
      {"UTF-8: /tmp/s.txt", PrinterTarget::kAppendToFile, PrinterTarget::kUtf8, "/tmp/s.txt"},
      {"utf8:", PrinterTarget::kAppendToFile, PrinterTarget::kUtf8, "QOR.PRN"},
      {"./cp437:name", PrinterTarget::kAppendToFile, PrinterTarget::kCp437, "./cp437:name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const PrinterTarget t = ParsePrinterTarget(c.setting);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.Effective(), c.encoding);
    // at() throws on an empty command, which fails the test instead of reading past the end.
    EXPECT_EQ(c.kind == PrinterTarget::kAppendToFile ? t.path : t.command.at(0), c.where);
  }
}

TEST_F(PrinterTest, ACommandGetsUtf8AndAFileTheExactCodePage437Bytes) {
  // "Grüße ═║" in code page 437, a line end and the form feed.
  const std::string page(
      "Gr\x81\xE1"
      "e \xCD\xBA\x10\r\n\f",
      12);
  const std::string utf8 = "Grüße ═║►\r\n\f";
  const std::string script = Script("spool", "cat > \"$1\"");
  struct Case {
    const char* setting;
    std::string expected;
  };
  // OUT and spool are placeholders, replaced in the loop by the paths in this test's directory.
  const std::vector<Case> cases = {
      {"|spool OUT", utf8},
      {"OUT", page},
      {"cp437:|spool OUT", page},
      {"utf8:OUT", utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // A file target appends, so the output of the previous case would otherwise stand in front of
    // this one.
    fs::remove(Path("OUT"));
    std::string setting = c.setting;
    const size_t out = setting.find("OUT");
    setting.replace(out, 3, Path("OUT"));
    const size_t spool = setting.find("spool");
    if (spool != std::string::npos) setting.replace(spool, 5, script);
    HostPrinter printer(ParsePrinterTarget(setting));
    printer.Initialise();
    ASSERT_TRUE(SendAll(printer, page));
    ASSERT_TRUE(printer.EndJob());
    EXPECT_EQ(Contents(Path("OUT")), c.expected);
  }
}

TEST_F(PrinterTest, TheDestinationNamesTheFileOrTheCommand) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  struct Case {
    PrinterTarget target;
    PrinterDestination::Kind kind;
    std::string name;
  };
  // A relative file name is reported with the working directory in front, and a command as its
  // words joined by single blanks.
  const std::vector<Case> cases = {
      {{PrinterTarget::kAppendToFile, "/dev/usb/lp0", {}}, PrinterDestination::kFile, "/dev/usb/lp0"},
      {{PrinterTarget::kAppendToFile, "QOR.PRN", {}}, PrinterDestination::kFile, std::string(cwd) + "/QOR.PRN"},
      {{PrinterTarget::kPipeToCommand, "", {"lp", "-d", "buero"}}, PrinterDestination::kCommand, "lp -d buero"},
  };
  for (const Case& c : cases) {
    const PrinterDestination d = HostPrinter(c.target).Destination();
    EXPECT_EQ(d.kind, c.kind) << c.name;
    EXPECT_EQ(d.name, c.name);
  }
}

// In the script, exec keeps the shell's process number, so the number in "pid" stays right once
// sleep takes over. An ignored SIGTERM stays ignored across exec and in background children, so
// both sleeps need SIGKILL.
TEST_F(PrinterTest, ACommandThatTakesNoBytesIsNotReadyAndGivingUpEndsIt) {
  // It neither reads its input nor lets SIGTERM end it; what it starts in
  // the background ends with it.
  const std::string script =
      Script("stuck", "echo $$ > \"$1/pid\"; trap '' TERM; sleep 60 & echo $! > \"$1/child\"; exec sleep 60");
  const std::string report = WithinSeconds(20, [&]() -> std::string {
    HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, dir.string()}}, kQuick);
    if (!Ready(printer.Initialise())) return "not ready at the start";
    // Waiting for both numbers also makes sure that the script is fully under way before the pipe
    // is filled.
    const int pid = PidIn("pid"), child = PidIn("child");
    // Far more than a pipe holds.
    bool refused = false;
    for (int i = 0; i < (1 << 20) && !refused; ++i) refused = !Ready(printer.Send('x'));
    if (!refused) return "the full pipe was never refused";
    if (Ready(printer.Send('x'))) return "continuing took a byte";
    printer.AbortJob();
    // Checked without a pause: AbortJob has to return with the command already ended.
    if (!Gone(pid)) return "the command still runs after SIGTERM and SIGKILL";
    // The background sleep is not the printer's own child, so it gets 50 ms to disappear.
    const timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    if (!Gone(child)) return "what the command started still runs";
    if (!printer.EndJob()) return "after giving up there is nothing left to hand over";
    return "";
  });
  EXPECT_EQ(report, "");
}

TEST_F(PrinterTest, ACommandThatDoesNotEndIsNotReadyUntilItEndsOrIsGivenUp) {
  const std::string out = Path("gelesen");
  // Reads the whole page at once but then outlasts one wait of EndJob, so the first call has to
  // report that the job is not done.
  const std::string late = Script("late", "cat > \"$1\"; sleep 0.6");
  const std::string never = Script("never", "echo $$ > \"$2\"; cat > \"$1\"; exec sleep 60");
  const std::string report = WithinSeconds(20, [&]() -> std::string {
    {
      HostPrinter printer({PrinterTarget::kPipeToCommand, "", {late, out}}, kQuick);
      printer.Initialise();
      if (!SendAll(printer, "Seite\f")) return "bytes refused";
      if (printer.EndJob()) return "a command still at work counted as done";
      bool done = false;
      for (int i = 0; i < 10 && !done; ++i) done = printer.EndJob();
      if (!done) return "asking again never saw it end";
      // Unlike after a failed command, asking again must keep waiting for the same run; a second
      // run handed the page again would show up here.
      if (Contents(out) != "Seite\f") return "the page was given twice or not at all: " + Contents(out);
    }
    HostPrinter printer({PrinterTarget::kPipeToCommand, "", {never, out, Path("pid")}}, kQuick);
    printer.Initialise();
    if (!SendAll(printer, "Seite\f")) return "bytes refused";
    // Each call has to come back after its short wait, although the command sleeps on for a
    // minute.
    if (printer.EndJob() || printer.EndJob()) return "a command that never ends counted as done";
    const int pid = PidIn("pid");
    printer.AbortJob();
    if (!Gone(pid)) return "the command still runs after it was given up";
    return "";
  });
  EXPECT_EQ(report, "");
}

TEST_F(PrinterTest, AFifoWithoutAReaderIsNotReadyAndOneThatStopsReadingToo) {
  const std::string fifo = Path("drucker.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string report = WithinSeconds(20, [&]() -> std::string {
    // Opening a FIFO for writing normally blocks until somebody reads it, so a printer that simply
    // opened it would hang here and be caught by the time limit.
    HostPrinter printer({PrinterTarget::kAppendToFile, fifo, {}}, kQuick);
    if (Ready(printer.Initialise())) return "ready without a reader";
    if (Ready(printer.Send('x'))) return "a byte taken without a reader";
    // O_NONBLOCK lets this open return without a writer; reader and printer share one process, so
    // a blocking open could wait forever.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return "no reader";
    if (!Ready(printer.Status())) return "not ready with a reader";
    if (!SendAll(printer, std::string("\x81\xCD\r\n", 4))) return "bytes refused";
    char got[8] = {};
    // Read before any EndJob and without blocking, so the four bytes must have gone into the FIFO
    // as they were sent.
    if (read(reader, got, sizeof got) != 4 || std::string(got, 4) != std::string("\x81\xCD\r\n", 4))
      return "not the exact bytes";
    // The reader stops reading: the FIFO fills and the printer says so.
    bool refused = false;
    for (int i = 0; i < (1 << 20) && !refused; ++i) refused = !Ready(printer.Send('y'));
    close(reader);
    printer.AbortJob();
    return refused ? "" : "a full FIFO was never refused";
  });
  EXPECT_EQ(report, "");
}

// The whole way on the screen: P, the page into a command that never
// takes it, the prompt, "Druck abbrechen", and the box that says where.
TEST_F(PrinterTest, AStuckCommandBringsUpThePromptAndAbortingEndsIt) {
  const std::string script = Script("stuck", "echo $$ > \"$1/pid\"; trap '' TERM; exec sleep 60");
  const std::string report = WithinSeconds(30, [&]() -> std::string {
    // Collects the failed checks as text, because they happen in the child process. The lambdas
    // below hold it by reference while the program runs.
    std::string seen;
    test::ProgramHarness program;
    HostPrinter printer({PrinterTarget::kPipeToCommand, "", {script, dir.string()}}, kQuick);
    InstallPrinter(&printer);
    program.files.AddFile("/SEITE.ZXT", "Eine Seite\r\n");
    // Keys and checks are lined up here in the order they are to happen; Run below plays them
    // through.
    program.console.Idle();
    program.console.Key('p');
    program.console.Idle();
    program.console.Check([&] {
      if (!program.ScreenContains(" Druckerfehler !! ")) seen += "no prompt;";
    });
    program.console.Key('a');
    program.console.Idle();
    program.console.Check([&] {
      if (!program.ScreenContains("Fertig. Bitte Taste drücken.")) seen += "not done;";
      // The first 20 characters of the path are enough, so the check does not depend on how the
      // box shows the rest.
      if (!program.ScreenContains("Befehl: " + script.substr(0, 20))) seen += "the command is not named;";
    });
    program.console.Key(' ');
    program.Run({"SEITE.ZXT"});
    // TearDown does not run in the child, and the printer is destroyed when this lambda returns,
    // so it is uninstalled here.
    InstallPrinter(nullptr);
    if (!Gone(PidIn("pid"))) seen += "the command still runs;";
    return seen;
  });
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace qor
