#pragma once
// The BIOS printer service (interrupt 17h) over the installed printer.
#include <cstdint>

#include "platform/Printer.h"

namespace qor {

// The BIOS calls; printer numbers other than 0 answer "time-out".
uint8_t PrinterInitialise(uint16_t printerNumber);
uint8_t PrinterStatus(uint16_t printerNumber);
uint8_t PrinterSend(uint16_t printerNumber, uint8_t byte);
bool PrinterEndJob(uint16_t printerNumber);
void PrinterAbortJob(uint16_t printerNumber);
// Where printer 0's pages go; kUnknown for the others.
PrinterDestination PrinterDestinationOf(uint16_t printerNumber);

}  // namespace qor
