// Where the web-process extension is found: the helper directories of
// helper_directory.h, the first that holds the extension.
#pragma once

#include <string>

constexpr const char* kWebExtensionFileName = "libquorin-web-extension.so";

// The directory for the running executable; empty when none holds the
// extension.
std::string WebExtensionDirectory();
// The same choice for a given executable directory and build directory.
std::string WebExtensionDirectoryFor(const std::string& executableDir, const std::string& buildDir);
