/*
 * Gives the embedded browser its IDispatch face and sends its events to the site. GetIDsOfNames
 * maps three names to fixed DISPIDs. Invoke passes a decoded Navigate address to the subclass's
 * Navigate, and answers Document and LocationURL from the current document. Events go the other
 * way: the Fire helpers pack VARIANT arrays in reverse order, and FireEvent hands them to the sink
 * that SetEventSink stored. BrowserFrame answers LocationURL for a frame, and HostBrowserControl
 * turns a site's connect and disconnect into SetEventSink or DetachSite.
 */
#include "browser/browser_control.h"

#include "browser/dispatch_names.h"
#include "framework/core/text.h"

namespace {

// A null result is not an error; the text is simply not delivered. A null bstrVal from
// BstrFromText is reported as E_OUTOFMEMORY.
HRESULT TextResult(const std::wstring& text, VARIANT* result) {
  if (!result) return S_OK;
  VariantInit(result);
  result->vt = VT_BSTR;
  result->bstrVal = BstrFromText(text);
  return result->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// The address argument of Navigate: a string, possibly behind a VARIANT
// reference.
bool AddressArgument(const VARIANT& arg, std::wstring* url) {
  const VARIANT* v = &arg;
  // Only one level of reference is followed. A null pvarVal leaves the outer VARIANT, which
  // matches neither string case and gives false.
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  if (v->vt == VT_BSTR) {
    *url = v->bstrVal ? std::wstring(v->bstrVal, SysStringLen(v->bstrVal)) : std::wstring();
    return true;
  }
  if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) {
    *url = *v->pbstrVal ? std::wstring(*v->pbstrVal, SysStringLen(*v->pbstrVal)) : std::wstring();
    return true;
  }
  return false;
}

}  // namespace

BrowserControl::BrowserControl(IUnknown* clientSite) {
  // Without a site, m_host stays null and m_hostFlags stays 0.
  if (!clientSite) return;
  // The site owns this control and outlives it; holding a count on its
  // handler would only be given back while the site is being destroyed.
  m_host = ComPtr<IUnknown>(clientSite).Query<IDocHostUIHandler>().Get();
  if (m_host) {
    // The fields are cbSize, no flags, the default double-click action, and no CSS or option key.
    // Only dwFlags is kept, and only when GetHostInfo succeeds.
    DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, DOCHOSTUIDBLCLK_DEFAULT, nullptr, nullptr};
    if (SUCCEEDED(m_host->GetHostInfo(&info))) m_hostFlags = info.dwFlags;
  }
}

BrowserControl::~BrowserControl() = default;

HRESULT BrowserControl::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfo(pctinfo); }

HRESULT BrowserControl::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT BrowserControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Each name is looked up on its own; an unrecognised name is given DISPID_UNKNOWN.
  return IdsOfNames(names, count, ids, [](const wchar_t* name) -> DISPID {
    if (EqualsIgnoringCase(name, L"Navigate")) return DISPID_NAVIGATE;
    if (EqualsIgnoringCase(name, L"Document")) return DISPID_DOCUMENT;
    if (EqualsIgnoringCase(name, L"LocationURL")) return DISPID_LOCATIONURL;
    return DISPID_UNKNOWN;
  });
}

