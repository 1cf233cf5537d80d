/*
 * Plays scripted pages in place of a real browser. Navigate only queues addresses, and
 * DeliverPending loads them in order. Each load logs the address and fires BeforeNavigate2. It
 * then builds a document from the page registered for that address, fires NavigateComplete2, runs
 * each frame's events and ends with DocumentComplete. ClickElement fires an element's click and
 * queues its link, and the Script methods reach the host's window.external.
 */
#include "browser/scripted_browser.h"

#include <string>

#include "framework/core/text.h"

ScriptedBrowser::ScriptedBrowser(IUnknown* clientSite) : BrowserControl(clientSite) {}

// A page added for an address already present replaces the earlier one.
void ScriptedBrowser::AddPage(const ScriptedPage& page) { m_pages[page.url] = page; }

// Nothing loads here, so a Navigate from inside an event handler cannot re-enter Load.
void ScriptedBrowser::Navigate(const std::wstring& url) { m_pending.push_back(url); }

size_t ScriptedBrowser::DeliverPending() {
  size_t played = 0;
  ComPtr<ScriptedBrowser> keepAlive(this);  // a handler may lead the site to let go of us
  // Addresses queued during a Load, by a clicked anchor for instance, are delivered in this same
  // loop and counted.
  while (!m_pending.empty()) {
    std::wstring url = m_pending.front();
    m_pending.pop_front();
    Load(url);
    ++played;
  }
  return played;
}

void ScriptedBrowser::Load(const std::wstring& url) {
  m_log.push_back(url);
  // A true answer stops the load, though the address is already logged.
  if (FireBeforeNavigate2(this, url, L"")) return;

  ScriptedPage page;
  auto known = m_pages.find(url);
  // An address never added loads as an empty page with no elements or frames.
  if (known != m_pages.end()) page = known->second;

  // The serial counts loads: the first document is "1", the next "2".
  ComPtr<HtmlDocument> document = MakeCom<HtmlDocument>(url, std::to_string(++m_documentSerial));
  std::vector<ElementInfo> elements;
  for (const ScriptedElement& e : page.elements) {
    ElementInfo info;
    // Element ids keep counting across documents and are never reset.
    info.id = m_nextElementId++;
    info.tag = e.tag;
    info.anchor = (e.tag == L"A" || e.tag == L"a");
    if (info.anchor && e.hasHref) info.href = e.href;
    elements.push_back(info);
  }
  document->SetElements(elements);
  SetCurrentDocument(std::move(document));
  FireNavigateComplete2(this, url);

  for (const std::wstring& frameUrl : page.frames) {
    ComPtr<BrowserFrame> frame = MakeCom<BrowserFrame>(frameUrl);
    // A frame answered with true is skipped; the browser's own DocumentComplete still follows all
    // frames.
    if (!FireBeforeNavigate2(frame.Get(), frameUrl, L"")) {
      FireNavigateComplete2(frame.Get(), frameUrl);
      FireDocumentComplete(frame.Get(), frameUrl);
    }
  }
  FireDocumentComplete(this, url);
}

bool ScriptedBrowser::ClickElement(size_t position) {
  HtmlDocument* document = CurrentDocument();
  ComPtr<HtmlElement> element(document ? document->ElementAt(position) : nullptr);
  if (!element) return false;
  element->FireClick();
  // The link is queued, not loaded, until DeliverPending.
  if (element->Info().anchor && !element->Info().href.empty()) Navigate(element->Info().href);
  return true;
}

ExternalProperty ScriptedBrowser::ScriptRead(const std::wstring& name) { return ReadExternalProperty(HostHandler(), name); }

ExternalCallResult ScriptedBrowser::ScriptCall(const std::wstring& name, const std::vector<channel::Value>& args) {
  ExternalProperty property = ScriptRead(name);
  // A missing or value property yields an error such as "window.external.foo is not a function".
  if (property.kind != ExternalProperty::Kind::kMethod) {
    ExternalCallResult notCallable;
    notCallable.error = "window.external." + NarrowText(name) + " is not a function";
    return notCallable;
  }
  return CallExternalMethod(HostHandler(), property.dispid, args);
}
