#pragma once
// How much memory the machine lets the program have: what the kernel
// reports as available, the address space and the data size the process may
// still take (`ulimit -v`, `ulimit -d`: beyond either the kernel refuses new
// memory), and the limit of its control group, which is where the
// out-of-memory killer acts inside a container.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

struct MachineMemory {
  uint64_t available = 0;     // MemAvailable (or the physical memory); 0: unknown
  uint64_t addressLimit = 0;  // RLIMIT_AS; 0: none
  uint64_t addressInUse = 0;  // the process's address space now
  uint64_t groupLimit = 0;    // the control group's memory limit; 0: none
  uint64_t groupInUse = 0;
  uint64_t dataLimit = 0;  // RLIMIT_DATA; 0: none
  uint64_t dataInUse = 0;  // the process's private writable memory now
};

MachineMemory ReadMachineMemory();

// MemAvailable of /proc/meminfo in bytes; 0 when the line is missing.
uint64_t MemAvailableFrom(std::string_view meminfo);
// VmData of /proc/self/status in bytes (what RLIMIT_DATA counts); 0 when missing.
uint64_t DataInUseFrom(std::string_view status);
// A control group's limit file ("max", or bytes); 0 for no limit.
uint64_t GroupLimitFrom(std::string_view text);

// Half of the least of what is left: the loader's low-memory stop then comes
// while the kernel still has room; 1 GiB when nothing is known.
size_t DefaultHeapBudget(const MachineMemory& machine);

}  // namespace qor
