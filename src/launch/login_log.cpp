#include "launch/login_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/log.h"

namespace {
size_t g_appendedThisRun = 0;
bool g_budgetReached = false;
}  // namespace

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
  // Non-blocking, and only a regular file is kept: a FIFO named log.txt
  // must not hold the login until a reader appears.
  do {
    m_fd = open("log.txt", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (m_fd < 0 && errno == EINTR);
  struct stat info;
  // Another user's file (a log.txt planted in a shared folder) gets none of
  // the player's tokens.
  if (m_fd >= 0 && (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())) {
    close(m_fd);
    m_fd = -1;
  }
}

LoginLog::~LoginLog() {
  if (m_fd >= 0) close(m_fd);
}

void LoginLog::AppendLine(const std::string& text) {
  if (m_fd < 0) return;
  // One write per entry: with O_APPEND the line lands whole at the end even
  // when another process appends meanwhile.
  std::string line = EscapeLineBreaks(text) + "\n";
  if (g_budgetReached || line.size() > kLoginLogRunBudgetBytes - g_appendedThisRun) {
    if (!g_budgetReached)
      LogWarning(LogDomain::kLaunch, "log.txt: %zu bytes written this run; later entries are not logged",
                 g_appendedThisRun);
    g_budgetReached = true;
    return;
  }
  g_appendedThisRun += line.size();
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

void LoginLog::ResetRunBudgetForTesting() {
  g_appendedThisRun = 0;
  g_budgetReached = false;
}
