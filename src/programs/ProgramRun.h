#pragma once
// Runs the program or batch file a link names, as a child, and comes back.
#include <cstdint>
#include <string>

namespace qor {

inline constexpr uint16_t kProgramNotStarted = 0xFFFF;

// name as the link's target holds it (upper case), arguments the rest of
// the target after the blank (code page 437; the program is given its words
// in the locale's encoding). The result is the child's status, or
// kProgramNotStarted. The current directory is the same afterwards. The
// console is left over the program's output (ResumeOverOutput): the caller
// shows its message there and then calls TheConsole().Resume().
uint16_t RunProgram(const std::string& name, const std::string& arguments);

}  // namespace qor
