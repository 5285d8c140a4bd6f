// qor: the hypertext viewer on a terminal; on anything else (a pipe, a file,
// a terminal that cannot address its cursor) it writes the text out.
#include <getopt.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "base/LocaleEncoding.h"
#include "platform/Machine.h"
#include "platform/host/ChildProcesses.h"
#include "platform/host/HostFileSystem.h"
#include "platform/host/HostPrinter.h"
#include "platform/host/HostProcessRunner.h"
#include "platform/machine/FileService.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/terminal/TerminalConsole.h"
#include "platform/terminal/TerminalDescription.h"
#include "platform/terminal/TerminalSession.h"
#include "shell/MainLoop.h"
#include "shell/MarkdownOpening.h"
#include "shell/TextDump.h"

namespace {

// Held in UTF-8 and printed through ForLocale. The option list is kept by hand beside kOptions, so
// a new option needs an entry in both, and in the switch of ParseCommandLine.
const char kUsage[] =
    "Aufruf: qor [OPTIONEN] [DATEI]\n"
    "\n"
    "Zeigt ein Hypertext-Dokument (DATEI.ZXT mit Verweisindex DATEI.QDA) im Terminal.\n"
    "Ohne DATEI wird die erste Datei *.ZXT des aktuellen Verzeichnisses geladen.\n"
    "Eine Markdown-Datei oder ein Ordner mit SUMMARY.md, README.md oder index.md\n"
    "wird im Speicher zu einem Dokument aufgebaut und gezeigt.\n"
    "Ein Name ohne '.' im letzten Teil bekommt die Endung .TXT. Verweise werden im\n"
    "aktuellen Verzeichnis gesucht, dann im Verzeichnis des Textes.\n"
    "Ist die Ausgabe kein Terminal (eine Pipe, eine Datei, TERM=dumb), wird der\n"
    "Text als UTF-8 ausgegeben.\n"
    "\n"
    "Optionen:\n"
    "  --dump              den Text ausgeben, auch im Terminal\n"
    "  --demo              das mitgelieferte Demo-Dokument zeigen\n"
    "  --no-mouse          keine Maus verwenden\n"
    "  --no-bell           keinen Signalton ausgeben\n"
    "  --monochrome        wie auf einem Monochrom-Bildschirm darstellen\n"
    "  --terminal-palette  die 16 Farben des Terminals statt der VGA-Farben verwenden\n"
    "  --adapter=ART       Grafikkarte: vga (Standard), ega oder none (keine Bilder)\n"
    "  --drive=X:DIR       Laufwerk X: auf das Verzeichnis DIR abbilden (C: ist /)\n"
    "  -h, --help          diese Hilfe zeigen\n"
    "  -V, --version       Name und Version zeigen\n"
    "Lange Optionen dürfen abgekürzt werden, solange sie eindeutig bleiben;\n"
    "ein Wert folgt mit '=' oder als eigenes Argument.\n"
    "\n"
    "Umgebung: NO_COLOR (monochrom), COLORTERM=truecolor (genaue VGA-Farben),\n"
    "QOR_ADAPTER (wie --adapter), COMSPEC (Interpreter für .BAT-Verweise, sonst\n"
    "/bin/sh), QOR_PRINTER (Ziel des Druckers: '|Befehl' bekommt die Seite in\n"
    "UTF-8, eine Datei oder ein Gerät die Bytes der Codepage 437; 'utf8:' oder\n"
    "'cp437:' davor erzwingt die Kodierung; ohne: |lpr, sonst QOR.PRN).\n"
    "\n"
    "Tasten: F1 Hilfe, F10 Ende, Tab/Enter Verweise, ESC zurück, Alt oder F9 Menü.\n"
    "Für Leser von less und info: / ? = : m ' h ] [ y Y (beschrieben in \"man qor\").\n"
    "\n"
    "Rückgabewert: 0 in Ordnung, 1 ein Dokument konnte nicht gelesen werden,\n"
    "2 falscher Aufruf. Mehr in \"man qor\".\n";

// Plain ASCII, so UsageError prints it without ForLocale; a text with umlauts would need the
// conversion.
constexpr const char kHelpHint[] = "`qor --help` zeigt die Optionen";

// Program texts are written in UTF-8; the terminal takes the locale's encoding.
std::string ForLocale(const char* utf8) { return qor::Cp437ToLocale(qor::Utf8ToCp437(utf8)); }

// Returns the exit status, so that a caller can report and leave in one statement. Text from argv
// inside the message takes the same way through code page 437 as the message itself.
int UsageError(const std::string& problemUtf8) {
  std::fprintf(stderr, "qor: %s\n%s\n", ForLocale(problemUtf8.c_str()).c_str(), kHelpHint);
  return qor::kExitUsage;
}

// The codes start above every character value, so none can collide with 'h', 'V', ':' or '?',
// which getopt_long returns through the same int.
enum OptionCode {
  kOptionDump = 256,
  kOptionDemo,
  kOptionNoMouse,
  kOptionNoBell,
  kOptionMonochrome,
  kOptionTerminalPalette,
  kOptionAdapter,
  kOptionDrive,
};

// With a null flag pointer getopt_long returns the last field as its result. The row of nulls ends
// the table for getopt_long and for the loop in LongOptionProblem.
const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"dump", no_argument, nullptr, kOptionDump},
    {"demo", no_argument, nullptr, kOptionDemo},
    {"no-mouse", no_argument, nullptr, kOptionNoMouse},
    {"no-bell", no_argument, nullptr, kOptionNoBell},
    {"monochrome", no_argument, nullptr, kOptionMonochrome},
    {"terminal-palette", no_argument, nullptr, kOptionTerminalPalette},
    {"adapter", required_argument, nullptr, kOptionAdapter},
    {"drive", required_argument, nullptr, kOptionDrive},
    {nullptr, 0, nullptr, 0},
};

