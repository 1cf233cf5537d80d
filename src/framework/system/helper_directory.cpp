/*
 * Finds helper files by testing candidate directories in a fixed order. ExecutableDirectory strips
 * the last path component. BuildHelperDirectoryFor allows the build directory only for an
 * executable whose real path lies under the build tree. HelperFilePath combines these and answers
 * the file's full path, resolved where possible.
 */
#include "framework/system/helper_directory.h"

#include <limits.h>
#include <sys/stat.h>

#include "framework/system/module_path.h"

namespace {

bool Holds(const std::string& dir, const std::string& fileName) {
  struct stat st;
  // Only a regular file counts, not a directory of that name. An empty dir never matches.
  return !dir.empty() && ::stat((dir + "/" + fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ExecutableDirectory() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  // An executable directly under the root, such as "/prog", gets "/" and not an empty string.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string HelperDirectoryFor(const std::string& fileName, const std::string& executableDir,
                               const std::string& buildDir) {
  if (!executableDir.empty()) {
    std::string installed = executableDir + "/../lib/quorin-login";
    if (Holds(installed, fileName)) return installed;
    if (Holds(executableDir, fileName)) return executableDir;
  }
  if (Holds(buildDir, fileName)) return buildDir;
  return std::string();
}

std::string BuildHelperDirectoryFor(const std::string& executableDir, const std::string& buildTree,
                                    const std::string& buildHelperDir) {
  if (executableDir.empty() || buildTree.empty()) return std::string();
  char exe[PATH_MAX], tree[PATH_MAX];
  // If either path cannot be resolved, for example because it does not exist, no build directory
  // is allowed.
  if (!::realpath(executableDir.c_str(), exe) || !::realpath(buildTree.c_str(), tree)) return std::string();
  const std::string dir = exe, root = tree;
  // Comparing with a trailing slash keeps "/src/build2" from counting as inside "/src/build".
  const bool inside = dir == root || dir.compare(0, root.size() + 1, root + "/") == 0;
  return inside ? buildHelperDir : std::string();
}

std::string HelperFilePath(const std::string& fileName) {
  const std::string executableDir = ExecutableDirectory();
#ifdef QUORIN_BUILD_TREE
  // Without the build-tree macro, buildDir is empty, and Holds refuses it.
  const std::string buildDir = BuildHelperDirectoryFor(executableDir, QUORIN_BUILD_TREE, QUORIN_HELPER_BUILD_DIR);
#else
  const std::string buildDir;
#endif
  std::string dir = HelperDirectoryFor(fileName, executableDir, buildDir);
  if (dir.empty()) return dir;
  char resolved[PATH_MAX];
  // When the directory cannot be resolved, the path is built from it unresolved.
  return ::realpath(dir.c_str(), resolved) ? std::string(resolved) + "/" + fileName : dir + "/" + fileName;
}