HRESULT BrowserControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT* argError) {
  switch (id) {
    case DISPID_NAVIGATE: {
      // A property get or put of Navigate is refused as an unknown member.
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      if (!params || params->cArgs < 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
      std::wstring url;
      // The address is the first argument, which travels last.
      if (!AddressArgument(params->rgvarg[params->cArgs - 1], &url)) {
        // argError is the index into rgvarg. With the address plus four optional arguments, cArgs
        // is 5 and the index is 4.
        if (argError) *argError = params->cArgs - 1;
        return DISP_E_TYPEMISMATCH;
      }
      // Navigate answers nothing, so the caller receives VT_EMPTY.
      if (result) VariantInit(result);
      ComPtr<BrowserControl> keepAlive(this);  // the events may lead the site to let go of us
      Navigate(url);
      return S_OK;
    }
    case DISPID_DOCUMENT:
      if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
      if (result) {
        VariantInit(result);
        // Without a document, the result stays VT_EMPTY and the call still succeeds.
        if (m_document) {
          result->vt = VT_DISPATCH;
          // The ComPtr copy adds a reference, and Detach hands it to the caller to release;
          // m_document keeps its own.
          result->pdispVal = ComPtr<IDispatch>(m_document).Detach();
        }
      }
      return S_OK;
    case DISPID_LOCATIONURL:
      if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
      // Before any document exists, LocationURL is the empty string rather than an error.
      return TextResult(m_document ? m_document->Url() : std::wstring(), result);
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

void BrowserControl::SetEventSink(IDispatch* sink) { m_sink = ComPtr<IDispatch>(sink); }

void BrowserControl::DetachSite() {
  // m_host was never counted, so it is only forgotten and not released.
  m_host = nullptr;
  SetEventSink(nullptr);
}

void BrowserControl::SetCurrentDocument(ComPtr<HtmlDocument> doc) { m_document = std::move(doc); }

void BrowserControl::FireEvent(DISPID id, VARIANT* argsLastFirst, UINT count) {
  if (!m_sink) return;
  ComPtr<BrowserControl> keepAlive(this);  // the handler may lead the site to release us
  // The local copy keeps the sink alive through Invoke, even if the handler calls SetEventSink or
  // DetachSite.
  ComPtr<IDispatch> sink = m_sink;
  // There are no named arguments, and the array is borrowed from the caller.
  DISPPARAMS params{argsLastFirst, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  // The sink's HRESULT is ignored; clearing result releases anything the handler returned.
  sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  VariantClear(&result);
}

namespace {

// A VARIANT holding a string, and the by-reference VARIANT that points at
// it, as the events hand addresses over.
struct TextArgument {
  explicit TextArgument(const std::wstring& text) {
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = BstrFromText(text);
  }
  // The destructor frees the BSTR, and copying is deleted so that two copies cannot free it twice.
  ~TextArgument() { VariantClear(&value); }
  TextArgument(const TextArgument&) = delete;
  TextArgument& operator=(const TextArgument&) = delete;
  // The returned VARIANT points into this object and is valid only while the object lives.
  VARIANT Reference() {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BYREF | VT_VARIANT;
    r.pvarVal = &value;
    return r;
  }
  VARIANT value;
};

VARIANT DispatchArgument(IDispatch* frame) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  // No reference is added: the VARIANT borrows frame and must not be passed to VariantClear.
  v.pdispVal = frame;
  return v;
}

}  // namespace

bool BrowserControl::FireBeforeNavigate2(IDispatch* frame, const std::wstring& url, const std::wstring& targetFrame) {
  TextArgument address(url), target(targetFrame), headers(L"");
  // Flags (0) and an empty PostData are passed by reference, so a handler may write to them;
  // nothing it writes is read back.
  VARIANT flags, postData;
  VariantInit(&flags);
  flags.vt = VT_I4;
  flags.lVal = 0;
  VariantInit(&postData);
  VARIANT flagsRef, postRef;
  VariantInit(&flagsRef);
  flagsRef.vt = VT_BYREF | VT_VARIANT;
  flagsRef.pvarVal = &flags;
  VariantInit(&postRef);
  postRef.vt = VT_BYREF | VT_VARIANT;
  postRef.pvarVal = &postData;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT cancelRef;
  VariantInit(&cancelRef);
  cancelRef.vt = VT_BYREF | VT_BOOL;
  // The sink cancels by writing through this pointer. cancel lives in this frame for the whole
  // synchronous FireEvent call.
  cancelRef.pboolVal = &cancel;
  // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel; last first.
  VARIANT args[7] = {cancelRef,          headers.Reference(), postRef, target.Reference(),
                     flagsRef,           address.Reference(), DispatchArgument(frame)};
  // pDisp sits at index 6 and Cancel at index 0. The array holds shallow copies; the TextArguments
  // free their BSTRs only when this function returns.
  FireEvent(DISPID_BEFORENAVIGATE2, args, 7);
  // Any nonzero value counts as cancelled, not just VARIANT_TRUE.
  return cancel != VARIANT_FALSE;
}

void BrowserControl::FireNavigateComplete2(IDispatch* frame, const std::wstring& url) {
  TextArgument address(url);
  // The URL is at index 0 and pDisp at index 1, the reverse of the event's declared order.
  VARIANT args[2] = {address.Reference(), DispatchArgument(frame)};
  FireEvent(DISPID_NAVIGATECOMPLETE2, args, 2);
}

void BrowserControl::FireDocumentComplete(IDispatch* frame, const std::wstring& url) {
  TextArgument address(url);
  VARIANT args[2] = {address.Reference(), DispatchArgument(frame)};
  FireEvent(DISPID_DOCUMENTCOMPLETE, args, 2);
}

// ---------------------------------------------------------------------------

HRESULT BrowserFrame::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfo(pctinfo); }

HRESULT BrowserFrame::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return IdsOfNames(names, count, ids, [](const wchar_t* name) -> DISPID {
    return EqualsIgnoringCase(name, L"LocationURL") ? DISPID_LOCATIONURL : DISPID_UNKNOWN;
  });
}

HRESULT BrowserFrame::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  // Only a property get of 211 is served; the arguments are ignored.
  if (id != DISPID_LOCATIONURL || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  return TextResult(m_url, result);
}

// ---------------------------------------------------------------------------

HostedControl HostBrowserControl(BrowserControl* control) {
  HostedControl hosted;
  // A null control yields a default HostedControl with no dispatch and no connection.
  if (!control) return hosted;
  // The caller's reference passes to the site unchanged; no AddRef is made here.
  hosted.dispatch = control;
  hosted.connectEvents = [control](IDispatch* sink) {
    // A null sink means the site is letting go, so DetachSite drops the handler as well as the
    // sink.
    if (sink)
      control->SetEventSink(sink);
    else
      control->DetachSite();
  };
  return hosted;
}
