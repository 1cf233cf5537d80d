// The executable's own path and a file-existence test, as the shell asks
// for them.
#pragma once

#include <string>

#include "framework/core/wintypes.h"

// Copies the full path of the running executable (from /proc/self/exe)
// into buffer. Answers the number of characters copied without the
// terminator; when the buffer is too small the path is cut to size - 1
// characters and size is answered. A module handle other than null is not
// supported and answers 0.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The full path of the running executable as the file system names it:
// bytes, whatever their encoding; empty when it cannot be read.
std::string ExecutablePath();

// TRUE when something (file, directory, device) exists at path.
BOOL PathFileExistsW(LPCWSTR path);
// The same for a path given as file-system bytes.
BOOL PathFileExistsA(LPCSTR path);
