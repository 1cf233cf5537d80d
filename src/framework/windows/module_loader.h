// Run-time lookup of entry points by library and name, for code that
// resolves the layered-window calls once per process.
#pragma once

#include "framework/core/wintypes.h"

HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
