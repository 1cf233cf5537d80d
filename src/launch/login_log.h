// "log.txt", the local record of login payloads. It holds tokens and
// signatures, so it is private to the user and never followed through a
// symbolic link; every entry is exactly one line.
#pragma once

#include <string>

class LoginLog {
 public:
  // Opens (creating it 0600 when missing) the log in the current directory
  // for appending. An existing file keeps its mode. A log that cannot be
  // opened, or is not a regular file, just drops what is written to it.
  LoginLog();
  ~LoginLog();
  LoginLog(const LoginLog&) = delete;
  LoginLog& operator=(const LoginLog&) = delete;

  // Appends text and a newline; CR and LF inside text are written as the
  // two characters "\r" and "\n", so text can never start a line of its own.
  void AppendLine(const std::string& text);

 private:
  int m_fd = -1;
};

// text with every CR made "\r" and every LF made "\n"; nothing else changes.
std::string EscapeLineBreaks(const std::string& text);
