// "log.txt", the local record of login payloads. It holds tokens and
// signatures, so it is private to the user and never followed through a
// symbolic link; every entry is exactly one line.
#pragma once

#include <cstddef>
#include <string>

// What one run of the shell appends to the log at the most: a page that
// calls the login in a loop cannot fill the disk. Once an entry would pass
// it, that entry and every later one of the run are dropped, with one
// warning.
constexpr size_t kLoginLogRunBudgetBytes = 8u << 20;

class LoginLog {
 public:
  // Opens (creating it 0600 when missing) the log in the current directory
  // for appending. An existing file keeps its mode. A log that cannot be
  // opened, is not a regular file or belongs to another user just drops
  // what is written to it.
  LoginLog();
  ~LoginLog();
  LoginLog(const LoginLog&) = delete;
  LoginLog& operator=(const LoginLog&) = delete;

  // Appends text and a newline; CR and LF inside text are written as the
  // two characters "\r" and "\n", so text can never start a line of its own.
  // Nothing is written once a line would take the run past
  // kLoginLogRunBudgetBytes.
  void AppendLine(const std::string& text);

  // Lets a test start the run's budget afresh.
  static void ResetRunBudgetForTesting();

 private:
  int m_fd = -1;
};

// text with every CR made "\r" and every LF made "\n"; nothing else changes.
std::string EscapeLineBreaks(const std::string& text);
