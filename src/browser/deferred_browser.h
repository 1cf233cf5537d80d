// A stand-in for a browser that is made later: the control site gets it at
// once, while the real browser (the WebKitGTK one, in a module loaded once
// the windows are on screen) does not exist yet. Until then it keeps the
// navigations and the event sink it is given; Load() makes the real
// browser, hands it both and forwards from then on. The real browser's
// events reach the sink as if the stand-in fired them: where an event
// names the real browser (the top-level frame), it names the stand-in.
//
// The host handler is asked for once, by the real browser when it is
// made: the stand-in itself asks the site nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "browser/browser_control.h"

class DeferredBrowser final : public BrowserControl {
 public:
  // Makes the real browser for that site and host window (one reference),
  // or answers null when it cannot.
  using Maker = std::function<BrowserControl*(IUnknown* clientSite, HWND host)>;

  // clientSite (may be null) is not counted: it owns the stand-in and
  // outlives it, or detaches it first. One reference.
  DeferredBrowser(IUnknown* clientSite, HWND host, Maker maker);

  // Makes the real browser, once; later calls answer what the first did.
  // Answers false when there is none (the maker failed): navigations are
  // then dropped and the Document stays empty.
  bool Load();
  // The real browser, null before Load() (borrowed).
  BrowserControl* Real() const { return m_real.Get(); }
  // The site let go (DetachSite): nothing is made any more.
  bool Detached() const { return m_detached; }

  void Navigate(const std::wstring& url) override;
  // Before Load(): Navigate queues, Document is empty. After: the real
  // browser answers.
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

  // Also detaches the real browser; before Load(), none will be made.
  void DetachSite() override;

 private:
  class EventRelay;
  ~DeferredBrowser() override;
  void Relay(DISPID id, DISPPARAMS* params);

  IUnknown* m_site;
  HWND m_host;
  Maker m_maker;
  bool m_loaded = false;
  bool m_detached = false;
  std::vector<std::wstring> m_queued;  // navigations asked for before Load()
  ComPtr<BrowserControl> m_real;
  ComPtr<EventRelay> m_relay;  // the real browser's sink
};
