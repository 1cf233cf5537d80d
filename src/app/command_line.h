// The shell's command line: help and version, both answered without a
// display, and --desktop, which the desktop entry passes: the shell then
// works in the player's folder ($XDG_DATA_HOME/quorin-login) instead of
// the current directory, so log.txt lands there rather than in the home
// folder a desktop starts programs in.
#pragma once

#include <string>

struct CommandLineAction {
  enum Kind { kRun, kExit } kind = kRun;
  bool desktop = false;  // kRun: started by the desktop entry
  int exitCode = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// What to do for argv[1..argc-1]: run the shell, or print and exit.
CommandLineAction ParseCommandLine(int argc, const char* const* argv);
