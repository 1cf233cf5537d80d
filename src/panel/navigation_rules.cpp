/*
 * Reads the address out of a browser event's URL argument and tests it for the code-callback
 * redirect, both by plain text checks.
 */
#include "panel/navigation_rules.h"

CString BrowserEventAddress(const VARIANT* url) {
  if (!url) return CString();
  // Unwraps one level of by-reference variant; any other type gives the empty text.
  const VARIANT* v = url->vt == (VT_BYREF | VT_VARIANT) ? url->pvarVal : url;
  return v && v->vt == VT_BSTR && v->bstrVal ? CString(v->bstrVal) : CString();
}

bool IsCodeCallbackAddress(const CString& address) {
  if (address.Find(L"plandor/codeCallback.htm?code=", 0) < 0) return false;
  return address.Find(L"needCode=", 0) < 0;
}
