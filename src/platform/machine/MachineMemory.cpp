/*
 * Collects what memory the process may still take and turns it into a heap budget.
 * ReadMachineMemory fills one struct from /proc, the resource limits and the control group's
 * files, passing their text through the small parsers; DefaultHeapBudget then works on that struct
 * alone. An unreadable file arrives as empty text and parses to 0, which the limits and the
 * available memory use for "none" or "unknown".
 */
#include "platform/machine/MachineMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace qor {

namespace {

// The start of a small file (the kernel's reports); plain reads, because a
// stream costs more at start-up than all of them.
std::string FileText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  // One read of at most 4096 bytes: text beyond that is dropped, and a failed read looks the same
  // as a missing file.
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Skips leading blanks and stops at the first other character, so " 2048 kB" gives 2048. Text
// without digits in front gives 0.
uint64_t Number(std::string_view text) {
  uint64_t value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  return value;
}

// The control group's limit and use, version 2 first, then version 1.
void ReadGroup(MachineMemory& m) {
  const std::string lines = FileText("/proc/self/cgroup");
  std::string v2, v1;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(at, end - at);
    // A line "0::/a" sets v2 to "/a"; "4:memory:/b" sets v1 to "/b", the 8 being the length of
    // ":memory:".
    if (line.rfind("0::", 0) == 0) v2 = line.substr(3);
    const size_t memory = line.find(":memory:");
    if (memory != std::string::npos) v1 = line.substr(memory + 8);
    at = end + 1;
  }
  struct Files {
    std::string directory, limit, usage;
  };
  // The group's own directory comes before the root of the mount, since inside a container the
  // path from /proc may not exist below the mount. The first limit file with text decides, even
  // when it says there is no limit.
  const Files candidates[] = {
      {"/sys/fs/cgroup" + v2, "/memory.max", "/memory.current"},
      {"/sys/fs/cgroup", "/memory.max", "/memory.current"},
      {"/sys/fs/cgroup/memory" + v1, "/memory.limit_in_bytes", "/memory.usage_in_bytes"},
      {"/sys/fs/cgroup/memory", "/memory.limit_in_bytes", "/memory.usage_in_bytes"},
  };
  for (const Files& f : candidates) {
    const std::string limit = FileText(f.directory + f.limit);
    if (limit.empty()) continue;
    m.groupLimit = GroupLimitFrom(limit);
    m.groupInUse = Number(FileText(f.directory + f.usage));
    return;
  }
}

}  // namespace

uint64_t MemAvailableFrom(std::string_view meminfo) {
  const std::string_view key = "MemAvailable:";
  const size_t at = meminfo.find(key);
  if (at == std::string_view::npos) return 0;
  return Number(meminfo.substr(at + key.size())) * 1024;  // the file counts kB
}

uint64_t DataInUseFrom(std::string_view status) {
  const std::string_view key = "VmData:";
  const size_t at = status.find(key);
  if (at == std::string_view::npos) return 0;
  return Number(status.substr(at + key.size())) * 1024;  // kB
}

uint64_t GroupLimitFrom(std::string_view text) {
  if (text.rfind("max", 0) == 0) return 0;
  const uint64_t limit = Number(text);
  // Version 1 writes "no limit" as a number close to 2^63.
  return limit >= (uint64_t{1} << 62) ? 0 : limit;
}

MachineMemory ReadMachineMemory() {
  MachineMemory m;
  m.available = MemAvailableFrom(FileText("/proc/meminfo"));
  // Without MemAvailable the whole physical memory stands in, including what is already in use.
  if (m.available == 0) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) m.available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  rlimit limit{};
  // An unlimited resource leaves its limit at 0, so its use is not even read.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    m.addressLimit = limit.rlim_cur;
    // The first field of statm: the address space in pages.
    m.addressInUse = Number(FileText("/proc/self/statm")) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  }
  if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    m.dataLimit = limit.rlim_cur;
    m.dataInUse = DataInUseFrom(FileText("/proc/self/status"));
  }
  ReadGroup(m);
  return m;
}

size_t DefaultHeapBudget(const MachineMemory& machine) {
  uint64_t least = 0;
  const auto consider = [&least](uint64_t left) {
    // Here 0 means that nothing has been considered yet. An exhausted limit is therefore passed as
    // 1: a 0 would be replaced by the next, larger value.
    if (least == 0 || left < least) least = left;
  };
  if (machine.available) consider(machine.available);
  if (machine.addressLimit)
    consider(machine.addressLimit > machine.addressInUse ? machine.addressLimit - machine.addressInUse : 1);
  if (machine.dataLimit) consider(machine.dataLimit > machine.dataInUse ? machine.dataLimit - machine.dataInUse : 1);
  if (machine.groupLimit)
    consider(machine.groupLimit > machine.groupInUse ? machine.groupLimit - machine.groupInUse : 1);
  if (least == 0) return size_t{1} << 30;
  // With 8 GiB available and a group limit of 2 GiB of which 512 MiB are in use, the least is 1.5
  // GiB and the budget 768 MiB.
  return static_cast<size_t>(least / 2);
}

}  // namespace qor
