// Where the shell's own executable lies: the launcher is looked for there.
#pragma once

#include <string>

// The directory of a full executable path: every backslash made a slash,
// then the text before the last slash (empty when there is none). It never
// ends in a slash.
std::wstring AppDirectoryFromModulePath(std::wstring modulePath);
// The same on file-system bytes, which need not be valid UTF-8.
std::string AppDirectoryFromModulePath(std::string modulePath);

// The running executable's directory as text.
std::wstring GetAppDirectory();
// The running executable's directory as file-system bytes: what the
// launcher is found, fetched and started with, so a directory name in a
// legacy encoding still names the right place.
std::string GetAppDirectoryPath();
