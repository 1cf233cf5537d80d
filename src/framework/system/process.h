// Starting programs: the command-line split of the Microsoft C runtime and
// the WinExec stand-in. Programs are executed directly (no shell), so no
// text on a command line can run a command of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/core/wintypes.h"

// Splits a whole command line into argv as the Microsoft C runtime does for
// main(), argv[0] included. The line ends at its first NUL; an empty line
// gives argv[0] = programPath.
std::vector<std::string> SplitCommandLine(const std::string& commandLine, const std::string& programPath);

// The program a command line names: a leading quoted part up to its closing
// quote, otherwise the text up to the first space or tab.
std::string CommandLineProgram(const std::string& commandLine);

// The first executable regular file called name in the PATH directories;
// empty when there is none.
std::string FindOnPath(const std::string& name);

struct ProcessStart {
  std::string program;            // executed as given, no PATH search
  std::vector<std::string> argv;  // argv[0] included
  // Variables set for the program on top of the inherited environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // For a program that starts another and then exits, its status saying
  // whether that start worked (the wine starter): how long the start waits
  // for that exit, in milliseconds; 0 waits not.
  int answerWaitMs = 0;
};

// What StartDetachedProcess answers when the program it waited for ended
// with a failure (not an errno).
constexpr int kStartedProgramFailed = -1;

// Starts a program that outlives the caller: leader of a new session, the signal
// mask and dispositions reset, no descriptors inherited beyond 0-2, and no
// zombie left behind (a thread collects it when it ends; after the caller
// has gone, init does). Answers 0, or the errno of the failed start (a
// failed exec included), or kStartedProgramFailed when the program ended
// within answerWaitMs other than with status 0 (one log line says how).
// A program still running after answerWaitMs counts as started.
int StartDetachedProcess(const ProcessStart& start);

// Lowers every thread of this process to the lowest scheduling priority
// (threads made later inherit it). For a process's last moments after it
// has started the program that takes over from it: what it still does
// (its teardown, its windows') then takes no processor from that
// program's start. Programs started earlier keep their own priority.
void LowerOwnPriority();

// The platform's start of a program from a command line. The program is the
// one CommandLineProgram names; its argv is SplitCommandLine of the whole
// line; the whole line is also handed over in the environment variable
// QUORIN_COMMAND_LINE. A program whose file begins with "MZ" (a Windows
// program) is run through wine (see wine_start.h) and receives the line
// with its own path in Windows form in place of the Unix one; without wine,
// with a line too long to arrive whole, or when the starter answers in
// time that it could not start the program, that start fails. Answers a
// value above 31 on success, else an error code (0 out of resources or
// refused, 2 file not found, 3 path not found, 5 access denied, 11 bad
// format).
UINT WinExec(LPCSTR commandLine, UINT cmdShow);

// WinExec with the program to execute given apart from the command line:
// program (file-system bytes) is what runs, whatever the line's text would
// name; argv and QUORIN_COMMAND_LINE come from the line as WinExec makes
// them. Only a regular file is a program: anything else (a FIFO, a device,
// a directory) answers 5 at once, without being opened.
UINT WinExecFile(const std::string& program, LPCSTR commandLine, UINT cmdShow);

// Name of the environment variable that carries the whole command line.
constexpr const char* kCommandLineVariable = "QUORIN_COMMAND_LINE";
