// qor: the hypertext viewer on a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/host/HostFileSystem.h"
#include "platform/host/HostPrinter.h"
#include "platform/host/HostProcessRunner.h"
#include "platform/machine/FileService.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/terminal/TerminalConsole.h"
#include "shell/MainLoop.h"

namespace {

const char kUsage[] =
    "Aufruf: qor [OPTIONEN] [DATEI]\n"
    "\n"
    "Zeigt ein Hypertext-Dokument (DATEI.ZXT mit Verweisindex DATEI.QDA) im Terminal.\n"
    "Ohne DATEI wird die erste Datei *.ZXT des aktuellen Verzeichnisses geladen.\n"
    "Ein Name ohne '.' bekommt die Endung .TXT.\n"
    "\n"
    "Optionen:\n"
    "  --no-mouse          keine Maus verwenden\n"
    "  --no-bell           keinen Signalton ausgeben\n"
    "  --monochrome        wie auf einem Monochrom-Bildschirm darstellen\n"
    "  --terminal-palette  die 16 Farben des Terminals statt der VGA-Farben verwenden\n"
    "  --adapter=ART       Grafikkarte: vga (Standard), ega oder none (keine Bilder)\n"
    "  --drive=X:DIR       Laufwerk X: auf das Verzeichnis DIR abbilden (C: ist /)\n"
    "  -h, --help          diese Hilfe zeigen\n"
    "\n"
    "Umgebung: NO_COLOR (monochrom), COLORTERM=truecolor (genaue VGA-Farben),\n"
    "QOR_ADAPTER (wie --adapter), COMSPEC (Interpreter für .BAT-Verweise, sonst\n"
    "/bin/sh), QOR_PRINTER (Ziel des Druckers: '|Befehl' bekommt die Seite in\n"
    "UTF-8, eine Datei oder ein Gerät die Bytes der Codepage 437; 'utf8:' oder\n"
    "'cp437:' davor erzwingt die Kodierung; ohne: |lpr, sonst QOR.PRN).\n"
    "\n"
    "Tasten: F1 Hilfe, F10 Ende, Tab/Enter Verweise, ESC zurück, Alt oder F9 Menü.\n";

bool StartsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  qor::TerminalOptions options;
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (optionsEnded || a[0] != '-' || a[1] == 0) {
      arguments.emplace_back(a);
    } else if (!std::strcmp(a, "--")) {
      optionsEnded = true;
    } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(a, "--no-mouse")) {
      options.noMouse = true;
    } else if (!std::strcmp(a, "--no-bell")) {
      options.noBell = true;
    } else if (!std::strcmp(a, "--monochrome")) {
      options.forceMonochrome = true;
    } else if (!std::strcmp(a, "--terminal-palette")) {
      options.ownPalette = true;
    } else if (!std::strcmp(a, "--adapter=vga")) {
      qor::SetGraphicsAdapter(qor::AdapterType::kVga);
    } else if (!std::strcmp(a, "--adapter=ega")) {
      qor::SetGraphicsAdapter(qor::AdapterType::kEga);
    } else if (!std::strcmp(a, "--adapter=none")) {
      qor::SetGraphicsAdapter(qor::AdapterType::kNone);
    } else if (StartsWith(a, "--drive=") && std::strlen(a) > 10 && a[9] == ':') {
      qor::SetDriveRoot(a[8], a + 10);
    } else {
      std::fprintf(stderr, "qor: unbekannte Option %s\n", a);
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("qor: braucht ein Terminal\n", stderr);
    return 2;
  }
  std::unique_ptr<qor::Console> console = qor::CreateTerminalConsole(options);
  if (!console) {
    std::fputs("qor: das Terminal konnte nicht eingerichtet werden\n", stderr);
    return 2;
  }
  qor::HostFileSystem files;
  qor::InstallMachine(console.get(), &files);
  qor::HostPrinter printer(qor::PrinterTargetFromEnvironment());
  qor::InstallPrinter(&printer);
  qor::HostProcessRunner programs;
  qor::InstallProcessRunner(&programs);
  return qor::MainLoop(arguments);
}
