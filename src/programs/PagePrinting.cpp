#include "programs/PagePrinting.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "platform/Machine.h"
#include "platform/Printer.h"
#include "platform/TextScreen.h"
#include "platform/machine/PrinterService.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"
#include "screen/LoadOnDemand.h"
#include "screen/ScreenLayout.h"

namespace qor {

namespace {

PrinterState printer;

constexpr auto kErrorTitle = Cp437(" Druckerfehler !! ");
constexpr auto kAbortEntry = Cp437("Druck abbrechen");
constexpr auto kContinueEntry = Cp437("Druck fortsetzen");
constexpr int kHotkeyPosition = 6;
constexpr int kAbortChoice = 1;

constexpr auto kPrinting = Cp437("Die Seite wird gedruckt.");
constexpr auto kPleaseWait = Cp437("Bitte warten.");
constexpr auto kDone = Cp437("Fertig. Bitte Taste drücken.");
constexpr int kBoxLeft = 20, kBoxTop = 9, kBoxRight = 59, kBoxBottom = 15;
constexpr int kBoxCentre = 19;
constexpr auto kFileLabel = Cp437("Datei: ");
constexpr auto kCommandLabel = Cp437("Befehl: ");
constexpr int kDestinationRow = 3;
constexpr size_t kDestinationWidth = kBoxRight - kBoxLeft - 1 - 2;
constexpr int kSettleMs = 300;

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;

bool Selected(uint8_t status) { return (status & kPrinterSelected) != 0; }

void SetEntry(MenuEntry& entry, std::string_view text) {
  std::memset(entry.entryText, 0, sizeof entry.entryText);
  std::memcpy(entry.entryText, text.data(), text.size());
  entry.hotkeyPosition = kHotkeyPosition;
  entry.hotkey = text[kHotkeyPosition];
  entry.hint = nullptr;
}

PopupList& ErrorList() {
  if (printer.errorListBuilt) return printer.printerErrorList;
  PopupList& list = printer.printerErrorList;
  list = PopupList{};
  list.escapeAllowed = false;
  list.ownHintLine = false;
  list.hasTitle = true;
  std::memcpy(list.titleText, kErrorTitle.bytes, kErrorTitle.size);
  list.titleMode = kTitleTopCentre;
  std::memcpy(list.frameChars, kSingleFrame.bytes, 8);
  list.entryCount = 2;
  SetEntry(list.Entry(1), kAbortEntry);
  SetEntry(list.Entry(2), kContinueEntry);
  CentrePopupList(list);
  printer.errorListBuilt = true;
  return list;
}

// True when the user chose to abort.
bool AskAbort() {
  if (PopupSelect(ErrorList()) != kAbortChoice) return false;
  printer.printAborted = true;
  // The printer learns it too: a spooler that takes nothing more is ended.
  PrinterAbortJob(printer.printerNumber);
  return true;
}

void WriteCentred(int row, std::string_view text) {
  GotoXY(kBoxCentre - static_cast<int>(text.size()) / 2, row);
  WriteString(text);
}

// "Datei: …" or "Befehl: …", at most the box's width less a blank on
// either side; a long file name keeps its end, a long command its start.
std::string DestinationLine(const PrinterDestination& destination) {
  if (destination.kind == PrinterDestination::kUnknown || destination.name.empty()) return {};
  const bool file = destination.kind == PrinterDestination::kFile;
  const std::string label(file ? kFileLabel.view() : kCommandLabel.view());
  std::string name = Utf8ToCp437(destination.name);
  const size_t room = kDestinationWidth - label.size();
  if (name.size() > room)
    name = file ? "..." + name.substr(name.size() - (room - 3)) : name.substr(0, room - 3) + "...";
  return label + name;
}

// Hands the page over to the host's spooler, after an abort what was sent
// of it, as a printer prints what it got. A refusal is a printer error like
// any other, so that a page that went nowhere is not reported as done.
void EndJob() {
  for (;;) {
    const bool accepted = PrinterEndJob(printer.printerNumber);
    if (accepted || printer.printAborted || AskAbort()) return;
  }
}

}  // namespace

const PrinterState& ThePrinterState() { return printer; }

void ResetPrinterAbort() { printer.printAborted = false; }

void InitPrinter() { PrinterInitialise(printer.printerNumber); }

bool PrinterReady() {
  if (printer.printAborted) return true;
  for (;;) {
    if (Selected(PrinterStatus(printer.printerNumber))) return true;
    if (AskAbort()) return false;
  }
}

void PrintChar(uint8_t c) {
  if (printer.printAborted) return;
  for (;;) {
    if (!PrinterReady()) return;
    if (Selected(PrinterSend(printer.printerNumber, c))) return;
    if (AskAbort()) return;
  }
}

void PrintString(const char* text, int size) {
  if (printer.printAborted) return;
  for (int i = 0; i < size && text[i] != 0; ++i) PrintChar(static_cast<uint8_t>(text[i]));
}

void PrintLineEnd() {
  if (printer.printAborted) return;
  PrintChar(kCarriageReturn);
  PrintChar(kLineFeed);
}

void PrintCurrentPage() {
  // The page's lines are all read before any goes out.
  EnsureLinesAfter(TheDocument().topLine, kPageRows - 1);
  ResetPrinterAbort();
  InitPrinter();

  const Window previous = CurrentWindow();
  HideMouse();
  Window box = OpenWindow(FramedBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kAlertColours, kDoubleFrame));
  CursorOff();
  WriteCentred(2, kPrinting);
  WriteCentred(4, kPleaseWait);
  ShowMouse();
  // The box is to be seen while the page goes out, not only at the next poll.
  TheConsole().PresentText(ActiveTextScreen());

  TheConsole().Delay(kSettleMs);

  Line* line = TheDocument().topLine;
  for (int count = 0; line && !line->sectionBreak && count < kPageRows; ++count) {
    char cells[kLineCells];
    CopyCells(*line, cells);
    PrintString(cells, kLineCells);
    PrintLineEnd();
    line = line->next;
  }
  PrintChar(kFormFeed);
  EndJob();

  HideMouse();
  UseWindow(box);
  WriteCentred(4, kDone);
  // Where the page went, on a line of its own.
  const std::string destination = DestinationLine(PrinterDestinationOf(printer.printerNumber));
  if (!destination.empty()) WriteCentred(kDestinationRow, destination);
  ShowMouse();
  CursorOn();

  WaitForKeyOrClick();

  HideMouse();
  CloseWindow(box);
  // The page shows no text cursor.
  CursorOff();
  UseWindowIfOpen(previous);
  ShowMouse();
}

void ResetPagePrinting() { printer = PrinterState{}; }
namespace {
const StateReset pagePrintingReset(StateFloor::kPictures, ResetPagePrinting);
}  // namespace

}  // namespace qor
