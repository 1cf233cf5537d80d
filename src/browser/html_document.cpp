/*
 * Gives the shell a COM view of a page. HtmlDocument keeps one HtmlElement per reported id, plus a
 * list of them in document order; SetElements replaces that list and reuses the objects of ids
 * seen before. get_all hands out snapshots of the list. An element's connection point forwards
 * Advise and Unadvise to the element, which keeps sinks by cookie. DispatchClick finds an element
 * by id, and FireClick calls each sink with a shared EventObject.
 */
#include "browser/html_document.h"

#include <cwchar>
#include <utility>

#include "browser/dispatch_names.h"

namespace {

// Dispatch ids of the element properties scripts can read by name.
constexpr DISPID kDispidTagName = 1;
constexpr DISPID kDispidHref = 2;

HRESULT CopyText(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = BstrFromText(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Accepts only the listed integer variant types; any other type, such as a string or a
// by-reference value, makes item answer E_INVALIDARG.
bool PositionOf(const VARIANT& v, long long* position) {
  switch (v.vt) {
    case VT_UINT: *position = v.uintVal; return true;
    case VT_I4: *position = v.lVal; return true;
    case VT_INT: *position = v.intVal; return true;
    case VT_I2: *position = v.iVal; return true;
    default: return false;
  }
}

// The (empty) IDispatch part of a small object that offers one interface
// besides IDispatch.
template <class Interface>
class DispatchlessObject : public ComObject<Interface> {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override { return NoTypeInfo(pctinfo); }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Every name is unknown: each id is set to DISPID_UNKNOWN and the call fails, so scripts reach
  // these objects only through their own interfaces.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

class ElementCollection final : public DispatchlessObject<IHTMLElementCollection> {
 public:
  // The references are taken here, so the collection is a snapshot: a later SetElements neither
  // changes it nor frees the elements it holds.
  explicit ElementCollection(const std::vector<HtmlElement*>& elements) : m_elements(elements.begin(), elements.end()) {}

  HRESULT get_length(long* p) override {
    if (!p) return E_POINTER;
    *p = static_cast<long>(m_elements.size());
    return S_OK;
  }
  HRESULT item(VARIANT name, VARIANT, IDispatch** pdisp) override {
    if (!pdisp) return E_POINTER;
    *pdisp = nullptr;
    long long position;
    if (!PositionOf(name, &position)) return E_INVALIDARG;
    // A negative position, or one past the end (position 5 of 5 elements), is not an error: S_OK
    // with *pdisp left null.
    if (position < 0 || static_cast<unsigned long long>(position) >= m_elements.size()) return S_OK;
    ComPtr<IHTMLElement> element = m_elements[static_cast<size_t>(position)];
    *pdisp = element.Detach();
    return S_OK;
  }

 private:
  ~ElementCollection() override = default;
  std::vector<ComPtr<HtmlElement>> m_elements;
};

class ElementEventsPoint final : public ComObject<IConnectionPoint> {
 public:
  explicit ElementEventsPoint(HtmlElement* element) : m_element(element) {}

  HRESULT GetConnectionInterface(IID* pIID) override {
    if (!pIID) return E_POINTER;
    *pIID = DIID_HTMLElementEvents2;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
    // The container is the element itself, returned with a new reference of its own.
    if (!ppCPC) return E_POINTER;
    *ppCPC = ComPtr<IConnectionPointContainer>(m_element).Detach();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return m_element->Connect(sink, cookie); }
  HRESULT Unadvise(DWORD cookie) override { return m_element->Disconnect(cookie); }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  ~ElementEventsPoint() override = default;
  ComPtr<HtmlElement> m_element;
};

class EventObject final : public DispatchlessObject<IHTMLEventObj> {
 public:
  EventObject(std::wstring type, HtmlElement* source) : m_type(std::move(type)), m_source(source) {}

  HRESULT get_type(BSTR* p) override { return CopyText(m_type, p); }
  HRESULT get_srcElement(IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = ComPtr<IHTMLElement>(m_source).Detach();
    return S_OK;
  }

 private:
  ~EventObject() override = default;
  std::wstring m_type;
  ComPtr<HtmlElement> m_source;
};

}  // namespace

// ---------------------------------------------------------------------------

HtmlElement::HtmlElement(const ElementInfo& info) : m_info(info) {}

HRESULT HtmlElement::QueryInterface(REFIID riid, void** ppv) {
  // Links answer IHTMLAnchorElement and other elements refuse it, so callers tell links apart by
  // this query; a null ppv still goes to the base.
  if (ppv && riid == IID_IHTMLAnchorElement && !m_info.anchor) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return ComObject::QueryInterface(riid, ppv);
}

HRESULT HtmlElement::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfo(pctinfo); }
HRESULT HtmlElement::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT HtmlElement::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return IdsOfNames(names, count, ids, [this](const wchar_t* name) -> DISPID {
    if (std::wcscmp(name, L"tagName") == 0) return kDispidTagName;
    if (std::wcscmp(name, L"href") == 0 && m_info.anchor) return kDispidHref;
    return DISPID_UNKNOWN;
  });
}

HRESULT HtmlElement::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  // href exists only on anchors, as in GetIDsOfNames, so id 2 sent to a non-anchor fails here.
  if (id != kDispidTagName && !(id == kDispidHref && m_info.anchor)) return DISP_E_MEMBERNOTFOUND;
  // A caller that wants no result still gets success once the member is known.
  if (!result) return S_OK;
  VariantInit(result);
  result->vt = VT_BSTR;
  return CopyText(id == kDispidTagName ? m_info.tag : m_info.href, &result->bstrVal);
}