// What went wrong with a long option getopt_long refused: unknown,
// ambiguous, or given a value it does not take.
std::string LongOptionProblem(const std::string& argument) {
  // For "--drive=X:" the '=' is at 7, so 5 characters are taken: "drive". Without '=' find gives
  // npos, and npos - 2 is still long enough to take the rest.
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::vector<const option*> matches;
  for (const option* o = kOptions; o->name; ++o) {
    // A full name beats every abbreviation: assign drops the prefix matches gathered so far, and
    // the search ends.
    if (name == o->name) {
      matches.assign(1, o);
      break;
    }
    if (std::strncmp(o->name, name.c_str(), name.size()) == 0) matches.push_back(o);
  }
  // "--d" for instance fits dump, demo and drive, and the message names all three in table order.
  if (matches.size() > 1) {
    std::string list;
    for (const option* o : matches) list += std::string(list.empty() ? "" : ", ") + "--" + o->name;
    return "Option --" + name + " ist mehrdeutig: " + list;
  }
  // One match that was still refused, such as "--dump=1": the name is fine, the value is not. The
  // message gives the full name even if it was abbreviated.
  if (matches.size() == 1 && matches[0]->has_arg == no_argument && argument.find('=') != std::string::npos)
    return "Option --" + std::string(matches[0]->name) + " nimmt keinen Wert";
  return "unbekannte Option " + argument;
}

