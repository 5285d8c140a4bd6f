// Writing a whole file on the host: through symbolic links, keeping the
// mode and owner of the file it replaces, and the reason a write failed on
// a read-only directory, a read-only mount and a full disk, with the old
// file left as it was.
#include "platform/host/HostFileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "screen/Input.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Checks HostFileSystem's WriteAtomic and OpenPositional against a real file system, each test in
// a temporary directory of its own. Ordinary cases run in the test process; those that drop
// privilege or mount something run inside InChild, whose body answers with a text: empty for
// success, "skip: " and a cause, or the failure. MountScratch returns the same kind of text, and
// EXPECT_REPORT_OK turns it into a passed, skipped or failed test. Checks made inside a child must
// go into that text, since the parent reads nothing else from it.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opening truncates in place and follows links, so an existing file keeps its identity and whoever
// holds it open sees the new contents. The temporary stream is destroyed at the end of the
// statement, which flushes and closes it.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The names in a directory, to see that no temporary file was left.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process and returns its report: "" when everything
// held, "skip: why" when this machine cannot set the case up, else what
// failed. A child keeps namespaces, mounts and a lost privilege to itself.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(fds[0]);
    const std::string report = body();
    size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // _exit skips destructors and exit handlers: the child must not go on with the test program or
    // clean up the directory the parent still uses.
    _exit(0);
  }
  // While the parent itself held a write end, read would never report the end of the data.
  close(fds[1]);
  std::string report;
  char buffer[512];
  // Reading comes before waiting: a child with a report larger than the pipe's buffer would block
  // in write while the parent blocked in waitpid.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal may have sent nothing, and an empty report would otherwise pass for
  // success.
  if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
  return report;
}

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel wants an id map in one single write, so a short write counts as failure and is not
  // continued.
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A tmpfs of its own at directory, in a mount namespace of the calling
// (child) process: privileged directly, otherwise inside a user namespace.
std::string MountScratch(const std::string& directory, const std::string& options) {
  if (unshare(CLONE_NEWNS) != 0) {
    // Read before the second unshare: in a new user namespace without a map, both calls would give
    // the overflow id instead of the user's own.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "skip: no mount namespace here";
    // An unprivileged process may write gid_map only after setgroups has been denied. The result
    // is not checked here, because the gid_map write fails if this was needed and did not work.
    WriteProcFile("/proc/self/setgroups", "deny");
    // Each map is one range: "0 1000 1" makes user 1000 outside appear as 0 inside, for a single
    // id.
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "skip: no user namespace mapping";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip: mounts not private";
  if (mount("qortest", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) return "skip: no tmpfs";
  return "";
}

std::string Skipped(const std::string& report) { return report.rfind("skip: ", 0) == 0 ? report.substr(6) : ""; }

// A macro and not a function, since GTEST_SKIP returns from the function it stands in and must
// leave the test itself. Checks after it, and later rounds of a loop around it, do not run when a
// case is skipped. The report is copied first so that its expression is evaluated once.
#define EXPECT_REPORT_OK(report)                           \
  do {                                                     \
    const std::string r_ = (report);                       \
    if (!Skipped(r_).empty()) GTEST_SKIP() << Skipped(r_); \
    EXPECT_EQ(r_, "");                                     \
  } while (0)

class HostFileSystemTest : public ::testing::Test {
 protected:
  std::string dir;
  HostFileSystem files;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qor_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Another user must be able to reach it for the permission case.
    chmod(dir.c_str(), 0755);
  }
  // A test may have taken the write permission from the directory, and without it an ordinary user
  // could not delete its contents. The error_code forms keep a failed clean-up from throwing.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::all, ignored);
    fs::remove_all(dir, ignored);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(HostFileSystemTest, AFileIsReplacedWholeAndANewOneGetsTheUsualMode) {
  WriteError reason = WriteError::kOther;
  ASSERT_TRUE(files.WriteAtomic(Path("QOR.COL"), Bytes("neu"), reason));
  EXPECT_EQ(reason, WriteError::kNone);
  EXPECT_EQ(Contents(Path("QOR.COL")), "neu");
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the new
  // file must have 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(Path("QOR.COL").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_TRUE(files.WriteAtomic(Path("QOR.COL"), Bytes("zweimal")));
  EXPECT_EQ(Contents(Path("QOR.COL")), "zweimal");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"QOR.COL"}) << "no temporary file is left";
}

