/*
 * Hosts registered controls in dialog windows. A factory is registered for each CLSID; when a
 * dialog item names a CLSID in brace form, the hook installed by AfxEnableControlContainer parses
 * it, and AfxCreateControl makes a site in the dialog's container. The site creates a host child
 * window, gets the control's IDispatch from the factory and connects its event sink, which
 * forwards events to the dialog. Sites are found again by host window, which InvokeControl uses to
 * call the control with arguments packed into VARIANTs. A dialog's container and sites are kept in
 * a map keyed by its window and are erased when that window is destroyed.
 */
#include "framework/automation/occ.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "framework/windows/window_internal.h"

namespace {

// Orders GUIDs by their bytes, matching the byte comparison that IsEqualGUID uses for equality.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Function-local statics are built on first use, so registration works whatever the order of
// static initialisation.
std::map<CLSID, ControlFactory, GuidLess>& Factories() {
  static std::map<CLSID, ControlFactory, GuidLess> factories;
  return factories;
}

std::map<HWND, COleControlSite*>& SitesByWindow() {
  static std::map<HWND, COleControlSite*> sites;
  return sites;
}

// The manager handed to AfxEnableControlContainer, which the framework
// keeps from then on.
std::unique_ptr<COccManager>& InstalledManager() {
  static std::unique_ptr<COccManager> manager;
  return manager;
}

COccManager* StandardManager() {
  static COccManager manager;
  return &manager;
}

}  // namespace

// Registering the same CLSID again replaces the earlier factory.
void AfxRegisterControlFactory(const CLSID& clsid, ControlFactory factory) { Factories()[clsid] = std::move(factory); }

bool CLSIDFromText(const wchar_t* text, CLSID* clsid) {
  if (!text || !clsid) return false;
  unsigned a, b, c, d[8];
  // At most 63 characters are copied, and each wide character is cut to its low byte.
  char narrow[64] = {};
  for (int i = 0; i < 63 && text[i]; ++i) narrow[i] = static_cast<char>(text[i]);
  // All eleven fields must parse: eight, four and four hex digits, then two groups that fill the
  // eight bytes.
  if (std::sscanf(narrow, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                  &d[6], &d[7]) != 11)
    return false;
  clsid->Data1 = a;
  clsid->Data2 = static_cast<uint16_t>(b);
  clsid->Data3 = static_cast<uint16_t>(c);
  // Data4 takes bytes in text order: two before the fourth hyphen, six after it.
  for (int i = 0; i < 8; ++i) clsid->Data4[i] = static_cast<uint8_t>(d[i]);
  return true;
}

COleControlSite::COleControlSite(COleControlContainer* container) : m_pCtrlCont(container) {}

COleControlSite::~COleControlSite() {
  // The event hook is called with null before the control is released, so no event reaches the
  // sink inside this site once it is gone.
  if (m_connectEvents) m_connectEvents(nullptr);
  if (m_pObject) m_pObject->Release();
  m_pObject = nullptr;
  // Removing the entry keeps FromHostWindow from returning a deleted site.
  if (m_hWnd) SitesByWindow().erase(m_hWnd);
}

COleControlSite* COleControlSite::FromHostWindow(HWND hWnd) {
  auto it = SitesByWindow().find(hWnd);
  return it == SitesByWindow().end() ? nullptr : it->second;
}

BOOL COleControlSite::CreateControl(const CLSID& clsid, const DialogItemTemplate& item, const RECT& rect) {
  auto factory = Factories().find(clsid);
  // Fails without a factory for the CLSID or without a container window to parent the host.
  if (factory == Factories().end() || !m_pCtrlCont || !m_pCtrlCont->m_pWnd) return FALSE;
  HWND host = CreateFrameworkWindow(item.exStyle, L"QuorinControlHost", item.text ? item.text : L"", item.style | WS_CHILD,
                                    rect, m_pCtrlCont->m_pWnd->m_hWnd, item.id);
  if (!host) return FALSE;
  m_hWnd = host;
  m_nID = item.id;
  // The site is registered before the factory runs, so a lookup by host window made during the
  // factory call finds it.
  SitesByWindow()[host] = this;
  HostedControl control = factory->second(GetClientSite(), host);
  // Without a dispatch pointer the registration and host window are undone, leaving the site as
  // before.
  if (!control.dispatch) {
    SitesByWindow().erase(host);
    m_hWnd = nullptr;
    DestroyWindow(host);
    return FALSE;
  }
  // The site keeps this reference and releases it in its destructor.
  m_pObject = control.dispatch;
  m_connectEvents = control.connectEvents;
  // The sink is connected only after the control is stored.
  if (m_connectEvents) m_connectEvents(&m_xEventSink);
  return TRUE;
}

HRESULT COleControlSite::XEventSink::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only IUnknown and IDispatch are answered, both with the same pointer.
  if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}
HRESULT COleControlSite::XEventSink::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}
HRESULT COleControlSite::XEventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT COleControlSite::XEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT COleControlSite::XEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  auto* site = static_cast<COleControlSite*>(m_pOwner);
  CWnd* dialog = site->m_pCtrlCont ? site->m_pCtrlCont->m_pWnd : nullptr;
  // Every event goes to the dialog with the control's id, the dispid and the arguments, and only
  // while the dialog window still exists; S_OK is returned either way.
  if (dialog && IsWindow(dialog->m_hWnd)) dialog->OnEvent(site->m_nID, id, params);
  return S_OK;
}

