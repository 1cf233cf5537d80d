/*
 * Tests ScriptedBrowser, a scriptable browser object driven through IDispatch, against the doubles
 * in browser_test_doubles.h. The fixture builds it on a TestHost whose external object is a
 * TestExternal, connects a RecordingSink for its events and registers one page with four elements
 * and two frames. Navigate only queues work, and DeliverPending runs it, firing events in a fixed
 * order and swapping in the new document. Clicks, window.external reads and calls and detaching
 * from the site are checked through the counters the doubles keep. TearDown releases the browser
 * and then checks that every reference it took on the sink and the external object was given back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "browser/scripted_browser.h"
#include "browser_test_doubles.h"

namespace {

class ScriptedBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.external = &external;
    browser = new ScriptedBrowser(&host);
    browser->SetEventSink(&events);
    // The element order fixes the indices the click test uses: 0 is HTML, 1 is BODY, 2 is the link
    // to /next and 3 is the link with an empty address. The document test expects exactly these
    // four elements, and the two URLs after them are the page's frames.
    browser->AddPage({L"http://h/login", {{L"HTML"}, {L"BODY"}, {L"A", L"http://h/next"}, {L"A", L"", false}},
                      {L"http://h/f1", L"http://h/f2"}});
  }
  void TearDown() override {
    // Release must come before the two counts are checked, because the browser holds its
    // references to the sink and to the external object until it goes away.
    browser->Release();
    EXPECT_EQ(0, events.refs) << "the event sink is let go with the browser";
    EXPECT_EQ(0, external.refs) << "every GetExternal reference was given back";
  }
  TestExternal external;
  TestHost host;
  RecordingSink events;
  ScriptedBrowser* browser = nullptr;
};

TEST_F(ScriptedBrowserTest, AsksTheHostOnceWhenMade) {
  EXPECT_EQ(1, host.hostInfoCalls);
  EXPECT_EQ(&host, browser->HostHandler());
  EXPECT_EQ(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO, browser->HostFlags());
  // A second browser made with no host has no handler and reports 0 flags.
  EXPECT_EQ(0, host.refs) << "the site outlives the browser; its handler is not counted";

  ScriptedBrowser* unhosted = new ScriptedBrowser(nullptr);
  EXPECT_EQ(nullptr, unhosted->HostHandler());
  EXPECT_EQ(0u, unhosted->HostFlags());
  unhosted->Release();
}

TEST_F(ScriptedBrowserTest, DispatchAnswersNavigateAndDocument) {
  // Each case pairs a name with the id and result it should get. The id starts at 0, so the GoBack
  // case also proves that an unknown name writes DISPID_UNKNOWN rather than leaving the slot
  // alone.
  struct Case {
    const wchar_t* name;
    DISPID id;
    HRESULT hr;
  } cases[] = {{L"Navigate", 104, S_OK}, {L"document", 203, S_OK}, {L"LocationURL", 211, S_OK},
               {L"GoBack", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}};
  for (const Case& c : cases) {
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    DISPID id = 0;
    EXPECT_EQ(c.hr, browser->GetIDsOfNames(IID_NULL, &name, 1, 0, &id)) << c.name;
    EXPECT_EQ(c.id, id) << c.name;
  }
  // Several names at once: an unknown (or missing) one fails the call,
  // and the known ones still get their ids.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"navigate"), const_cast<LPOLESTR>(L"GoBack"), nullptr,
                      const_cast<LPOLESTR>(L"LocationURL")};
  // The expected ids show that lower-case "navigate" still maps to 104. The unknown name and the
  // null entry both get DISPID_UNKNOWN, and LocationURL after them still gets 211.
  DISPID ids[4] = {0, 0, 0, 0};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, browser->GetIDsOfNames(IID_NULL, names, 4, 0, ids));
  EXPECT_EQ((std::vector<DISPID>{104, DISPID_UNKNOWN, DISPID_UNKNOWN, 211}), std::vector<DISPID>(ids, ids + 4));
  // A null names array is answered with E_POINTER before any id is written.
  EXPECT_EQ(E_POINTER, browser->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids));

  HRESULT hr;
  // DocumentProperty reads the document property through Invoke. Before any page has been
  // delivered it succeeds with VT_EMPTY, and calling the same id as a method gives
  // DISP_E_MEMBERNOTFOUND.
  VARIANT doc = DocumentProperty(browser, DISPATCH_PROPERTYGET, &hr);
  EXPECT_EQ(S_OK, hr);
  EXPECT_EQ(VT_EMPTY, doc.vt) << "no document before the first page";
  DocumentProperty(browser, DISPATCH_METHOD, &hr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, hr);

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Invoking 104 with no arguments fails on the count, with a VT_I4 argument it fails on the type,
  // and the unknown id 7 is not found. None of these failures queues a navigation, so PendingCount
  // stays 0.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, browser->Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  DISPPARAMS wrong{&number, nullptr, 1, 0};
  EXPECT_EQ(DISP_E_TYPEMISMATCH, browser->Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &wrong, nullptr, nullptr, nullptr));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, browser->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, browser->PendingCount());
}

TEST_F(ScriptedBrowserTest, APageWithFramesFiresItsEventsInBrowserOrder) {
  // Navigate only queues the load; the single DeliverPending then reports one delivered item.
  ASSERT_EQ(S_OK, Navigate(browser, L"http://h/login"));
  EXPECT_TRUE(events.events.empty()) << "navigation happens when the loop runs, not inside Navigate";
  EXPECT_EQ(1u, browser->DeliverPending());

  // The top page gets its first two events, then each frame gets its three in turn, and the top
  // page's 259 comes last, after both frames.
  EXPECT_EQ((std::vector<std::wstring>{L"250:http://h/login", L"252:http://h/login", L"250:http://h/f1",
                                       L"252:http://h/f1", L"259:http://h/f1", L"250:http://h/f2", L"252:http://h/f2",
                                       L"259:http://h/f2", L"259:http://h/login"}),
            Describe(events.events));
  for (const auto& e : events.events) EXPECT_EQ(VT_BSTR, e.urlType);
  // Entries 0 and 8 belong to the top page, so their frame is the browser itself. Entry 3 is 252
  // for f1; it comes from a separate frame object and carries that frame's URL.
  EXPECT_EQ(static_cast<IDispatch*>(browser), events.events[0].frame);
  EXPECT_EQ(static_cast<IDispatch*>(browser), events.events[8].frame);
  EXPECT_NE(static_cast<IDispatch*>(browser), events.events[3].frame);
  EXPECT_EQ(L"http://h/f1", events.events[3].frameUrl);

  // The document variant holds an IDispatch that answers IHTMLDocument2, and its collection counts
  // the four elements from AddPage. The collection and the document are released before
  // VariantClear drops the variant's own reference.
  VARIANT doc = DocumentProperty(browser);
  ASSERT_EQ(VT_DISPATCH, doc.vt);
  IHTMLDocument2* html = nullptr;
  ASSERT_EQ(S_OK, doc.pdispVal->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)));
  IHTMLElementCollection* all = nullptr;
  html->get_all(&all);
  long length = 0;
  all->get_length(&length);
  EXPECT_EQ(4, length);
  all->Release();
  html->Release();
  VariantClear(&doc);
}

TEST_F(ScriptedBrowserTest, ACancelledNavigationLeavesThePageAsItWas) {
  Navigate(browser, L"http://h/login");
  browser->DeliverPending();
  // This pointer is kept only to compare identity after the cancelled load.
  HtmlDocument* before = browser->CurrentDocument();
  events.events.clear();
  // Only the new URL is cancelled: the sink sees that one event and nothing after it, and
  // CurrentDocument stays the same object.
  events.cancel = [](const std::wstring& url) { return url == L"http://h/elsewhere"; };
  Navigate(browser, L"http://h/elsewhere");
  browser->DeliverPending();
  EXPECT_EQ((std::vector<std::wstring>{L"250:http://h/elsewhere"}), Describe(events.events));
  EXPECT_EQ(before, browser->CurrentDocument());
}

TEST_F(ScriptedBrowserTest, ClickingALinkRunsItsSinksThenFollowsIt) {
  Navigate(browser, L"http://h/login");
  browser->DeliverPending();
  HtmlElement* link = browser->CurrentDocument()->ElementAt(2);
  link->AddRef();  // it outlives its page here
  RecordingSink linkSink;
  DWORD cookie = 0;
  // Passing TRUE makes the connection hold a counted reference on linkSink. Unadvising with TRUE
  // must then bring linkSink.refs back to 0, as checked further down.
  ASSERT_TRUE(AfxConnectionAdvise(static_cast<IHTMLElement*>(link), DIID_HTMLElementEvents2, &linkSink, TRUE, &cookie));
  events.events.clear();

  // The cases run in order on the same page and linkSink is never cleared, so clicksSeen is a
  // running total. The loads are only the log entries added during each click, measured from
  // loadsBefore.
  struct Case {
    size_t position;
    size_t clicksSeen;
    std::vector<std::wstring> loads;
  } cases[] = {
      {0, 0, {}},                  // not a link
      {3, 0, {}},                  // a link without an address
      {2, 1, {L"http://h/next"}},  // the hooked link
  };
  for (const Case& c : cases) {
    size_t loadsBefore = browser->NavigationLog().size();
    // ClickElement answers true for any position on the page, even one that does nothing; only an
    // index past the end, such as 99, answers false.
    EXPECT_TRUE(browser->ClickElement(c.position));
    // Following the link is queued like Navigate, so the load shows in NavigationLog only after
    // this delivery.
    browser->DeliverPending();
    EXPECT_EQ(c.clicksSeen, linkSink.events.size()) << c.position;
    std::vector<std::wstring> loads(browser->NavigationLog().begin() + loadsBefore, browser->NavigationLog().end());
    EXPECT_EQ(c.loads, loads) << c.position;
  }
  EXPECT_FALSE(browser->ClickElement(99));
  EXPECT_EQ(L"click", linkSink.events[0].eventType);
  EXPECT_TRUE(AfxConnectionUnadvise(static_cast<IHTMLElement*>(link), DIID_HTMLElementEvents2, &linkSink, TRUE, cookie));
  EXPECT_EQ(0, linkSink.refs);
  link->Release();
}

// The cases expect names to be matched exactly as written: "AppLogin" and "Apple" resolve to the
// method 10001, while "applogin" and "Ap" stay undefined. Every read takes a fresh GetExternal
// reference and gives it back before returning, so external.refs is 0 after each one.
TEST_F(ScriptedBrowserTest, WindowExternalFollowsTheHostsObject) {
  struct Case {
    const wchar_t* name;
    ExternalProperty::Kind kind;
    DISPID id;
  } cases[] = {
      {L"piqnwg", ExternalProperty::Kind::kValue, 12345},
      {L"ｐｉｑ", ExternalProperty::Kind::kValue, 12345},  // full-width forms
      {L"AppLogin", ExternalProperty::Kind::kMethod, 10001},
      {L"Apple", ExternalProperty::Kind::kMethod, 10001},
      {L"applogin", ExternalProperty::Kind::kUndefined, DISPID_UNKNOWN},
      {L"Ap", ExternalProperty::Kind::kUndefined, DISPID_UNKNOWN},
  };
  for (const Case& c : cases) {
    int before = host.getExternalCalls;
    ExternalProperty p = browser->ScriptRead(c.name);
    EXPECT_EQ(c.kind, p.kind) << c.name;
    EXPECT_EQ(c.id, p.dispid) << c.name;
    EXPECT_EQ(before + 1, host.getExternalCalls) << "each read asks the host again";
    EXPECT_EQ(0, external.refs);
    if (c.kind == ExternalProperty::Kind::kValue) {
      EXPECT_EQ(channel::Value::String("Xfspry"), p.value);
    }
  }

  // The string argument reaches the external object as its first payload and the integer arrives
  // as VT_I4. A call with no return value still counts as ok and answers Undefined.
  ExternalCallResult ok = browser->ScriptCall(L"Apple", {channel::Value::String("{\"uid\":\"1\"}"), channel::Value::Int(3)});
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(channel::Value::Undefined(), ok.value);
  ASSERT_EQ(1u, external.calls.size());
  EXPECT_EQ(L"{\"uid\":\"1\"}", external.Payloads()[0]);
  EXPECT_EQ(VT_I4, external.calls[0].args[1].vt);

  EXPECT_FALSE(browser->ScriptCall(L"piqnwg", {}).ok) << "a value is not a function";
  EXPECT_FALSE(browser->ScriptCall(L"nothing", {}).ok);
}

TEST_F(ScriptedBrowserTest, WithoutAnExternalObjectEveryNameIsUndefined) {
  // With no external object, a read gives undefined. After DetachSite the host is not asked at
  // all, even though the external object is put back, and a later navigation fires nothing into
  // the old sink.
  host.external = nullptr;
  EXPECT_EQ(ExternalProperty::Kind::kUndefined, browser->ScriptRead(L"piqnwg").kind);
  browser->DetachSite();
  host.external = &external;
  EXPECT_EQ(nullptr, browser->HostHandler());
  int before = host.getExternalCalls;
  EXPECT_EQ(ExternalProperty::Kind::kUndefined, browser->ScriptRead(L"piqnwg").kind);
  EXPECT_EQ(before, host.getExternalCalls) << "a detached browser asks its old site nothing";
  Navigate(browser, L"http://h/login");
  browser->DeliverPending();
  EXPECT_TRUE(events.events.empty()) << "nor does it fire events into the old sink";
}

// An external object whose method throws, as a failing login could.
class ThrowingExternal : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are fixed at 1 because the object lives on the test's stack and must never delete
  // itself.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    // Every name is given the same id, so any lookup succeeds and the failure can only come from
    // Invoke.
    ids[0] = 10001;
    return S_OK;
  }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    // Only method calls throw; property reads through this object still succeed.
    if (flags & DISPATCH_METHOD) throw std::runtime_error("download failed");
    return S_OK;
  }
};

TEST_F(ScriptedBrowserTest, AnExceptionFromTheExternalObjectBecomesAFailedCall) {
  ThrowingExternal throwing;
  host.external = &throwing;
  ExternalCallResult result;
  // ScriptCall has to catch the C++ exception itself and put its message into result.error.
  EXPECT_NO_THROW(result = browser->ScriptCall(L"AppLogin", {channel::Value::String("x")}));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(std::string::npos, result.error.find("download failed"));
  // host.external is pointed back at the fixture's object before the local throwing object is
  // destroyed.
  host.external = &external;
}

// No fixture here: HostBrowserControl hands back the browser's IDispatch and a connectEvents
// callback. Connecting a sink takes one reference on it, and a load of a page with no registered
// frames gives three events. Passing nullptr drops that reference and detaches the site, so
// HostHandler is then null.
TEST(HostBrowserControl, TheSiteConnectsAndFinallyDetaches) {
  TestHost host;
  RecordingSink sink;
  auto* browser = new ScriptedBrowser(&host);
  HostedControl hosted = HostBrowserControl(browser);
  ASSERT_EQ(static_cast<IDispatch*>(browser), hosted.dispatch);
  hosted.connectEvents(&sink);
  EXPECT_EQ(1, sink.refs);
  Navigate(browser, L"http://h/");
  browser->DeliverPending();
  EXPECT_EQ(3u, sink.events.size());
  hosted.connectEvents(nullptr);
  EXPECT_EQ(0, sink.refs);
  EXPECT_EQ(nullptr, browser->HostHandler());
  hosted.dispatch->Release();
}

}  // namespace
