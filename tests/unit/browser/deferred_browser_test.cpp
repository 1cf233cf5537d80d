/*
 * Tests DeferredBrowser, which accepts navigations and an event sink before any real browser
 * exists. On Load it makes one browser through a factory, replays the queued navigations into it,
 * and relays that browser's events and properties as its own. The fixture's factory builds a
 * ScriptedBrowser with one page and two frames, and tests play it by calling Load and then
 * DeliverPending. TearDown checks the reference counts of the sink and of the host's external
 * object, so each test also proves nothing is left held. A last test checks that the headless
 * backend runs an AfterFirstFrame task on the next pump.
 */
#include <gtest/gtest.h>

#include "browser/deferred_browser.h"
#include "browser/scripted_browser.h"
#include "browser_test_doubles.h"
#include "framework/windows/backend.h"
#include "framework/headless/headless_backend.h"
#include "framework/core/runtime.h"

namespace {

// The stand-in in front of a scripted browser playing the real one.
class DeferredBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.external = &external;
    browser = new DeferredBrowser(&host, nullptr, [this](IUnknown* site, HWND) -> BrowserControl* {
      ++makes;
      if (failMaking) return nullptr;
      real = new ScriptedBrowser(site);
      real->AddPage({L"http://h/login", {{L"HTML"}, {L"A", L"http://h/next"}}, {L"http://h/f1", L"http://h/f2"}});
      return real;
    });
    hosted = HostBrowserControl(browser);
    // The sink is connected before any navigation so it can receive the events relayed once the
    // real browser exists.
    hosted.connectEvents(&events);
  }
  void TearDown() override {
    // browser is null when a test has already released it itself, as TheSiteMayLetGoInsideAnEvent
    // does.
    if (browser) {
      hosted.connectEvents(nullptr);
      browser->Release();
    }
    EXPECT_EQ(0, events.refs) << "the event sink is let go";
    EXPECT_EQ(0, external.refs) << "every GetExternal reference was given back";
  }
  // Loads and plays what the real browser has queued.
  void LoadAndDeliver() {
    // Load makes the real browser through the factory; real is set only by the factory, so it is
    // checked before replaying.
    ASSERT_TRUE(browser->Load());
    ASSERT_NE(nullptr, real);
    real->DeliverPending();
  }

  TestExternal external;
  TestHost host;
  RecordingSink events;
  DeferredBrowser* browser = nullptr;
  HostedControl hosted;
  ScriptedBrowser* real = nullptr;  // owned by the stand-in
  int makes = 0;
  bool failMaking = false;
};

TEST_F(DeferredBrowserTest, NavigationsWaitForTheRealBrowserAndReachItInOrder) {
  // Both navigations return S_OK with nothing made yet; they are held and must reach the real
  // browser in this order.
  ASSERT_EQ(S_OK, Navigate(browser, L"http://h/first"));
  ASSERT_EQ(S_OK, Navigate(browser, L"http://h/login"));
  EXPECT_EQ(0, makes);
  EXPECT_TRUE(events.events.empty());
  EXPECT_EQ(VT_EMPTY, DocumentProperty(browser).vt) << "no document before the browser is there";
  EXPECT_EQ(0, host.hostInfoCalls) << "the stand-in asks the host nothing";

  LoadAndDeliver();
  EXPECT_EQ((std::vector<std::wstring>{L"http://h/first", L"http://h/login"}), real->NavigationLog());
  // The host is asked exactly once, by the real browser as it is made, and never by the deferred
  // browser before that.
  EXPECT_EQ(1, host.hostInfoCalls) << "the real browser asks once, when made";
  EXPECT_EQ(&host, real->HostHandler());

  // From now on the real browser answers, through the stand-in.
  VARIANT doc = DocumentProperty(browser);
  ASSERT_EQ(VT_DISPATCH, doc.vt);
  EXPECT_EQ(static_cast<IDispatch*>(real->CurrentDocument()), doc.pdispVal);
  VariantClear(&doc);
  // After Load a navigation goes straight into the real browser's queue: one pending, not yet
  // delivered.
  ASSERT_EQ(S_OK, Navigate(browser, L"http://h/next"));
  EXPECT_EQ(1u, real->PendingCount());
  EXPECT_TRUE(browser->Load()) << "a second Load changes nothing";
  EXPECT_EQ(1, makes);
  // Script on the page reaches the host's external object.
  EXPECT_EQ(ExternalProperty::Kind::kValue, real->ScriptRead(L"piqQ").kind);
}

