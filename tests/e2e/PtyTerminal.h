#pragma once
// A real program in a pseudo-terminal, its output read back through
// libvterm: keys go in, the screen's cells and colours come out.
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qor::e2e {

struct CellColour {
  bool defaultColour = true;
  bool indexed = false;
  int index = -1;  // palette index 0-15 when indexed
  int red = 0, green = 0, blue = 0;
};

// The environment the programs under test start with.
inline const std::vector<std::string> kTerminalEnvironment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                                              "PATH=/usr/bin:/bin"};

class PtyTerminal {
 public:
  PtyTerminal(int columns = 80, int rows = 25);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts argv[0] with the pty as its controlling terminal, in directory cwd,
  // with exactly the environment given.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const std::string& cwd);
  void Type(std::string_view bytes);
  // Reads the program's output for about ms milliseconds.
  void Pump(int ms);
  // Pumps until nothing came for 300 ms; the size of the output then.
  size_t Settle();
  // Pumps until some row contains the UTF-8 text or waitMs passed.
  bool WaitForText(const std::string& utf8, int waitMs);
  // The first row that contains the UTF-8 text, or -1.
  int RowOf(const std::string& utf8) const;
  // Pumps until the program ended; false if it still runs after waitMs.
  bool WaitForExit(int waitMs);
  void Signal(int sig);
  void Resize(int columns, int rows);

  // What the emulator would send for a key (a VTermKey) in the modes the
  // program left it in; nothing is sent.
  std::string KeyBytes(int vtermKey);
  std::string Row(int row) const;  // UTF-8, trailing blanks removed
  std::string Dump() const;
  CellColour Foreground(int column, int row) const;
  CellColour Background(int column, int row) const;
  termios Settings() const;                            // the pty's settings as the program sees them
  const termios& Initial() const { return initial_; }  // ... before the program started
  const std::string& Output() const { return output_; }
  int exitStatus = -1;  // waitpid status once ended
  bool ended = false;

 private:
  static void FromTerminal(const char* bytes, size_t size, void* self);
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_, rows_;
  termios initial_{};
  std::string output_;
  std::string* capture_ = nullptr;  // where the emulator's answers go instead of the program
};

// Whether the terminal settings are the same in every field a program can change.
bool SameSettings(const termios& a, const termios& b);

}  // namespace qor::e2e
