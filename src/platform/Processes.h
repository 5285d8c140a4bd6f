#pragma once
// Child processes: a program started with its argument words (no shell
// parses them), waited for, its status returned.
#include <string>
#include <vector>

namespace qor {

inline constexpr int kCannotStart = -1;

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // argv[0] is the host path of the program. Returns the exit status as
  // DOS reports it (termination type in the high byte, code in the low
  // byte) or kCannotStart.
  virtual int Run(const std::vector<std::string>& argv) = 0;
};

}  // namespace qor
