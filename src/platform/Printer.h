#pragma once
// The BIOS printer service (interrupt 17h) for printer 0, emulated on a
// configurable target. QOR_PRINTER chooses it:
//   "|command words"  pipe the bytes to that command's standard input
//                     (split at blanks, no shell parses it);
//   anything else     a file or device the bytes are appended to.
// Unset or empty: pipe to `lpr` when it is on PATH, else append to QOR.PRN
// in the current directory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

// Status byte bits as the BIOS reports them; the program looks at kPrinterSelected only.
inline constexpr uint8_t kPrinterTimeOut = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterReadyStatus = kPrinterSelected | kPrinterNotBusy;
inline constexpr uint8_t kPrinterNotReadyStatus = kPrinterIoError;

class Printer {
 public:
  virtual ~Printer() = default;
  // Function 01h: a new job begins; what an unfinished job left is dropped.
  virtual uint8_t Initialise() = 0;
  // Function 02h.
  virtual uint8_t Status() = 0;
  // Function 00h: the status after the byte was offered.
  virtual uint8_t Send(uint8_t byte) = 0;
  // The host's counterpart of the paper leaving the printer: the job is
  // handed over (the pipe closed, the command waited for). False when the
  // target refused it; a later call offers the whole job again.
  virtual bool EndJob() = 0;
};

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

// Records what was printed; tests make it fail.
class MemoryPrinter : public Printer {
 public:
  uint8_t Initialise() override {
    ++initialisations;
    return Status();
  }
  uint8_t Status() override { return ready ? kPrinterReadyStatus : kPrinterNotReadyStatus; }
  uint8_t Send(uint8_t byte) override {
    ++offered;
    if (onSend) onSend(byte);
    if (!ready) return Status();
    bytes.push_back(static_cast<char>(byte));
    if (acceptBeforeFailing > 0 && --acceptBeforeFailing == 0) ready = false;
    return kPrinterReadyStatus;
  }
  bool EndJob() override {
    ++jobsEnded;
    return jobAccepted;
  }
  std::string bytes;          // everything accepted
  bool ready = true;          // status bit 4
  int acceptBeforeFailing = 0;  // > 0: go off line after accepting that many more bytes
  bool jobAccepted = true;    // what EndJob reports
  int initialisations = 0;
  int offered = 0;            // Send calls, accepted or not
  int jobsEnded = 0;
  std::function<void(uint8_t)> onSend;  // runs as each byte is offered
};

// null: the host printer, made from QOR_PRINTER when it is first used.
void InstallPrinter(Printer* printer);
Printer& ThePrinter();

// The BIOS calls; printer numbers other than 0 answer "time-out".
uint8_t PrinterInitialise(uint16_t printerNumber);
uint8_t PrinterStatus(uint16_t printerNumber);
uint8_t PrinterSend(uint16_t printerNumber, uint8_t byte);
bool PrinterEndJob(uint16_t printerNumber);

// Uninstalls the double and ends the host printer's job.
void ResetPrinter();

}  // namespace qor
