// The shell's command line: it takes no arguments of its own beyond asking
// for help or its version, both answered without a display.
#pragma once

#include <string>

struct CommandLineAction {
  enum Kind { kRun, kExit } kind = kRun;
  int exitCode = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// What to do for argv[1..argc-1]: run the shell, or print and exit.
CommandLineAction ParseCommandLine(int argc, const char* const* argv);
