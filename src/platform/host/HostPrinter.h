#pragma once
// The printer on the host, a configurable target. QOR_PRINTER chooses it:
//   "|command words"  pipe the bytes to that command's standard input
//                     (split at blanks, no shell parses it);
//   anything else     a file or device the bytes are appended to.
// Unset or empty: pipe to `lpr` when it is on PATH, else append to QOR.PRN
// in the current directory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Printer.h"

namespace qor {

// Where the bytes go on the host.
struct PrinterTarget {
  enum Kind { kAppendToFile, kPipeToCommand } kind = kAppendToFile;
  std::string path;                  // kAppendToFile
  std::vector<std::string> command;  // kPipeToCommand: the words, command[0] looked up on PATH
};

// The target a QOR_PRINTER value names; empty means the default.
PrinterTarget ParsePrinterTarget(const std::string& setting);
// The default: `lpr` when it is on PATH, else the file QOR.PRN.
PrinterTarget DefaultPrinterTarget();
// The target QOR_PRINTER names (the default when it is unset).
PrinterTarget PrinterTargetFromEnvironment();

// Prints on the host. A byte that cannot be written makes the printer
// "not ready"; the job's bytes are kept until EndJob succeeds so that a
// retry after a failure gives the whole page, not its tail.
class HostPrinter : public Printer {
 public:
  explicit HostPrinter(PrinterTarget target);
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  uint8_t Initialise() override;
  uint8_t Status() override;
  uint8_t Send(uint8_t byte) override;
  bool EndJob() override;

 private:
  // The target ready for bytes; a new command, or a file after a refused
  // end of job, is given the job so far first.
  bool Open();
  bool Write(const uint8_t* bytes, size_t count);
  bool Close();  // true when the target took everything

  PrinterTarget target_;
  std::vector<uint8_t> job_;
  int fd_ = -1;
  int child_ = -1;  // pid of the command while its pipe is open
  bool fileHoldsJob_ = true;
};

}  // namespace qor
