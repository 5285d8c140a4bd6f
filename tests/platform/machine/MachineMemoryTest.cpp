// The default heap budget: half of the least of what the machine leaves the
// program, read from the kernel's reports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/machine/HeapBudget.h"
#include "platform/machine/MachineMemory.h"

namespace qor {
namespace {

// Sixty-four bits wide, because 4096 * kMiB is 2^32 and would wrap to 0 in 32 bits.
constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(MachineMemory, DefaultBudgetIsHalfOfTheLeastThatIsLeft) {
  struct Case {
    const char* what;
    MachineMemory machine;
    size_t budget;
  };
  // A limit counts as what is left under it, the limit less the use: 1024 - 224 leaves 800, so
  // 400; 600 - 100 leaves 500, so 250; 300 - 100 leaves 200, so 100. A limit of 0 means that none
  // is known, while use above a limit gives 0 instead of an unsigned wrap. With nothing known at
  // all the budget is a fixed 1024 MiB.
  const Case cases[] = {
      {"only the available memory known", {4096 * kMiB, 0, 0, 0, 0}, 2048 * kMiB},
      {"an address-space limit below it", {4096 * kMiB, 1024 * kMiB, 224 * kMiB, 0, 0}, 400 * kMiB},
      {"a control group's limit below both", {4096 * kMiB, 0, 0, 600 * kMiB, 100 * kMiB}, 250 * kMiB},
      {"the control group used up", {4096 * kMiB, 0, 0, 600 * kMiB, 700 * kMiB}, 0},
      {"a data-size limit below them",
       {4096 * kMiB, 1024 * kMiB, 224 * kMiB, 0, 0, 300 * kMiB, 100 * kMiB},
       100 * kMiB},
      {"the data size used up", {4096 * kMiB, 0, 0, 0, 0, 300 * kMiB, 400 * kMiB}, 0},
      {"nothing known", {0, 0, 0, 0, 0}, 1024 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DefaultHeapBudget(c.machine), c.budget);
  }
}

TEST(MachineMemory, KernelReports) {
  const char* meminfo = "MemTotal:       24680960 kB\nMemFree:        21716560 kB\nMemAvailable:   22164184 kB\n";
  EXPECT_EQ(MemAvailableFrom(meminfo), uint64_t{22164184} * 1024);
  EXPECT_EQ(MemAvailableFrom("MemTotal: 100 kB\n"), 0u);
  EXPECT_EQ(DataInUseFrom("VmPeak:\t  9000 kB\nVmData:\t    2468 kB\nVmStk:\t 132 kB\n"), uint64_t{2468} * 1024);
  EXPECT_EQ(DataInUseFrom("VmPeak: 1 kB\n"), 0u);
  EXPECT_EQ(GroupLimitFrom("max\n"), 0u) << "no limit (version 2)";
  // The number is 2^63 - 4096, so "no limit" has to be told by its size here, not by a word such
  // as "max".
  EXPECT_EQ(GroupLimitFrom("9223372036854771712\n"), 0u) << "no limit (version 1)";
  EXPECT_EQ(GroupLimitFrom("1073741824\n"), 1024 * kMiB);
}

TEST(MachineMemory, TheBudgetComesFromTheMachineUnlessSetInTheEnvironment) {
  ResetHeapBudget();
  unsetenv("QOR_HEAP_BUDGET");
  const size_t machine = HeapBudget();
  // Other processes change the memory available meanwhile: a tenth either way.
  const double now = static_cast<double>(DefaultHeapBudget(ReadMachineMemory()));
  EXPECT_GT(static_cast<double>(machine), now * 0.9);
  EXPECT_LT(static_cast<double>(machine), now * 1.1);
  ResetHeapBudget();
  setenv("QOR_HEAP_BUDGET", "123456", 1);
  EXPECT_EQ(HeapBudget(), 123456u);
  unsetenv("QOR_HEAP_BUDGET");
  // Resetting after the variable is gone keeps the 123456 bytes from lasting into later tests in
  // the same process.
  ResetHeapBudget();
}

}  // namespace
}  // namespace qor
