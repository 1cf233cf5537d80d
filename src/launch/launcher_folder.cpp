/*
 * Picks the folder the launcher lives in and tests whether this process may create files in a
 * directory.
 */
#include "launch/launcher_folder.h"

#include <fcntl.h>
#include <unistd.h>

std::string LauncherDirectory(const std::string& appDirectory, bool appDirectoryWritable, bool readyBeside,
                              const std::string& playerDirectory) {
  if (readyBeside || appDirectoryWritable || playerDirectory.empty()) return appDirectory;
  return playerDirectory;
}

bool DirectoryWritable(const std::string& dir) {
  // Write permission is tested together with search (X_OK), since creating a file needs both;
  // AT_EACCESS checks the effective ids.
  return !dir.empty() && faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}
