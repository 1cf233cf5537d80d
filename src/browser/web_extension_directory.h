// Where the web-process extension is found: the helper directories of
// helper_directory.h, the first that holds the extension. The shell's
// browser module (browser_module.h) is looked for the same way.
#pragma once

#include <string>

constexpr const char* kWebExtensionFileName = "libquorin-web-extension.so";

// The directory for the running executable; empty when none holds the
// file (the extension unless named).
std::string WebExtensionDirectory(const char* fileName = kWebExtensionFileName);
// The same choice for a given executable directory and build directory.
std::string WebExtensionDirectoryFor(const std::string& executableDir, const std::string& buildDir,
                                     const char* fileName = kWebExtensionFileName);

// A name for directory that WebKit can hand to its web process. WebKit
// passes that name on as UTF-8 text, and drops it when it is not (a folder
// above the extension named in a legacy encoding): such a directory is
// named by the link at linkPath, made or replaced here, whose own path must
// be UTF-8. Empty when there is no such name.
std::string WebKitExtensionDirectory(const std::string& directory, const std::string& linkPath);
