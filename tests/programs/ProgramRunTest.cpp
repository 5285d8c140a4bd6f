// Program links: what is started, with which words, and what comes back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/host/HostProcessRunner.h"
#include "programs/ProgramRun.h"
#include "support/MemoryProcessRunner.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

class ProgramRunTest : public ::testing::Test {
 protected:
  test::ProgramHarness machine;
  MemoryProcessRunner runner;
  void SetUp() override {
    InstallProcessRunner(&runner);
    machine.files.AddDirectory("/tools.batch");
    machine.files.AddFile("/tools.batch/run.exe", "");
    machine.files.AddFile("/setup.bat", "");
    machine.files.AddFile("/prog.exe", "");
    unsetenv("COMSPEC");
  }
  void TearDown() override {
    InstallProcessRunner(nullptr);
    unsetenv("COMSPEC");
  }
};

TEST_F(ProgramRunTest, WhatIsStarted) {
  struct Case {
    const char* comspec;
    const char* name;
    const char* arguments;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"/usr/bin/dosshell", "SETUP.BAT", "/Q", {"/usr/bin/dosshell", "/C", "/setup.bat"}},
      {nullptr, "SETUP.BAT", "/Q", {"/bin/sh", "/setup.bat"}},
      {nullptr, "TOOLS.BATCH\\RUN.EXE", "", {"/bin/sh", "/tools.batch/run.exe"}},
      {nullptr, "PROG.EXE", "  eins zwei;rm  drei ", {"/prog.exe", "eins", "zwei;rm", "drei"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.comspec)
      setenv("COMSPEC", c.comspec, 1);
    else
      unsetenv("COMSPEC");
    runner.runs.clear();
    EXPECT_EQ(RunProgram(c.name, c.arguments), 0);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0], c.argv);
  }
  EXPECT_EQ(machine.console.suspends, 4) << "the terminal is given to every child";
}

TEST_F(ProgramRunTest, Results) {
  EXPECT_EQ(RunProgram("FEHLT.EXE", ""), kProgramNotStarted);
  EXPECT_TRUE(runner.runs.empty());
  runner.result = 3;
  EXPECT_EQ(RunProgram("PROG.EXE", ""), 3) << "a failing program still ran";
  runner.result = kCannotStart;
  EXPECT_EQ(RunProgram("PROG.EXE", ""), kProgramNotStarted);
}

TEST_F(ProgramRunTest, TheDirectoryIsRestored) {
  runner.onRun = [] { TheFiles().ChangeDirectory("/tools.batch"); };
  RunProgram("PROG.EXE", "");
  EXPECT_EQ(TheFiles().CurrentDirectory(), "/");
}

TEST(HostProcessRunner, StartsAndReportsStatus) {
  HostProcessRunner host;
  EXPECT_EQ(host.Run({"/bin/sh", "-c", "exit 7"}), 7);
  EXPECT_EQ(host.Run({"/nonexistent/program"}), kCannotStart);
}

}  // namespace
}  // namespace qor
