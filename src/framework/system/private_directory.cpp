/*
 * Accepts a directory only when lstat shows an absolute, non-link directory owned by the effective
 * user with no group or other permission bits.
 */
#include "framework/system/private_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool IsPrivateDirectory(const char* path) {
  struct stat st;
  return path && *path == '/' && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string PrivateRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return IsPrivateDirectory(runtime) ? std::string(runtime) : std::string();
}