TEST_F(HostFileSystemTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(Path("echt"));
  struct Case {
    const char* what;
    std::string link;  // what the link says
    std::string target;
  };
  const std::vector<Case> cases = {
      {"relative, into another directory", "echt/farben.col", Path("echt/farben.col")},
      {"absolute", Path("echt/absolut.col"), Path("echt/absolut.col")},
      {"a link to a link", "zwischen", Path("echt/weiter.col")},
  };
  symlink("echt/weiter.col", Path("zwischen").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("QOR.COL"));
    ASSERT_EQ(symlink(c.link.c_str(), Path("QOR.COL").c_str()), 0);
    Put(c.target, "alt");
    WriteError reason = WriteError::kOther;
    ASSERT_TRUE(files.WriteAtomic(Path("QOR.COL"), Bytes("neu"), reason));
    EXPECT_EQ(reason, WriteError::kNone);
    EXPECT_TRUE(fs::is_symlink(Path("QOR.COL"))) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(Path("QOR.COL")).string(), c.link);
    EXPECT_EQ(Contents(c.target), "neu");
  }
  // A name relative to the current directory, the link relative to its own.
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process, so the write below uses EXPECT, not
  // ASSERT: after a failure the test must still reach the line that goes back.
  fs::current_path(dir);
  fs::remove(Path("QOR.COL"));
  ASSERT_EQ(symlink("echt/farben.col", Path("QOR.COL").c_str()), 0);
  EXPECT_TRUE(files.WriteAtomic("QOR.COL", Bytes("relativ")));
  fs::current_path(before);
  EXPECT_EQ(Contents(Path("echt/farben.col")), "relativ");
  for (const std::string& name : Names(Path("echt"))) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  for (const std::string& name : Names(dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A device, a pipe or a directory is never replaced, neither under the name
// nor at the end of a link, and a link leading nowhere makes nothing: the
// name keeps what it was, and the reason says so.
TEST_F(HostFileSystemTest, OnlyARegularFileIsReplacedOrWrittenThroughALink) {
  ASSERT_EQ(mkfifo(Path("rohr").c_str(), 0644), 0);
  fs::create_directory(Path("ordner"));
  ASSERT_EQ(symlink("rohr", Path("zum-rohr").c_str()), 0);
  struct Case {
    const char* what;
    std::string link;  // empty: the name itself is the pipe
  };
  const std::vector<Case> cases = {
      {"a link to a pipe", "rohr"},        {"a link to a link to a pipe", "zum-rohr"},
      {"a link to a directory", "ordner"}, {"a link leading nowhere", "fehlt/neu.col"},
      {"a link to itself", "QOR.COL"},     {"the name is a pipe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("QOR.COL"));
    const int made =
        c.link.empty() ? mkfifo(Path("QOR.COL").c_str(), 0644) : symlink(c.link.c_str(), Path("QOR.COL").c_str());
    ASSERT_EQ(made, 0);
    WriteError reason = WriteError::kNone;
    EXPECT_FALSE(files.WriteAtomic(Path("QOR.COL"), Bytes("neu"), reason));
    EXPECT_EQ(reason, WriteError::kNotRegularFile);
    EXPECT_EQ(fs::is_symlink(Path("QOR.COL")), !c.link.empty());
    if (!c.link.empty()) {
      EXPECT_EQ(fs::read_symlink(Path("QOR.COL")).string(), c.link);
    }
    // Only the type is checked: reading the pipe through Contents would block until some writer
    // opened it.
    EXPECT_TRUE(fs::is_fifo(Path("rohr")));
    EXPECT_TRUE(fs::is_directory(Path("ordner")));
    EXPECT_TRUE(fs::is_empty(Path("ordner")));
    EXPECT_FALSE(fs::exists(Path("fehlt")));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"QOR.COL", "ordner", "rohr", "zum-rohr"}));
  }
}

// Given the kind of file written (its first bytes), a link is written
// through only onto a file of that kind, never onto another of the user's.
TEST_F(HostFileSystemTest, ALinkIsWrittenThroughOnlyOntoAFileOfTheKindWritten) {
  struct Case {
    const char* what;
    std::string old;
    bool written;
  };
  // The literals are split after \x02 because a hex escape takes in all hex digits that follow,
  // and the C would become part of it.
  const std::vector<Case> cases = {
      {"a colour file",
       "Q\x02"
       "C alt",
       true},
      {"the user's shell start-up", "alias ls='ls -F'\n", false},
      {"an empty file", "", false},
      {"a file of one byte", "Q", false},
  };
  ASSERT_EQ(symlink("ziel", Path("QOR.COL").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Path("ziel"), c.old);
    WriteError reason = WriteError::kNone;
    // The last argument is the beginning the target must have. An empty file and the lone "Q" are
    // too short to hold both bytes, so they count as foreign and stay as they were.
    EXPECT_EQ(files.WriteAtomic(Path("QOR.COL"),
                                Bytes("Q\x02"
                                      "C neu"),
                                reason, "Q\x02"),
              c.written);
    EXPECT_EQ(reason, c.written ? WriteError::kNone : WriteError::kForeignFile);
    EXPECT_EQ(Contents(Path("ziel")), c.written ? "Q\x02"
                                                  "C neu"
                                                : c.old);
    EXPECT_TRUE(fs::is_symlink(Path("QOR.COL")));
  }
  // A plain file under the name is replaced whatever it held.
  fs::remove(Path("QOR.COL"));
  Put(Path("QOR.COL"), "kaputt");
  WriteError reason = WriteError::kOther;
  EXPECT_TRUE(files.WriteAtomic(Path("QOR.COL"),
                                Bytes("Q\x02"
                                      "C neu"),
                                reason, "Q\x02"));
  EXPECT_EQ(Contents(Path("QOR.COL")),
            "Q\x02"
            "C neu");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"QOR.COL", "ziel"}));
}

