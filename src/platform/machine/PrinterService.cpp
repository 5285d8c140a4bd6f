/*
 * Passes the calls for printer 0 on to the installed printer and answers for the other numbers
 * itself, without touching that printer.
 */
#include "platform/machine/PrinterService.h"

#include "platform/Machine.h"

namespace qor {

uint8_t PrinterInitialise(uint16_t printerNumber) {
  return printerNumber == 0 ? ThePrinter().Initialise() : kPrinterTimeOut;
}

uint8_t PrinterStatus(uint16_t printerNumber) { return printerNumber == 0 ? ThePrinter().Status() : kPrinterTimeOut; }

uint8_t PrinterSend(uint16_t printerNumber, uint8_t byte) {
  return printerNumber == 0 ? ThePrinter().Send(byte) : kPrinterTimeOut;
}

bool PrinterEndJob(uint16_t printerNumber) { return printerNumber == 0 ? ThePrinter().EndJob() : false; }

void PrinterAbortJob(uint16_t printerNumber) {
  // There is no result to carry a failure, so an abort for another number does nothing.
  if (printerNumber == 0) ThePrinter().AbortJob();
}

PrinterDestination PrinterDestinationOf(uint16_t printerNumber) {
  return printerNumber == 0 ? ThePrinter().Destination() : PrinterDestination{};
}

}  // namespace qor
