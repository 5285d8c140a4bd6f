#pragma once
// The process double: records what would have run.
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace qor {

// Records what would have run; tests set the result.
class MemoryProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    if (onRun) onRun();
    return result;
  }
  std::vector<std::vector<std::string>> runs;
  int result = 0;
  void (*onRun)() = nullptr;
};

}  // namespace qor