TEST_F(HostFileSystemTest, ALinkToAFileTheUserMayNotWriteIsRefused) {
  Put(Path("fremd.col"), "alt");
  // Renaming over a file needs write permission on the directory alone, so a read-only target
  // could be replaced unless its own mode were checked.
  chmod(Path("fremd.col").c_str(), 0444);
  ASSERT_EQ(symlink("fremd.col", Path("QOR.COL").c_str()), 0);
  // The group is given up before the user, because after setuid the process could no longer change
  // its group.
  const std::string report = InChild([&]() -> std::string {
    // Privilege may write any file: the child gives it up.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return "skip: cannot drop privilege";
    HostFileSystem host;
    WriteError reason = WriteError::kNone;
    if (host.WriteAtomic(Path("QOR.COL"), Bytes("neu"), reason)) return "written";
    if (reason != WriteError::kFileNotWritable) return "reason " + std::to_string(static_cast<int>(reason));
    return "";
  });
  EXPECT_REPORT_OK(report);
  EXPECT_EQ(Contents(Path("fremd.col")), "alt");
  EXPECT_TRUE(fs::is_symlink(Path("QOR.COL")));
}

TEST_F(HostFileSystemTest, TheReplacedFileKeepsItsModeAndOwner) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    SCOPED_TRACE(mode);
    Put(Path("QOR.SET"), "alt");
    chmod(Path("QOR.SET").c_str(), mode);
    ASSERT_TRUE(files.WriteAtomic(Path("QOR.SET"), Bytes("neu")));
    struct stat st {};
    ASSERT_EQ(stat(Path("QOR.SET").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs privilege";
  ASSERT_EQ(chown(Path("QOR.SET").c_str(), 65534, 65534), 0);
  // The test runs as root here, so a file merely created anew would belong to root; the old owner
  // and group must be carried over.
  ASSERT_TRUE(files.WriteAtomic(Path("QOR.SET"), Bytes("wieder")));
  struct stat st {};
  ASSERT_EQ(stat(Path("QOR.SET").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(Contents(Path("QOR.SET")), "wieder");
}

TEST_F(HostFileSystemTest, AReadOnlyDirectoryIsNoPermissionAndKeepsTheOldFile) {
  Put(Path("QOR.COL"), "alt");
  // Mode 0555 forbids making or renaming entries even to the directory's owner, unless the process
  // is privileged.
  chmod(dir.c_str(), 0555);
  const std::string report = InChild([&]() -> std::string {
    // Privilege would write anyway: the child gives it up.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return "skip: cannot drop privilege";
    HostFileSystem host;
    WriteError reason = WriteError::kNone;
    if (host.WriteAtomic(Path("QOR.COL"), Bytes("neu"), reason)) return "written";
    if (reason != WriteError::kNoPermission) return "reason " + std::to_string(static_cast<int>(reason));
    return "";
  });
  EXPECT_REPORT_OK(report);
  EXPECT_EQ(Contents(Path("QOR.COL")), "alt");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"QOR.COL"});
}

TEST_F(HostFileSystemTest, AReadOnlyMountAndAFullDiskSayWhyAndKeepTheOldFile) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> spoil;  // after the old file is there
    WriteError reason;
  };
  const std::vector<Case> cases = {
      {"read-only mount",
       [](const std::string& d) { return mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; },
       WriteError::kReadOnly},
      {"full disk",
       [](const std::string& d) {
         const int fd = open((d + "/fueller").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
         const std::string block(4096, 'x');
         while (write(fd, block.data(), block.size()) > 0) {
         }
         // errno is read before close, which could overwrite it.
         const bool full = errno == ENOSPC;
         close(fd);
         return full;
       },
       WriteError::kDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string report = InChild([&]() -> std::string {
      const std::string scratch = MountScratch(dir, "size=64k");
      if (!scratch.empty()) return scratch;
      // The mount hides what the directory held before, so the old file is put down after it, and
      // before the case makes writing impossible.
      Put(Path("QOR.COL"), "alt");
      if (!c.spoil(dir)) return "skip: cannot set up the " + std::string(c.what);
      HostFileSystem host;
      WriteError reason = WriteError::kNone;
      if (host.WriteAtomic(Path("QOR.COL"), Bytes(std::string(33, 'n')), reason)) return "written";
      if (reason != c.reason) return "reason " + std::to_string(static_cast<int>(reason));
      // The child has to look itself: its mount is invisible to the parent and vanishes with the
      // child.
      if (Contents(Path("QOR.COL")) != "alt") return "the old file changed";
      // The filler file is still there in the second case, so only names with .tmp count as left
      // over.
      for (const std::string& name : Names(dir))
        if (name.find(".tmp") != std::string::npos) return "left " + name;
      return "";
    });
    EXPECT_REPORT_OK(report);
  }
}

// The whole way from the key G to the message, on the host's files.
TEST_F(HostFileSystemTest, SavingTheColoursOntoAReadOnlyMountShowsWhyAndKeepsTheOldFile) {
  const std::string report = InChild([&]() -> std::string {
    const std::string scratch = MountScratch(dir, "size=64k");
    if (!scratch.empty()) return scratch;
    Put(Path("QOR.COL"), "alt");
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "skip: no remount";
    // This has to follow the mount, or the current directory would stay the one hidden beneath it.
    if (chdir(dir.c_str()) != 0) return "no chdir";
    std::string seen;
    {
      test::ProgramHarness program;
      HostFileSystem host;
      // Keeps the scripted console but swaps the harness's files for the host's, so that the key G
      // writes to the mount.
      InstallMachine(&program.console, &host);
      program.console.Idle(2);
      program.console.Key('G');
      program.console.Idle();
      program.console.Check([&] {
        if (!program.ScreenContains("Konnte QOR.COL nicht speichern.")) seen += "no message naming the file;";
        if (!program.ScreenContains("Der Datenträger ist schreibgeschützt.")) seen += "no reason;";
      });
      program.console.Key(kKeyEnter);
      program.console.Idle();
      program.console.Check([&] {
        if (program.ScreenContains("Konnte QOR.COL")) seen += "the box stays;";
      });
      program.Run();
      // host is destroyed before program, so the installed pointer must be turned back to the
      // harness's files first.
      InstallMachine(&program.console, &program.files);
    }
    if (Contents(Path("QOR.COL")) != "alt") seen += "the old file changed;";
    return seen;
  });
  EXPECT_REPORT_OK(report);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A file read at positions while it changes: cut short, extended, renamed
// over and removed, it gives what a file holds and never ends the process.
TEST_F(HostFileSystemTest, AFileReadAtPositionsGivesWhatAFileHoldsWhileItChanges) {
  // The first line takes 11 + 2 bytes, the second 12 + 2: together 27, and the second starts at
  // 13.
  Put(Path("T.ZXT"), "erste Zeile\r\nzweite Zeile\r\n");
  std::unique_ptr<PositionalFile> file = files.OpenPositional(Path("T.ZXT"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(files.OpenPositional(Path("FEHLT.ZXT")), nullptr);
  EXPECT_EQ(file->Size(), 27u);
  // ReadAt returns how many bytes it got, and the string is cut to that, so a short read shows as
  // a shorter text.
  const auto at = [&file](uint64_t position, size_t n) {
    std::string bytes(n, '\0');
    bytes.resize(file->ReadAt(position, reinterpret_cast<uint8_t*>(bytes.data()), n));
    return bytes;
  };
  EXPECT_EQ(at(13, 6), "zweite");
  // Only 15 - 13 = 2 bytes are left from position 13 on, and position 20 is past the end. Access
  // through a memory map could raise SIGBUS after such a cut; ReadAt must return a short count.
  ASSERT_EQ(truncate(Path("T.ZXT").c_str(), 15), 0);
  EXPECT_EQ(file->Size(), 15u);
  EXPECT_EQ(at(13, 6), "zw") << "cut short: the bytes that are left";
  EXPECT_EQ(at(20, 6), "");
  Put(Path("T.ZXT"), "erste Zeile\r\nzweite Zeile\r\ndritte\r\n");
  EXPECT_EQ(at(27, 6), "dritte") << "extended in place";
  Put(Path("NEU.ZXT"), "ganz anders");
  // The name now leads to another file, while the open one lives on without a name; the unlink
  // below therefore removes the new file.
  ASSERT_EQ(rename(Path("NEU.ZXT").c_str(), Path("T.ZXT").c_str()), 0);
  EXPECT_EQ(at(0, 5), "erste") << "renamed over: the open file stays";
  ASSERT_EQ(unlink(Path("T.ZXT").c_str()), 0);
  EXPECT_EQ(at(0, 5), "erste") << "removed: the open file stays";
}

}  // namespace
}  // namespace qor
