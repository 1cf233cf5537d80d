#include "launch/login_log.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

LoginLog::LoginLog() {
  do {
    m_fd = open("log.txt", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (m_fd < 0 && errno == EINTR);
}

LoginLog::~LoginLog() {
  if (m_fd >= 0) close(m_fd);
}

void LoginLog::AppendLine(const std::string& text) {
  if (m_fd < 0) return;
  // One write per entry: with O_APPEND the line lands whole at the end even
  // when another process appends meanwhile.
  std::string line = EscapeLineBreaks(text) + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(m_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}
