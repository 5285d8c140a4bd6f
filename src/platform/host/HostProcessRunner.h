#pragma once
// Child programs started on the host and waited for.
#include "platform/Processes.h"

namespace qor {

class HostProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv) override;
};

}  // namespace qor
