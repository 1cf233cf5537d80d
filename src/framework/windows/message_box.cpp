/*
 * Forwards to the backend's box, using an empty text and the caption "Error" for nulls.
 */
#include "framework/windows/message_box.h"

#include "framework/windows/backend.h"
#include "framework/core/runtime.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (QuitPending()) return IDOK;
  return CurrentBackend()->ShowMessageBox(owner, text ? text : L"", caption ? caption : L"Error", type);
}