bool SameLetters(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The directory of the running program, as the kernel has it.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so one byte is kept free for it. A result of 0 or -1
  // gives an empty directory, which DemoDocument takes as no demo.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  path[n] = 0;
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

// The installed demo beside the program (PREFIX/bin/qor and
// PREFIX/share/qor/demo), or the one of a build tree (build/qor, build/demo).
std::string DemoDocument() {
  const std::string dir = ProgramDirectory();
  if (dir.empty()) return {};
  // The installed place is tried first. realpath succeeds only for a path that exists, so it is
  // the test as well as the clean-up: /usr/bin/../share/qor/demo/QOR.ZXT becomes
  // /usr/share/qor/demo/QOR.ZXT.
  for (const std::string& candidate : {dir + "/../share/qor/demo/QOR.ZXT", dir + "/demo/QOR.ZXT"}) {
    char resolved[PATH_MAX];
    if (realpath(candidate.c_str(), resolved)) return resolved;
  }
  return {};
}

// What the options leave for main. --adapter and --drive are not in here: they take effect through
// their setters while the line is still being parsed.
struct CommandLine {
  qor::TerminalOptions terminal;
  bool dump = false;
  bool demo = false;
  std::vector<std::string> files;  // as the host spells them
};

// Parses the options; -1 when the program goes on, else its exit status.
int ParseCommandLine(int argc, char** argv, CommandLine& line) {
  opterr = 0;  // the messages are our own
  for (;;) {
    // optind before the call is kept because getopt_long does not advance it in the middle of a
    // group of short options.
    const int previous = optind;
    const int c = getopt_long(argc, argv, ":hV", kOptions, nullptr);
    if (c == -1) break;
    // The argument just read, for messages. After "--bad" optind has moved from 1 to 2, so index 1
    // is taken; after the x of "-xV" it is still 1, index 0 would be the program, and previous is
    // used instead.
    const std::string argument = argv[optind - 1 < previous ? previous : optind - 1];
    switch (c) {
      case 'h': std::fputs(ForLocale(kUsage).c_str(), stdout); return qor::kExitOk;
      case 'V': std::printf("qor %s\n", QOR_VERSION); return qor::kExitOk;
      case kOptionDump: line.dump = true; break;
      case kOptionDemo: line.demo = true; break;
      case kOptionNoMouse: line.terminal.noMouse = true; break;
      case kOptionNoBell: line.terminal.noBell = true; break;
      case kOptionMonochrome: line.terminal.forceMonochrome = true; break;
      case kOptionTerminalPalette: line.terminal.ownPalette = true; break;
      case kOptionAdapter:
        if (SameLetters(optarg, "vga"))
          qor::SetGraphicsAdapter(qor::AdapterType::kVga);
        else if (SameLetters(optarg, "ega"))
          qor::SetGraphicsAdapter(qor::AdapterType::kEga);
        else if (SameLetters(optarg, "none"))
          qor::SetGraphicsAdapter(qor::AdapterType::kNone);
        else
          return UsageError(std::string("ungültiger Wert \"") + optarg + "\" für --adapter; erlaubt: vga, ega, none");
        break;
      case kOptionDrive: {
        const std::string value = optarg;
        // Setting bit 0x20 turns an ASCII capital into its small letter ('D' 0x44 becomes 'd'
        // 0x64), so one range test covers both cases. An empty value gives 0, which is no letter.
        const char letter = static_cast<char>(value.empty() ? 0 : value[0] | 0x20);
        // Three characters are the least: letter, colon and one of the directory, so "D:" alone is
        // refused. The size test also comes before value[1] is read.
        if (value.size() < 3 || value[1] != ':' || letter < 'a' || letter > 'z')
          return UsageError("ungültiger Wert \"" + value +
                            "\" für --drive; erlaubt: ein Laufwerksbuchstabe, ':' und ein Verzeichnis, "
                            "etwa D:/media/cdrom");
        // "D:/media/cdrom" hands over 'D' and "/media/cdrom"; whether the directory exists is not
        // checked here.
        qor::SetDriveRoot(value[0], value.substr(2));
        break;
      }
      // The leading ':' of the option string makes getopt_long report a missing value this way
      // instead of as '?'. optopt then holds the option's code, which identifies it even when
      // abbreviated.
      case ':':
        if (optopt == kOptionAdapter) return UsageError("Option --adapter braucht einen Wert: vga, ega oder none");
        if (optopt == kOptionDrive) return UsageError("Option --drive braucht einen Wert: X:VERZEICHNIS");
        return UsageError("Option " + argument + " braucht einen Wert");
      default:
        // For a long option optopt does not give the text that was typed, so the message is worked
        // out from the argument; for a short one optopt is the refused character.
        if (argument.rfind("--", 0) == 0) return UsageError(LongOptionProblem(argument));
        return UsageError(std::string("unbekannte Option -") + static_cast<char>(optopt));
    }
  }
  // By default getopt_long moves the operands behind the options, so "qor A.TXT --dump B.TXT"
  // leaves both files here, in their order.
  for (int i = optind; i < argc; ++i) line.files.emplace_back(argv[i]);
  return -1;
}

}  // namespace

