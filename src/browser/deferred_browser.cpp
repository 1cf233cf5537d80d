#include "browser/deferred_browser.h"

#include <utility>

// The real browser's event sink. It has a count of its own, so that the
// real browser may hold it (also inside an event that ends the stand-in)
// without keeping the stand-in alive; the stand-in cuts the link when it
// goes.
class DeferredBrowser::EventRelay final : public ComObject<IDispatch> {
 public:
  explicit EventRelay(DeferredBrowser* owner) : m_owner(owner) {}
  void Cut() { m_owner = nullptr; }

  HRESULT GetTypeInfoCount(UINT* pctinfo) override { return NoTypeInfo(pctinfo); }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (m_owner) m_owner->Relay(id, params);
    return S_OK;
  }

 private:
  ~EventRelay() override = default;
  DeferredBrowser* m_owner;
};

DeferredBrowser::DeferredBrowser(IUnknown* clientSite, HWND host, Maker maker)
    : BrowserControl(nullptr), m_site(clientSite), m_host(host), m_maker(std::move(maker)) {}

DeferredBrowser::~DeferredBrowser() {
  if (m_relay) m_relay->Cut();
  if (m_real) m_real->DetachSite();
}

bool DeferredBrowser::Load() {
  if (m_loaded || m_detached) return m_real != nullptr;
  m_loaded = true;
  ComPtr<DeferredBrowser> keepAlive(this);  // the real browser's first events may lead the site to let go
  m_real = ComPtr<BrowserControl>::Adopt(m_maker ? m_maker(m_site, m_host) : nullptr);
  m_maker = nullptr;
  std::vector<std::wstring> queued = std::move(m_queued);
  m_queued.clear();
  if (m_real && m_detached) m_real->DetachSite();  // the site let go meanwhile
  if (m_real && !m_detached) {
    m_relay = MakeCom<EventRelay>(this);
    m_real->SetEventSink(m_relay.Get());
    for (const std::wstring& url : queued) {
      if (!m_real) break;
      m_real->Navigate(url);
    }
  }
  return m_real != nullptr;
}

void DeferredBrowser::Navigate(const std::wstring& url) {
  if (m_real)
    m_real->Navigate(url);
  else if (!m_loaded)
    m_queued.push_back(url);
}

HRESULT DeferredBrowser::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argError) {
  if (!m_real) return BrowserControl::Invoke(id, riid, lcid, flags, params, result, exception, argError);
  ComPtr<BrowserControl> real = m_real;  // the call may end the stand-in, and with it its reference
  return real->Invoke(id, riid, lcid, flags, params, result, exception, argError);
}

// The event goes on with the same arguments, by the same references (a
// cancel written through BeforeNavigate2's flag reaches the real browser),
// except that the real browser as the event's frame becomes the stand-in.
void DeferredBrowser::Relay(DISPID id, DISPPARAMS* params) {
  std::vector<VARIANT> args;
  if (params && params->rgvarg) args.assign(params->rgvarg, params->rgvarg + params->cArgs);
  for (VARIANT& arg : args)
    if (arg.vt == VT_DISPATCH && m_real && arg.pdispVal == static_cast<IDispatch*>(m_real.Get()))
      arg.pdispVal = static_cast<IDispatch*>(this);
  FireEvent(id, args.data(), static_cast<UINT>(args.size()));
}

void DeferredBrowser::DetachSite() {
  m_detached = true;
  m_site = nullptr;
  m_queued.clear();
  BrowserControl::DetachSite();
  if (m_real) m_real->DetachSite();
}