HRESULT HtmlElement::get_tagName(BSTR* p) { return CopyText(m_info.tag, p); }

HRESULT HtmlElement::get_href(BSTR* p) {
  if (!m_info.anchor) return E_NOINTERFACE;
  return CopyText(m_info.href, p);
}

HRESULT HtmlElement::EnumConnectionPoints(IEnumConnectionPoints**) { return E_NOTIMPL; }

HRESULT HtmlElement::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  // Only the element-events interface has a point; each call makes a new point object, which holds
  // the element.
  if (riid != DIID_HTMLElementEvents2) return CONNECT_E_NOCONNECTION;
  *ppCP = MakeCom<ElementEventsPoint>(this).Detach();
  return S_OK;
}

HRESULT HtmlElement::Connect(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  // A sink may answer the event interface itself or only plain IDispatch.
  ComPtr<IUnknown> unknown(sink);
  // The events IID is tried first, so a sink that answers it with its own object has that object
  // called.
  ComPtr<IDispatch> dispatch = unknown.Query<IDispatch>(DIID_HTMLElementEvents2);
  if (!dispatch) dispatch = unknown.Query<IDispatch>();
  if (!dispatch) return CONNECT_E_CANNOTCONNECT;
  // Cookies start at 1 and skip 0 on wraparound, since 0 is what *cookie holds after a failed
  // Connect: after 0xFFFFFFFF is given, the counter wraps to 0 and is reset to 1.
  DWORD given = m_nextCookie++;
  if (m_nextCookie == 0) m_nextCookie = 1;
  m_sinks[given] = std::move(dispatch);
  *cookie = given;
  return S_OK;
}

HRESULT HtmlElement::Disconnect(DWORD cookie) {
  auto found = m_sinks.find(cookie);
  if (found == m_sinks.end()) return CONNECT_E_NOCONNECTION;
  // Out of the list before the release, which may run the sink's code.
  ComPtr<IDispatch> sink = std::move(found->second);
  m_sinks.erase(found);
  return S_OK;
}

// Replaces the whole description, so an element that stops being an anchor loses href and
// IHTMLAnchorElement on later calls.
void HtmlElement::Update(const ElementInfo& info) { m_info = info; }

void HtmlElement::FireClick() {
  if (m_sinks.empty()) return;
  ComPtr<HtmlElement> keepAlive(this);  // a sink may drop the last outside reference
  // Sinks may connect or disconnect while being called: call the ones
  // connected now, each kept alive for its call.
  std::vector<ComPtr<IDispatch>> sinks;
  for (auto& entry : m_sinks) sinks.push_back(entry.second);
  // One event object serves every sink of this click; it names this element as its source and
  // holds it.
  ComPtr<EventObject> event = MakeCom<EventObject>(L"click", this);
  for (const ComPtr<IDispatch>& sink : sinks) {
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    // Borrowed without AddRef, which is why arg is never passed to VariantClear: that would
    // release a reference it never took.
    arg.pdispVal = event.Get();
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // The HRESULT and the result are ignored, so no sink can stop the others from being called.
    sink->Invoke(DISPID_HTMLELEMENTEVENTS2_ONCLICK, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                 nullptr, nullptr);
    VariantClear(&result);
  }
}

// ---------------------------------------------------------------------------

HtmlDocument::HtmlDocument(std::wstring url, std::string serial) : m_url(std::move(url)), m_serial(std::move(serial)) {}

HRESULT HtmlDocument::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfo(pctinfo); }
HRESULT HtmlDocument::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT HtmlDocument::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}
HRESULT HtmlDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT HtmlDocument::get_all(IHTMLElementCollection** p) {
  if (!p) return E_POINTER;
  *p = MakeCom<ElementCollection>(m_order).Detach();
  return S_OK;
}

HRESULT HtmlDocument::get_URL(BSTR* p) { return CopyText(m_url, p); }

void HtmlDocument::SetElements(const std::vector<ElementInfo>& elements) {
  std::vector<HtmlElement*> order;
  order.reserve(elements.size());
  for (const ElementInfo& info : elements) {
    // An id repeated within one list maps to one object, which then sits at each of its positions
    // and carries the last info given.
    auto found = m_byId.find(info.id);
    HtmlElement* element;
    if (found != m_byId.end()) {
      element = found->second.Get();
      element->Update(info);
    } else {
      element = (m_byId[info.id] = MakeCom<HtmlElement>(info)).Get();
    }
    order.push_back(element);
  }
  // Ids missing from the new list keep their objects in m_byId, so ElementById and DispatchClick
  // still find them, and a later list with that id gets the same object and its connections back.
  m_order = std::move(order);
}

HtmlElement* HtmlDocument::ElementById(uint64_t id) const {
  auto found = m_byId.find(id);
  return found == m_byId.end() ? nullptr : found->second.Get();
}

bool HtmlDocument::DispatchClick(uint64_t id) {
  HtmlElement* element = ElementById(id);
  if (!element) return false;
  element->FireClick();
  return true;
}
