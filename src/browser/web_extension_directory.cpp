#include "browser/web_extension_directory.h"

#include "helper_directory.h"

std::string WebExtensionDirectoryFor(const std::string& executableDir, const std::string& buildDir) {
  return HelperDirectoryFor(kWebExtensionFileName, executableDir, buildDir);
}

std::string WebExtensionDirectory() {
  std::string path = HelperFilePath(kWebExtensionFileName);
  return path.substr(0, path.empty() ? 0 : path.rfind('/'));
}