// The real browser's events reach the sink as the stand-in's own: the
// top-level frame is the stand-in, a frame is its own object.
TEST_F(DeferredBrowserTest, EventsNameTheStandInForTheTopLevelFrame) {
  Navigate(browser, L"http://h/login");
  LoadAndDeliver();
  struct Case {
    DISPID id;
    const wchar_t* url;
    bool topLevel;
  } cases[] = {
      {DISPID_BEFORENAVIGATE2, L"http://h/login", true},  {DISPID_NAVIGATECOMPLETE2, L"http://h/login", true},
      {DISPID_BEFORENAVIGATE2, L"http://h/f1", false},    {DISPID_NAVIGATECOMPLETE2, L"http://h/f1", false},
      {DISPID_DOCUMENTCOMPLETE, L"http://h/f1", false},   {DISPID_BEFORENAVIGATE2, L"http://h/f2", false},
      {DISPID_NAVIGATECOMPLETE2, L"http://h/f2", false},  {DISPID_DOCUMENTCOMPLETE, L"http://h/f2", false},
      {DISPID_DOCUMENTCOMPLETE, L"http://h/login", true},
  };
  // Nine events: before-navigate and navigate-complete for the top level, the three events of each
  // frame in turn, then the top level's document-complete last.
  ASSERT_EQ(std::size(cases), events.events.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RecordingSink::Event& e = events.events[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].id, e.id);
    EXPECT_EQ(cases[i].url, e.url);
    EXPECT_EQ(VT_BSTR, e.urlType);
    // At any level, the frame argument must never be the ScriptedBrowser itself.
    EXPECT_NE(static_cast<IDispatch*>(real), e.frame) << "the real browser never shows through";
    if (cases[i].topLevel) {
      EXPECT_EQ(static_cast<IDispatch*>(browser), e.frame);
    } else {
      EXPECT_NE(static_cast<IDispatch*>(browser), e.frame);
      EXPECT_EQ(cases[i].url, e.frameUrl);
    }
  }
}

TEST_F(DeferredBrowserTest, ACancelInTheSinkStopsTheRealNavigation) {
  // The sink cancels only the login page, so only its before-navigate event (250) is recorded and
  // no document follows.
  events.cancel = [](const std::wstring& url) { return url == L"http://h/login"; };
  Navigate(browser, L"http://h/login");
  LoadAndDeliver();
  EXPECT_EQ((std::vector<std::wstring>{L"250:http://h/login"}), Describe(events.events));
  EXPECT_EQ(VT_EMPTY, DocumentProperty(browser).vt);
}

TEST_F(DeferredBrowserTest, ASiteThatLetsGoFirstGetsNoBrowserMade) {
  Navigate(browser, L"http://h/login");
  // Disconnecting before Load detaches the deferred browser; Load then fails and the factory is
  // never called.
  hosted.connectEvents(nullptr);
  EXPECT_EQ(0, events.refs) << "the sink is let go at once";
  EXPECT_TRUE(browser->Detached());
  EXPECT_FALSE(browser->Load());
  EXPECT_EQ(0, makes);
  EXPECT_EQ(0, host.hostInfoCalls);
}

TEST_F(DeferredBrowserTest, DetachingAfterTheLoadDetachesTheRealBrowser) {
  LoadAndDeliver();
  hosted.connectEvents(nullptr);
  // Disconnecting after Load also clears the real browser's host handler, and later events are not
  // relayed.
  EXPECT_EQ(nullptr, real->HostHandler());
  Navigate(browser, L"http://h/login");
  real->DeliverPending();
  EXPECT_TRUE(events.events.empty()) << "no event reaches a site that let go";
  EXPECT_EQ(0, events.refs);
}

TEST_F(DeferredBrowserTest, WhenNoBrowserCanBeMadeTheStandInStaysEmpty) {
  failMaking = true;
  Navigate(browser, L"http://h/login");
  EXPECT_FALSE(browser->Load());
  // A second Load after a failed make also returns false, without calling the factory again.
  EXPECT_FALSE(browser->Load());
  EXPECT_EQ(1, makes) << "a failure is not retried (nor reported again)";
  // Navigation still reports S_OK with no browser to reach.
  EXPECT_EQ(S_OK, Navigate(browser, L"http://h/login"));
  EXPECT_EQ(VT_EMPTY, DocumentProperty(browser).vt);
  EXPECT_TRUE(events.events.empty());
}

// The site may let go of the browser inside one of its events; the
// stand-in and the relay must survive until the event returns.
TEST_F(DeferredBrowserTest, TheSiteMayLetGoInsideAnEvent) {
  Navigate(browser, L"http://h/login");
  ASSERT_TRUE(browser->Load());
  events.after = [this](const RecordingSink::Event& e) {
    // Releases the deferred browser from inside the navigate-complete event, and nulls browser so
    // TearDown does not release it a second time.
    if (e.id != DISPID_NAVIGATECOMPLETE2 || !browser) return;
    hosted.connectEvents(nullptr);
    DeferredBrowser* gone = browser;
    browser = nullptr;
    gone->Release();
  };
  // The deferred browser owns real; this extra reference keeps it alive through DeliverPending and
  // the checks after it, once the other references are gone.
  real->AddRef();
  real->DeliverPending();
  // Only 250 and 252 arrive: the document-complete event that would follow is not relayed once the
  // site has let go.
  EXPECT_EQ((std::vector<std::wstring>{L"250:http://h/login", L"252:http://h/login"}), Describe(events.events));
  EXPECT_EQ(nullptr, real->HostHandler());
  real->Release();
}

// Headless, "after the first frame" is the next turn of the loop.
TEST(AfterFirstFrameTest, HeadlessRunsTheTaskOnTheNextTurnOfTheLoop) {
  HeadlessBackend::Install();
  int runs = 0;
  // The task must not run inside AfterFirstFrame; it runs on the first PumpPendingWork and not
  // again on the second.
  CurrentBackend()->AfterFirstFrame([&runs] { ++runs; });
  EXPECT_EQ(0, runs) << "never inside the call";
  PumpPendingWork();
  EXPECT_EQ(1, runs);
  PumpPendingWork();
  EXPECT_EQ(1, runs);
  // Uninstalls the headless backend so that later tests start without it.
  SetBackend(nullptr);
}

}  // namespace
