// The commands of the qordoc command line, each given the arguments after
// its name; each returns the exit status (0 done, 1 errors, 2 usage or files).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qordoc {

int BuildCommand(const std::vector<std::string>& args, const char* usage);
int DumpCommand(const std::vector<std::string>& args, const char* usage);
int CheckCommand(const std::vector<std::string>& args, const char* usage);
int ImportCommand(const std::vector<std::string>& args, const char* usage);
int ExportCommand(const std::vector<std::string>& args, const char* usage);

// Says what is wrong with the command line, then the usage; returns 2.
int UsageError(const std::string& problem, const char* usage);

// "3 texts", "1 text".
std::string Counted(int n, const char* what);
// "0 problems", "3 problems (1 error, 2 warnings)".
std::string ProblemCount(int errors, int warnings);

struct SourceFile;
// Reads the source files named on the command line; false (said on stderr) when one cannot be read.
bool ReadSources(const std::vector<std::string>& names, std::vector<SourceFile>& sources);

struct CommandLine {
  std::vector<std::string> files;
  std::map<std::string, std::string> values;  // an option that takes a value -> its value
  bool werror = false;
};

// Splits the arguments into the options the command takes (valueOptions
// take the next argument; "--werror" and "--drive=X:DIR" where allowed)
// and files. A --drive maps its drive for the viewer's file service at
// once. False with the problem in why.
bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions, bool werror,
                      bool drives, CommandLine& out, std::string& why);

}  // namespace qordoc
