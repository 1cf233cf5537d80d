/*
 * Gives every command target empty root maps that end each base-map walk, plus the reference count
 * and automation IDispatch that its interface parts share. Queries, name lookups, calls and events
 * all walk the map chain from the object's most derived class toward the root, and the first
 * matching row answers.
 */
#include "framework/core/cmd_target.h"

#include "framework/core/text.h"

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // A lone terminator row and a null base link: walks that reach the root find nothing here and
  // stop.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }
const AFX_INTERFACEMAP* CCmdTarget::GetThisInterfaceMap() {
  static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, nullptr}};
  static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }
const AFX_DISPMAP* CCmdTarget::GetThisDispatchMap() {
  static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, 0, nullptr}};
  static const AFX_DISPMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }
const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap() {
  static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr}};
  static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
  return &map;
}

void CCmdTarget::EnableAutomation() { m_bAutomation = true; }

IDispatch* CCmdTarget::GetIDispatch(BOOL addRef) {
  if (!m_bAutomation) return nullptr;
  // With addRef FALSE the pointer comes without a reference of its own.
  if (addRef) ExternalAddRef();
  return &m_xDispatch;
}

ULONG CCmdTarget::ExternalAddRef() { return static_cast<ULONG>(++m_dwRef); }

// The object belongs to its C++ owner, so the last release frees nothing.
ULONG CCmdTarget::ExternalRelease() { return static_cast<ULONG>(--m_dwRef); }

HRESULT CCmdTarget::ExternalQueryInterface(const void* iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const IID& wanted = *static_cast<const IID*>(iid);
  IUnknown* found = nullptr;
  // With automation on, IUnknown and IDispatch both resolve to m_xDispatch before any interface
  // map is read, so a map row for either is never reached.
  if (m_bAutomation && (wanted == IID_IUnknown || wanted == IID_IDispatch)) found = &m_xDispatch;
  for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map && !found;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntry; e->piid; ++e)
      if (*e->piid == wanted) {
        found = e->get(this);
        break;
      }
  }
  if (!found) return E_NOINTERFACE;
  // Each successful query takes one reference, whichever part answered; a failed query leaves *ppv
  // null and the count unchanged.
  ExternalAddRef();
  *ppv = found;
  return S_OK;
}

// Only the first row matching both control id and dispid runs; if its argument count does not fit
// the handler, it answers FALSE and no base-class row is tried.
BOOL CCmdTarget::OnEvent(UINT ctrlId, DISPID dispid, DISPPARAMS* params) {
  for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->invoke; ++e)
      if (e->nCtrlID == ctrlId && e->dispid == dispid) return e->invoke(this, params);
  return FALSE;
}

HRESULT CCmdTarget::XDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}
HRESULT CCmdTarget::XDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Names match without regard to case. An unknown name gets DISPID_UNKNOWN while the rest still
// resolve: for {"Go", "Nope"} with only Go mapped, the ids are {Go's id, DISPID_UNKNOWN} and the
// answer is DISP_E_UNKNOWNNAME.
HRESULT CCmdTarget::XDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const AFX_DISPMAP* map = m_pOwner->GetDispatchMap(); map && ids[i] == DISPID_UNKNOWN;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
      for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e->invoke; ++e) {
        if (EqualsIgnoringCase(e->lpszName, names[i])) {
          ids[i] = e->lDispID;
          break;
        }
      }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// The flags are not read, so a property get and a method call with the same id run the same row.
HRESULT CCmdTarget::XDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                      UINT*) {
  for (const AFX_DISPMAP* map = m_pOwner->GetDispatchMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e->invoke; ++e)
      if (e->lDispID == id) return e->invoke(m_pOwner, params, result);
  return DISP_E_MEMBERNOTFOUND;
}