// Everything that can fail with a plain message (options, names, Markdown) is done before the
// terminal console is created. The objects installed by address live in this frame, and so last
// until MainLoop or DumpDocument has returned.
int main(int argc, char** argv) {
  // Comes before parsing, which may already print help or an error in the locale's encoding.
  qor::TakeLocaleCharset();
  CommandLine line;
  const int status = ParseCommandLine(argc, argv, line);
  if (status >= 0) return status;
  if (line.demo) {
    if (!line.files.empty()) return UsageError("--demo zeigt die Demo und nimmt keine DATEI");
    const std::string demo = DemoDocument();
    if (demo.empty()) {
      std::fprintf(stderr, "qor: %s\n", ForLocale("die Demo ist nicht installiert (PREFIX/share/qor/demo)").c_str());
      return qor::kExitFailedDocument;
    }
    // The demo now goes through the same name conversion and opening as a file given by the user.
    line.files.push_back(demo);
  }
  // Names on the host are UTF-8, as the file service reads the directories;
  // the program holds them in code page 437. One that cannot be written so
  // would name another file.
  std::vector<std::string> arguments;
  for (const std::string& f : line.files) {
    std::string name = qor::Utf8ToCp437(f);
    // The round trip finds the names that do not fit: "é" has a code in 437 and comes back, "€"
    // has none and cannot. The name is printed as the host spells it, since ForLocale would pass
    // it through code page 437.
    if (qor::Cp437ToUtf8(name) != f) {
      std::fprintf(stderr, "qor: %s: %s\n", f.c_str(),
                   ForLocale("der Name hat Zeichen, die Codepage 437 nicht kennt").c_str());
      return qor::kExitFailedDocument;
    }
    arguments.push_back(std::move(name));
  }

  qor::HostFileSystem host;
  // A Markdown book (or file) is built in memory and read from there.
  std::unique_ptr<qordoc::HeldFiles> book;
  // All arguments share the one book pointer, and the first that fails ends the program.
  for (std::string& argument : arguments) {
    std::string why;
    if (!qor::OpenMarkdown(host, book, argument, why)) {
      std::fprintf(stderr, "qor: %s: %s\n", qor::Cp437ToUtf8(argument).c_str(), ForLocale(why.c_str()).c_str());
      return qor::kExitFailedDocument;
    }
  }
  // If no argument produced a book it is still null and the host's files are read directly. The
  // cast gives both branches the common base type.
  qor::FileSystem& files = book ? static_cast<qor::FileSystem&>(*book) : host;
  const char* term = std::getenv("TERM");
  // Any one of the three is enough for a dump; an unset TERM is judged as an empty name.
  bool dump = line.dump || !isatty(STDOUT_FILENO) || !qor::TerminalCanAddressCursor(term ? term : "");
  std::unique_ptr<qor::Console> console;
  // A signal that ends the viewer ends the programs it started first.
  qor::SetChildrenEnder(qor::EndRunningChildren);
  // Keys come from the controlling terminal, so standard input may be anything.
  if (!dump) console = qor::CreateTerminalConsole(line.terminal);
  // No console could be made, so the text is written out rather than nothing shown.
  if (!console) dump = true;
  // The dump needs the file system but no screen, hence the null console; printer and process
  // runner are not installed on this path.
  if (dump) {
    qor::InstallMachine(nullptr, &files);
    return qor::DumpDocument(arguments, stdout, stderr);
  }
  qor::InstallMachine(console.get(), &files);
  // printer and programs are declared after the console and the files, so they are destroyed
  // before them when main returns.
  qor::HostPrinter printer(qor::PrinterTargetFromEnvironment());
  qor::InstallPrinter(&printer);
  qor::HostProcessRunner programs;
  qor::InstallProcessRunner(&programs);
  return qor::MainLoop(arguments);
}
