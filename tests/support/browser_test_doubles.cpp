/*
 * Implements the browser test doubles. TestExternal answers GetIDsOfNames by a three-character
 * prefix and records the method calls of 10001 with copies of their arguments. TestHost counts or
 * records the IDocHostUIHandler calls that tests check and returns its configured answers.
 * RecordingSink turns each Invoke into an Event, taking the address and frame from the trailing
 * arguments. IDispatch passes arguments last-first in rgvarg, so every reader here indexes from
 * the end.
 */
#include "browser_test_doubles.h"

#include <string>

#include "browser/browser_control.h"

namespace {

// Unwraps one level of VT_BYREF|VT_VARIANT; anything but a non-null BSTR gives an empty string.
// SysStringLen keeps any embedded nulls.
std::wstring TextOf(const VARIANT& v) {
  const VARIANT* p = &v;
  if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
  if (p->vt != VT_BSTR || !p->bstrVal) return std::wstring();
  return std::wstring(p->bstrVal, SysStringLen(p->bstrVal));
}

std::wstring LocationOf(IDispatch* frame) {
  if (!frame) return std::wstring();
  LPOLESTR name = const_cast<LPOLESTR>(L"LocationURL");
  DISPID id = DISPID_UNKNOWN;
  // An unknown name gives an empty string. A failed Invoke leaves result VT_EMPTY, which TextOf
  // also turns into an empty string.
  if (FAILED(frame->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return std::wstring();
  VARIANT result;
  VariantInit(&result);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  frame->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
  std::wstring url = TextOf(result);
  VariantClear(&result);
  return url;
}

}  // namespace

// ---------------------------------------------------------------------------

TestExternal::~TestExternal() { ClearCalls(); }

// VariantClear frees whatever each copy owns, such as strings or interface references, before the
// vector drops them.
void TestExternal::ClearCalls() {
  for (Call& call : calls)
    for (VARIANT& v : call.args) VariantClear(&v);
  calls.clear();
}

HRESULT TestExternal::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IDispatch) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT TestExternal::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

// Each name is matched on its first three characters only, so "Apple" also gets 10001. Names that
// match nothing get DISPID_UNKNOWN, but the known ones are still filled in: for {"AppLogin",
// "foo"} the result is ids {10001, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
HRESULT TestExternal::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    lookedUp.push_back(names[i] ? names[i] : L"");
    if (CompareStringW(lcid, NORM_IGNOREWIDTH, names[i], 3, L"piqnwg", 3) == CSTR_EQUAL)
      ids[i] = 12345;
    else if (CompareStringW(lcid, NORM_IGNOREWIDTH, names[i], 3, L"AppLogin", 3) == CSTR_EQUAL)
      ids[i] = 10001;
    else {
      ids[i] = DISPID_UNKNOWN;
      hr = DISP_E_UNKNOWNNAME;
    }
  }
  return hr;
}

HRESULT TestExternal::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                             UINT*) {
  if (id == 12345 && (flags & DISPATCH_PROPERTYGET) && result) {
    VariantInit(result);
    result->vt = VT_BSTR;
    // The caller owns this fresh BSTR and frees it with the result.
    result->bstrVal = SysAllocString(L"Xfspry");
  } else if (id == 10001 && (flags & DISPATCH_METHOD)) {
    Call call{id, flags, {}};
    // Walking rgvarg from its end stores the arguments in script order, first argument first.
    for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
      VARIANT copy;
      VariantInit(&copy);
      VariantCopy(&copy, &params->rgvarg[i - 1]);
      call.args.push_back(copy);
    }
    calls.push_back(call);
    if (duringMethod) duringMethod(calls.back());
  }
  // S_OK comes back for every id and flag, including those that do nothing.
  return S_OK;
}

std::vector<std::wstring> TestExternal::Payloads() const {
  std::vector<std::wstring> out;
  for (const Call& call : calls) out.push_back(call.args.empty() ? L"<none>" : TextOf(call.args[0]));
  return out;
}

// ---------------------------------------------------------------------------

HRESULT TestHost::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDocHostUIHandler) return E_NOINTERFACE;
  *ppv = static_cast<IDocHostUIHandler*>(this);
  AddRef();
  return S_OK;
}

HRESULT TestHost::ShowContextMenu(DWORD dwID, POINT*, IUnknown*, IDispatch*) {
  contextMenus.push_back(dwID);
  return contextMenuAnswer;
}

