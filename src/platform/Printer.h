#pragma once
// The printer adapter: what the BIOS printer service (interrupt 17h) for
// printer 0 needs of a back end.
#include <cstdint>
#include <string>

namespace qor {

// Status byte bits as the BIOS reports them; the program looks at kPrinterSelected only.
inline constexpr uint8_t kPrinterTimeOut = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterReadyStatus = kPrinterSelected | kPrinterNotBusy;
inline constexpr uint8_t kPrinterNotReadyStatus = kPrinterIoError;

// Where the pages go, as the user is to be told after a job.
struct PrinterDestination {
  enum Kind { kUnknown, kFile, kCommand } kind = kUnknown;
  std::string name;  // the file or device, or the command line, in the locale's encoding
};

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
  // The user gave the job up at the printer-error prompt: what the target
  // holds so far stays, a command that takes no more bytes or does not end
  // is ended, and nothing more of the job is offered.
  virtual void AbortJob() {}
  virtual PrinterDestination Destination() const { return {}; }
};

}  // namespace qor
