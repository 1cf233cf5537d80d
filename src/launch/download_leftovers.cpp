/*
 * Builds, parses and cleans up the per-process temporary names a launcher download writes beside
 * the launcher. RemoveLeftoverDownloads scans the launcher's folder and keeps only names that
 * DownloadTemporaryOwner parses exactly. It skips those whose process still runs, then unlinks the
 * rest after checking, relative to the open directory, that each is a regular file of this user.
 */
#include "launch/download_leftovers.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "framework/core/log.h"

namespace {

constexpr char kInfix[] = ".download-";

// Decimal digits without sign or leading zero, at most max; false otherwise.
bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  // A leading zero is refused so each number has one spelling: "0123" and "0" do not match.
  if (text.empty() || text[0] == '0') return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    unsigned digit = static_cast<unsigned>(c - '0');
    // Checks before multiplying, so value * 10 + digit never passes max. With max 99, value 9 and
    // digit 9 give (99 - 9) / 10 = 9, not below 9, so 99 is taken, while value 10 fails.
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Another user's process answers EPERM: it runs all the same.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string DownloadTemporaryPath(const std::string& launcherPath, pid_t pid, unsigned n) {
  return launcherPath + kInfix + std::to_string(pid) + "-" + std::to_string(n);
}

pid_t DownloadTemporaryOwner(const std::string& name, const std::string& launcherName) {
  const std::string prefix = launcherName + kInfix;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos) return 0;
  unsigned long long pid = 0, n = 0;
  // n is parsed only to check the name's form, and pid must fit an int. Because "0" never parses,
  // a returned 0 always means no match.
  if (!ParseNumber(rest.substr(0, dash), INT_MAX, pid) || !ParseNumber(rest.substr(dash + 1), UINT_MAX, n)) return 0;
  return static_cast<pid_t>(pid);
}

void RemoveLeftoverDownloads(const std::string& launcherPath) {
  const size_t slash = launcherPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : launcherPath.substr(0, slash);
  const std::string launcherName = slash == std::string::npos ? launcherPath : launcherPath.substr(slash + 1);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;
  const int dirFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    const pid_t owner = DownloadTemporaryOwner(name, launcherName);
    if (owner == 0 || ProcessRuns(owner)) continue;
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      continue;
    if (unlinkat(dirFd, name.c_str(), 0) == 0)
      LogDebug(LogDomain::kLaunch, "removed %s, left by a download that did not end", name.c_str());
  }
}
