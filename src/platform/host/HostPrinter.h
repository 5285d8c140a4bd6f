#pragma once
// The printer on the host, a configurable target. QOR_PRINTER chooses it:
//   "|command words"  pipe the page to that command's standard input
//                     (split at blanks, no shell parses it), as UTF-8;
//   anything else     a file or device the page is appended to, as the
//                     exact code page 437 bytes.
// A leading "utf8:" or "cp437:" forces the encoding ("cp437:|lpr -o raw",
// "utf8:seiten.txt"). Unset or empty: pipe to `lpr` when it is on PATH, else
// append to QOR.PRN in the current directory.
//
// No target may freeze the viewer: files and devices are opened without
// waiting (a FIFO without a reader is "not ready"), and a target that takes
// no byte for the write patience, or a command that has not ended within
// the end patience after its input was closed, is "not ready" too.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Printer.h"

namespace qor {

// Where the bytes go on the host, and in which encoding.
struct PrinterTarget {
  enum Kind { kAppendToFile, kPipeToCommand } kind = kAppendToFile;
  std::string path;                  // kAppendToFile
  std::vector<std::string> command;  // kPipeToCommand: the words, command[0] looked up on PATH
  // kByKind: UTF-8 for a command, code page 437 for a file or device.
  enum Encoding { kByKind, kCp437, kUtf8 } encoding = kByKind;
  Encoding Effective() const {
    if (encoding != kByKind) return encoding;
    return kind == kPipeToCommand ? kUtf8 : kCp437;
  }
};

// The target a QOR_PRINTER value names; empty means the default.
PrinterTarget ParsePrinterTarget(const std::string& setting);
// The default: `lpr` when it is on PATH, else the file QOR.PRN.
PrinterTarget DefaultPrinterTarget();
// The target QOR_PRINTER names (the default when it is unset).
PrinterTarget PrinterTargetFromEnvironment();

// How long the printer waits before it calls the target "not ready".
struct PrinterPatience {
  int writeMs = 5000;      // for the target to take the next byte
  int endMs = 5000;        // for a command to end after its input was closed
  int terminateMs = 1000;  // between SIGTERM and SIGKILL when a job is given up
};

// Prints on the host. A byte that cannot be written makes the printer
// "not ready"; the job's bytes are kept until EndJob succeeds so that a
// retry after a failure gives the whole page, not its tail.
class HostPrinter : public Printer {
 public:
  explicit HostPrinter(PrinterTarget target, PrinterPatience patience = {});
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  uint8_t Initialise() override;
  uint8_t Status() override;
  uint8_t Send(uint8_t byte) override;
  bool EndJob() override;
  void AbortJob() override;
  PrinterDestination Destination() const override;

 private:
  // The target ready for bytes; a new command, or a file after a refused
  // end of job, is given the job so far first.
  bool Open();
  // False when the target took no byte within the write patience (broken
  // stays false then) or refused them (broken set); written counts what went out.
  bool Write(const uint8_t* bytes, size_t count, size_t& written, bool& broken);
  bool WriteJobSoFar();
  void CloseTarget();
  // Ends a command that is still there: SIGTERM to its process group, then
  // SIGKILL after the terminate patience.
  void EndCommand();
  // Waits for the command until the deadline; true when it has ended (and
  // is reaped, exitStatus set).
  bool WaitForCommand(int milliseconds, int& exitStatus);

  PrinterTarget target_;
  PrinterPatience patience_;
  std::vector<uint8_t> job_;  // code page 437, as the pages were sent
  int fd_ = -1;
  int child_ = -1;            // the command while it runs, also after its input was closed
  bool inputClosed_ = false;  // EndJob closed the command's input and waits for it
  bool fileHoldsJob_ = true;
  // The part of a byte's encoding a full target did not take yet, sent
  // first when the same byte is offered again.
  std::vector<uint8_t> pending_;
  uint8_t pendingByte_ = 0;
};

}  // namespace qor
