// Resources: blocks of bytes (or, for dialogs, template records) found by
// module, type and numeric id. The executable's own resources are
// registered at start-up from data embedded at build time; tests may
// register modules of their own.
#pragma once

#include <cstddef>

#include "framework/core/wintypes.h"

// Resource types: numeric ones as integer names, "PNG" as a string name.
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

void RegisterResource(HMODULE module, LPCWSTR type, UINT id, const void* data, size_t size);
// Also drops the resource's scaled versions.
void UnregisterResource(HMODULE module, LPCWSTR type, UINT id);

// A version of a picture resource made for a display scale (2: twice the
// pixels each way), kept beside the one registered under the same id.
void RegisterScaledResource(HMODULE module, LPCWSTR type, UINT id, int scale, const void* data, size_t size);
// The version of a resource for `scale`, or null when there is none.
HRSRC FindScaledResource(HMODULE module, LPCWSTR name, LPCWSTR type, int scale);
// The version for `scale` of the registered resource whose bytes are
// exactly these, or null: a picture read through a stream no longer knows
// which resource it came from.
HRSRC FindScaledVersionOfBytes(const void* data, size_t size, int scale);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
// The module that holds a resource of that name and type: always the
// executable (see AfxGetResourceHandle).
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
