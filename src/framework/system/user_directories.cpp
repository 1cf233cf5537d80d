/*
 * Works out the shell's data and cache folders from HOME and the XDG variables, falling back to
 * the password database's home, and creates private folders on disk. UserDirectoriesFor takes its
 * environment reader as a parameter, and CurrentUserDirectories feeds it the real getenv and
 * getpwuid.
 */
#include "framework/system/user_directories.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kSubdirectory = "/quorin-login";

// A null, empty or relative value all come back empty, so callers treat them alike as unset.
std::string AbsoluteOrEmpty(const char* value) { return value && value[0] == '/' ? std::string(value) : std::string(); }

std::string PasswdHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

UserDirectories UserDirectoriesFor(const std::function<const char*(const char*)>& getenv,
                                   const std::string& passwdHome) {
  std::string home = AbsoluteOrEmpty(getenv("HOME"));
  if (home.empty()) home = passwdHome;
  std::string data = AbsoluteOrEmpty(getenv("XDG_DATA_HOME"));
  std::string cache = AbsoluteOrEmpty(getenv("XDG_CACHE_HOME"));
  if (data.empty() && !home.empty()) data = home + "/.local/share";
  if (cache.empty() && !home.empty()) cache = home + "/.cache";
  UserDirectories dirs;
  if (!data.empty()) dirs.data = data + kSubdirectory;
  if (!cache.empty()) dirs.cache = cache + kSubdirectory;
  return dirs;
}

UserDirectories CurrentUserDirectories() { return UserDirectoriesFor(&std::getenv, PasswdHome()); }

bool MakePrivateDirectory(const std::string& dir) {
  if (dir.empty() || dir[0] != '/') {
    errno = EINVAL;
    return false;
  }
  // Makes each ancestor in turn, ignoring EEXIST: for /a/b/c it makes /a, then /a/b, and the leaf
  // follows below.
  for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
    if (::mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat, not stat, so a symlink at dir shows up as no directory (ENOTDIR) instead of being
  // followed.
  if (::lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  // It holds login cookies, log.txt and the launcher: nobody else may read
  // it, whoever made it.
  return (st.st_mode & 07777) == 0700 || ::chmod(dir.c_str(), 0700) == 0;
}

bool EnterPrivateDirectory(const std::string& dir) { return MakePrivateDirectory(dir) && ::chdir(dir.c_str()) == 0; }
