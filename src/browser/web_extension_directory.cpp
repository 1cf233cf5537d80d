#include "browser/web_extension_directory.h"

#include "framework/system/helper_directory.h"

std::string WebExtensionDirectoryFor(const std::string& executableDir, const std::string& buildDir,
                                     const char* fileName) {
  return HelperDirectoryFor(fileName, executableDir, buildDir);
}

std::string WebExtensionDirectory(const char* fileName) {
  std::string path = HelperFilePath(fileName);
  return path.substr(0, path.empty() ? 0 : path.rfind('/'));
}
