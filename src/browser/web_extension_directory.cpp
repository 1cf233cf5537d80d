/*
 * Finds the directory holding a helper file and gives WebKit a UTF-8 name for it, using a symbolic
 * link when the real name is not UTF-8.
 */
#include "browser/web_extension_directory.h"

#include <glib.h>
#include <unistd.h>

#include "framework/system/helper_directory.h"

std::string WebExtensionDirectoryFor(const std::string& executableDir, const std::string& buildDir,
                                     const char* fileName) {
  return HelperDirectoryFor(fileName, executableDir, buildDir);
}

std::string WebExtensionDirectory(const char* fileName) {
  std::string path = HelperFilePath(fileName);
  // "/a/b/lib.so" gives "/a/b"; an empty path stays empty.
  return path.substr(0, path.empty() ? 0 : path.rfind('/'));
}

std::string WebKitExtensionDirectory(const std::string& directory, const std::string& linkPath) {
  // A directory that is already valid UTF-8 needs no link.
  if (g_utf8_validate(directory.data(), static_cast<gssize>(directory.size()), nullptr)) return directory;
  if (linkPath.empty() || !g_utf8_validate(linkPath.data(), static_cast<gssize>(linkPath.size()), nullptr))
    return std::string();
  // A link of ours from an earlier browser of this process may be there.
  ::unlink(linkPath.c_str());
  // When the link cannot be made, the answer is empty, as for an invalid link path.
  if (::symlink(directory.c_str(), linkPath.c_str()) != 0) return std::string();
  return linkPath;
}
