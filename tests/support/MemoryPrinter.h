#pragma once
// The printer double.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Printer.h"

namespace qor {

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
  void AbortJob() override { ++jobsAborted; }
  PrinterDestination Destination() const override { return destination; }
  std::string bytes;            // everything accepted
  bool ready = true;            // status bit 4
  int acceptBeforeFailing = 0;  // > 0: go off line after accepting that many more bytes
  bool jobAccepted = true;      // what EndJob reports
  int initialisations = 0;
  int offered = 0;  // Send calls, accepted or not
  int jobsEnded = 0;
  int jobsAborted = 0;
  PrinterDestination destination;       // what the box is to name
  std::function<void(uint8_t)> onSend;  // runs as each byte is offered
};

}  // namespace qor