BEGIN_INTERFACE_MAP(COleControlSite, CCmdTarget)
  INTERFACE_PART(COleControlSite, IID_IUnknown, OleClientSite)
END_INTERFACE_MAP()

COleControlSite* COccManager::CreateSite(COleControlContainer* container) { return new COleControlSite(container); }

namespace {

// One container per dialog window; it and its sites live as long as the
// dialog window.
struct DialogControls {
  std::unique_ptr<COleControlContainer> container;
  std::vector<std::unique_ptr<COleControlSite>> sites;
};

std::map<HWND, DialogControls>& ControlsByDialog() {
  static std::map<HWND, DialogControls> controls;
  return controls;
}

}  // namespace

HWND AfxCreateControl(CWnd* dialog, const CLSID& clsid, const DialogItemTemplate& item, const RECT& rect) {
  if (!dialog || !IsWindow(dialog->m_hWnd)) return nullptr;
  HWND dialogWnd = dialog->m_hWnd;
  // The map's operator[] creates the dialog's entry on its first control.
  auto& controls = ControlsByDialog()[dialogWnd];
  if (!controls.container) {
    controls.container = std::make_unique<COleControlContainer>(dialog);
    // Erasing the entry on destruction deletes the container and every site of that dialog.
    AddDestroyHook(dialogWnd, [dialogWnd] { ControlsByDialog().erase(dialogWnd); });
  }
  COleControlSite* site = AfxGetOccManager()->CreateSite(controls.container.get());
  if (!site) return nullptr;
  // Owned before CreateControl, so a failed creation deletes the site.
  std::unique_ptr<COleControlSite> owned(site);
  if (!site->CreateControl(clsid, item, rect)) return nullptr;
  // Kept until the dialog window is destroyed.
  controls.sites.push_back(std::move(owned));
  return site->m_hWnd;
}

namespace {

BOOL CreateDialogControl(CWnd* dialog, const DialogItemTemplate& item, const RECT& rect) {
  CLSID clsid;
  // A class name that is not a brace-form CLSID is not created here.
  if (!CLSIDFromText(item.className, &clsid)) return FALSE;
  return AfxCreateControl(dialog, clsid, item, rect) ? TRUE : FALSE;
}

}  // namespace

void AfxEnableControlContainer(COccManager* manager) {
  // Passing the installed manager again leaves it as is; resetting to the same pointer would
  // delete it.
  if (manager != InstalledManager().get()) InstalledManager().reset(manager);
  SetControlContainerHook(CreateDialogControl);
}

// Without an installed manager, a static standard one creates the sites.
COccManager* AfxGetOccManager() { return InstalledManager() ? InstalledManager().get() : StandardManager(); }

HRESULT InvokeControl(HWND host, DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo, ...) {
  COleControlSite* site = COleControlSite::FromHostWindow(host);
  if (!site || !site->m_pObject) return E_FAIL;
  std::vector<VARIANT> args;
  va_list ap;
  va_start(ap, paramInfo);
  // Each byte of paramInfo describes one argument; a null paramInfo means no arguments.
  for (const char* p = paramInfo ? paramInfo : ""; *p; ++p) {
    VARIANT v;
    VariantInit(&v);
    switch (static_cast<unsigned char>(*p)) {
      case 0x08:  // VTS_BSTR: a wide string, passed as a fresh BSTR
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(va_arg(ap, const wchar_t*));
        break;
      case 0x4C:  // VTS_PVARIANT
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = va_arg(ap, VARIANT*);
        break;
      // The argument is read as a LONG and passed as VT_I4.
      case 0x03:
        v.vt = VT_I4;
        v.lVal = va_arg(ap, LONG);
        break;
      // An unknown byte adds an empty argument and reads nothing from the list, so later bytes
      // take the remaining arguments in order.
      default: break;
    }
    // Inserting at the front reverses the order: paramInfo "\x08\x03" yields args holding the
    // VT_I4 first, then the VT_BSTR.
    args.insert(args.begin(), v);  // last argument first
  }
  va_end(ap);
  DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  // Invoked with locale 0 and with no exception or argument-error output.
  HRESULT hr = site->m_pObject->Invoke(dispid, IID_NULL, 0, flags, &params, &result, nullptr, nullptr);
  // Only strings made here are freed; a by-reference variant belongs to the caller.
  for (VARIANT& v : args)
    if (v.vt == VT_BSTR) VariantClear(&v);
  // Only a VT_DISPATCH result is handed out; for any other vtRet, pvRet is left untouched.
  if (pvRet && vtRet == VT_DISPATCH) {
    *static_cast<IDispatch**>(pvRet) = (SUCCEEDED(hr) && result.vt == VT_DISPATCH) ? result.pdispVal : nullptr;
    if (*static_cast<IDispatch**>(pvRet)) result.vt = VT_EMPTY;  // the caller now holds the reference
  }
  // Releases any result that was not handed to the caller.
  VariantClear(&result);
  return hr;
}
