#pragma once
// Printing the page on the screen: its lines as plain text, CR LF after
// each, a form feed at the end, on the first printer. When the printer is
// not ready the user chooses between aborting and continuing.
#include <cstdint>

#include "screen/PopupList.h"

namespace qor {

struct PrinterState {
  uint16_t printerNumber = 0;  // the first printer
  bool printAborted = false;   // the rest of the job is skipped
  PopupList printerErrorList;  // " Druckerfehler !! ": 1 abort, 2 continue
  bool errorListBuilt = false;
};
const PrinterState& ThePrinterState();

// The command behind the key P.
void PrintCurrentPage();

void ResetPrinterAbort();
void InitPrinter();
bool PrinterReady();
void PrintChar(uint8_t c);
// The characters of text up to its first 0 byte, at most size of them.
void PrintString(const char* text, int size);
void PrintLineEnd();

void ResetPagePrinting();

}  // namespace qor
