// GetIDsOfNames of the browser's scriptable objects: each asked name to
// its DISPID through the object's own lookup.
#pragma once

#include "framework/automation/automation.h"

// Fills ids with lookup(name) for each of the count names (a missing name
// is looked up as ""). When lookup answers DISPID_UNKNOWN for any name the
// call answers DISP_E_UNKNOWNNAME, with the other names' ids still filled.
template <class Lookup>
HRESULT IdsOfNames(LPOLESTR* names, UINT count, DISPID* ids, Lookup lookup) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = lookup(static_cast<const wchar_t*>(names[i] ? names[i] : L""));
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}