HRESULT TestHost::GetHostInfo(DOCHOSTUIINFO* info) {
  ++hostInfoCalls;
  // Only dwFlags and dwDoubleClick are written; the other fields keep what the caller put there.
  info->dwFlags = flags;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

HRESULT TestHost::TranslateAccelerator(LPMSG msg, const GUID*, DWORD) {
  keys.push_back(msg ? msg->wParam : 0);
  return acceleratorAnswer;
}

HRESULT TestHost::GetExternal(IDispatch** ppDispatch) {
  ++getExternalCalls;
  // The out pointer is AddRef'd for the caller. Since Release only counts down, the object stays
  // alive while the test holds it.
  if (!external) return E_NOTIMPL;
  external->AddRef();
  *ppDispatch = external;
  return S_OK;
}

// ---------------------------------------------------------------------------

HRESULT RecordingSink::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // DIID_HTMLElementEvents2 is answered only while answersEventInterface is set, so a test can
  // refuse that connection.
  if (riid != IID_IUnknown && riid != IID_IDispatch && !(answersEventInterface && riid == DIID_HTMLElementEvents2))
    return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* pctinfo) {
  *pctinfo = 0;
  return S_OK;
}

HRESULT RecordingSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  // urlType starts as VT_EMPTY, so events without an address argument report no type.
  Event event{id, L"", nullptr, L"", L"", VT_EMPTY};
  UINT n = params ? params->cArgs : 0;
  if (id == DISPID_HTMLELEMENTEVENTS2_ONCLICK) {
    if (n == 1 && params->rgvarg[0].vt == VT_DISPATCH && params->rgvarg[0].pdispVal) {
      IHTMLEventObj* object = nullptr;
      if (SUCCEEDED(params->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLEventObj, reinterpret_cast<void**>(&object)))) {
        BSTR type = nullptr;
        object->get_type(&type);
        // A failed get_type leaves type null, and eventType stays empty.
        event.eventType = type ? type : L"";
        SysFreeString(type);
        object->Release();
      }
    }
  } else if (n >= 2) {
    // pDisp and URL come first, so they travel last.
    const VARIANT& frame = params->rgvarg[n - 1];
    const VARIANT& url = params->rgvarg[n - 2];
    // frame is stored without AddRef and may dangle once the event source lets it go.
    if (frame.vt == VT_DISPATCH) event.frame = frame.pdispVal;
    event.frameUrl = LocationOf(event.frame);
    event.url = TextOf(url);
    event.urlType = (url.vt == (VT_BYREF | VT_VARIANT) && url.pvarVal) ? url.pvarVal->vt : url.vt;
    // The cancel callback is asked only for id 250 with seven arguments. The answer goes into
    // rgvarg[0], the last script argument, when it is a by-reference BOOL.
    if (id == 250 && n == 7 && cancel && cancel(event.url) && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL))
      *params->rgvarg[0].pboolVal = VARIANT_TRUE;
  }
  events.push_back(event);
  // after gets the stored copy, so it sees what Of will return later.
  if (after) after(events.back());
  return S_OK;
}

std::vector<RecordingSink::Event> RecordingSink::Of(DISPID id) const {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.id == id) out.push_back(e);
  return out;
}

std::vector<std::wstring> Describe(const std::vector<RecordingSink::Event>& events) {
  std::vector<std::wstring> out;
  // An event with id 7 and url "a" becomes "7:a".
  for (const auto& e : events) out.push_back(std::to_wstring(e.id) + L":" + e.url);
  return out;
}

HRESULT Navigate(IDispatch* browser, const wchar_t* url) {
  // The four empty VARIANTs back the by-reference optional arguments and must outlive Invoke, so
  // they live on this frame.
  VARIANT empty[4], args[5];
  for (int i = 0; i < 4; ++i) {
    VariantInit(&empty[i]);
    VariantInit(&args[i]);
    args[i].vt = VT_BYREF | VT_VARIANT;
    args[i].pvarVal = &empty[i];
  }
  VariantInit(&args[4]);
  // args[4] is the last element of rgvarg, so the browser receives it as the first argument, the
  // address.
  args[4].vt = VT_BSTR;
  args[4].bstrVal = SysAllocString(url);
  DISPPARAMS params{args, nullptr, 5, 0};
  HRESULT hr = browser->Invoke(DISPID_NAVIGATE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  // Only the BSTR needs freeing; the other entries point at VT_EMPTY values.
  VariantClear(&args[4]);
  return hr;
}

VARIANT DocumentProperty(IDispatch* browser, WORD flags, HRESULT* hr) {
  VARIANT result;
  VariantInit(&result);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  HRESULT r = browser->Invoke(DISPID_DOCUMENT, IID_NULL, 0, flags, &none, &result, nullptr, nullptr);
  if (hr) *hr = r;
  // The caller owns the returned VARIANT and must clear it. If Invoke fails, it is usually still
  // VT_EMPTY.
  return result;
}
