// The browser component in a real WebKitGTK view, against pages served
// from 127.0.0.1 by the test itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "browser/channel_wire.h"
#include "browser_harness.h"
#include "loopback_http_server.h"

namespace {

// Page script for a text larger than one channel frame may carry.
const std::string kOverAFrameScript = "'x'.repeat(" + std::to_string(channel::kMaxFrameBody + 6u * 1024 * 1024) + ")";

// Each test owns a loopback server, a host whose GetExternal hands out `external`, and a sink that
// records browser events. SetUp wires the host to `external`, and TearDown closes any remaining
// view and checks that every reference taken on `external` was given back.
class BrowserE2E : public ::testing::Test {
 protected:
  // The host must point at `external` before any view is made, so that page script can reach it.
  void SetUp() override { host.external = &external; }
  void TearDown() override {
    CloseView();
    EXPECT_EQ(0, external.refs) << "GetExternal references not given back";
  }

  // Destroys the browser; its web processes must end with it.
  void CloseView() {
    // Returns early when no view was opened, or when it was already closed, since both the tests
    // and TearDown call this.
    if (!view) return;
    // A view that never reported a web process would make the next check pass without proving
    // anything.
    EXPECT_FALSE(view->Browser()->WebProcessIds().empty()) << "no web process ever reached the shell";
    EXPECT_TRUE(view->Close()) << "a web process outlived its view";
    // Resetting the pointer makes a later CloseView from TearDown return early.
    view.reset();
  }

  // A browser in a window, its events going to `events`.
  void Open(int width = 400, int height = 300) {
    view = std::make_unique<BrowserWindow>(&host, width, height);
    ASSERT_NE(nullptr, view->Browser());
    view->Browser()->SetEventSink(&events);
  }
  IDispatch* Browser() const { return view->Browser(); }

  // Navigates and waits for the page's top-level DocumentComplete.
  void Load(const std::string& path) {
    std::wstring url = Wide(server.Url(path));
    ASSERT_EQ(S_OK, view->Navigate(server.Url(path)));
    // Waits for the completion whose frame is the browser itself and whose address is this page,
    // so a frame's earlier completion cannot end the wait.
    ASSERT_TRUE(RunUntil([&] { return HasTopLevelCompletion(events, Browser(), url); })) << server.Url(path);
  }

  // Members are built in declaration order, so the server, external and host exist before any
  // view; view comes last, so it is destroyed first.
  LoopbackHttpServer server;
  TestExternal external;
  TestHost host;
  RecordingSink events;
  std::unique_ptr<BrowserWindow> view;
};

TEST_F(BrowserE2E, ExternalAnswersInThePageAndInEveryFrame) {
  // One probe is placed in the page, in a same-origin frame and in a frame of another origin. Each
  // reports through AppLogin where it runs, one property read, the types of a lowercase name, an
  // unknown name and the real method, and whether window.external keeps its identity.
  const std::string probe =
      "<script>var e = window.external;"
      "e.AppLogin(WHERE + '|' + e.piqnwg + '|' + typeof e.applogin + '|' + typeof e.nothing + '|' +"
      " typeof e.AppLogin + '|' + (window.external === e));</script>";
  auto with = [&](const std::string& where) {
    std::string page = probe;
    // 5 is the length of "WHERE", which is replaced by the quoted place, for example 'page'.
    page.replace(page.find("WHERE"), 5, "'" + where + "'");
    return page;
  };
  server.AddPage("/frame.html", with("same-origin frame"));
  server.AddPage("/other.html", with("other-origin frame"));
  server.AddPage("/page.html", with("page") + "<iframe src='/frame.html'></iframe><iframe src='" +
                               server.OtherOriginUrl("/other.html") + "'></iframe>");
  Open();
  Load("/page.html");
  // At least three calls, one per document; the order between the frames is not fixed, so the
  // payloads are compared as a set.
  ASSERT_TRUE(RunUntil([&] { return external.calls.size() >= 3; }));

  std::vector<std::wstring> all = external.Payloads();
  std::set<std::wstring> got(all.begin(), all.end());
  // Lookup is case-sensitive: applogin reads as undefined while AppLogin is a function, and the
  // property reads the same value in every frame.
  EXPECT_EQ((std::set<std::wstring>{L"page|Xfspry|undefined|undefined|function|true",
                                    L"same-origin frame|Xfspry|undefined|undefined|function|true",
                                    L"other-origin frame|Xfspry|undefined|undefined|function|true"}),
            got);
  // Each read went through GetExternal and GetIDsOfNames with the name as
  // script wrote it.
  EXPECT_GE(host.getExternalCalls, 15);
  // The set drops duplicates, so each name counts once however many frames looked it up.
  std::set<std::wstring> names(external.lookedUp.begin(), external.lookedUp.end());
  EXPECT_TRUE(names.count(L"piqnwg") && names.count(L"applogin") && names.count(L"nothing") && names.count(L"AppLogin"));
}

TEST_F(BrowserE2E, MethodCallsReachTheMethodIdWithTheScriptsArguments) {
  // Apple takes six values of different script types; the second call passes nothing, and the
  // third reports what Apple returned.
  server.AddPage("/args.html",
                 "<script>var r = window.external.Apple(7, 2.5, true, null, 'x', -2147483649);"
                 "window.external.AppLogin();"
                 "window.external.AppLogin('result:' + typeof r);</script>");
  Open();
  Load("/args.html");
  // Exactly three: each script call reaches the shell once.
  ASSERT_EQ(3u, external.calls.size());

  const auto& apple = external.calls[0];
  // The call reaches dispatch id 10001 as a method, with its arguments in script order.
  EXPECT_EQ(10001, apple.id);
  EXPECT_EQ(DISPATCH_METHOD, apple.flags);
  ASSERT_EQ(6u, apple.args.size());
  // A whole number within 32 bits arrives as VT_I4, and 2.5 arrives as VT_R8.
  EXPECT_EQ(VT_I4, apple.args[0].vt);
  EXPECT_EQ(7, apple.args[0].lVal);
  EXPECT_EQ(VT_R8, apple.args[1].vt);
  EXPECT_EQ(2.5, apple.args[1].dblVal);
  EXPECT_EQ(VT_BOOL, apple.args[2].vt);
  EXPECT_EQ(VARIANT_TRUE, apple.args[2].boolVal);
  EXPECT_EQ(VT_NULL, apple.args[3].vt);
  EXPECT_EQ(VT_BSTR, apple.args[4].vt);
  EXPECT_STREQ(L"x", apple.args[4].bstrVal);
  EXPECT_EQ(VT_R8, apple.args[5].vt);  // beyond 32 bits
  EXPECT_EQ(-2147483649.0, apple.args[5].dblVal);

  // A call without arguments arrives with an empty list.
  EXPECT_TRUE(external.calls[1].args.empty());
  // Apple gave script nothing it can see: typeof r is 'undefined'.
  EXPECT_EQ(L"result:undefined", external.Payloads()[2]);
}

TEST_F(BrowserE2E, AppLoginGetsTheExactPayloadAndScriptWaitsForIt) {
  // 64 KiB of text mixing ASCII, two- and three-byte UTF-8 and a character
  // outside the BMP, built the same way on both sides.
  constexpr size_t kBig = 64 * 1024;  // characters (UTF-16 units in the page)
  // Here the unit is 28 characters: 2340 copies fill 65,520, and 16 'z' bring the text to exactly
  // kBig.
  std::wstring big;
  const std::wstring unit = L"abcdefgh-é-ж-登录-😀-0123456789";
  while (big.size() + unit.size() <= kBig) big += unit;
  big.append(kBig - big.size(), L'z');
  // The page writes this same text with its backslashes doubled once more for the JavaScript
  // string literal.
  const std::wstring json = L"{\"uid\":\"玩家01\",\"token\":\"naïve ✓ \\\"q\\\"\",\"server_id\":\"7\"}";

  server.AddPage("/login.html",
                 "<script>"
                 "var unit = 'abcdefgh-é-ж-登录-😀-0123456789', big = '';"
                 "while (big.length + unit.length <= " + std::to_string(kBig) + ") big += unit;"
                 "while (big.length < " + std::to_string(kBig) + ") big += 'z';"
                 "window.external.AppLogin('{\"uid\":\"玩家01\",\"token\":\"naïve ✓ \\\\\"q\\\\\"\",\"server_id\":\"7\"}');"
                 "window.external.AppLogin(big);"
                 "window.external.Apple('after');"
                 "</script>");
  // JS counts UTF-16 units: the emoji takes two, so the page's text is
  // shorter in characters than ours by one per unit copy. Build the page's
  // string the way JS does and compare that.
  std::wstring expectedBig;
  {
    // The page counts UTF-16 units, so the text it builds is rebuilt here unit by unit.
    size_t jsLength = 0;
    auto units = [](const std::wstring& s) {
      size_t n = 0;
      // Here wchar_t holds a whole code point, so a character above 0xFFFF is one here but two
      // units in the page.
      for (wchar_t c : s) n += c > 0xFFFF ? 2 : 1;
      return n;
    };
    while (jsLength + units(unit) <= kBig) {
      expectedBig += unit;
      jsLength += units(unit);
    }
    // At 29 units per copy, 2259 copies take 65,511 units and 25 'z' reach 65,536, so expectedBig
    // holds 2259 × 28 + 25 = 63,277 characters.
    expectedBig.append(kBig - jsLength, L'z');
  }

  std::vector<std::string> order;
  size_t callsSeenInside = 0;
  // Runs inside each external call before it returns. Short first arguments are only logged, while
  // the big one pumps the event loop for 300 ms.
  external.duringMethod = [&](const TestExternal::Call& call) {
    std::wstring first = call.args.empty() || call.args[0].vt != VT_BSTR ? L"" : call.args[0].bstrVal;
    // Under 1000 characters means the JSON or the marker.
    if (first.size() < 1000) {
      order.push_back(first == L"after" ? "after" : "json");
      return;
    }
    order.push_back("big:start");
    // The shell keeps running (a download, a dialog) while the page waits.
    RunFor(300);
    // Counted while the big call is still running: the JSON and the big call itself, so 2 unless
    // the page ran on to Apple.
    callsSeenInside = external.calls.size();
    order.push_back("big:end");
  };
  Open();
  Load("/login.html");
  ASSERT_TRUE(RunUntil([&] { return external.calls.size() == 3; }));

  std::vector<std::wstring> payloads = external.Payloads();
  EXPECT_EQ(json, payloads[0]);
  EXPECT_EQ(expectedBig.size(), payloads[1].size());
  EXPECT_TRUE(expectedBig == payloads[1]);
  EXPECT_EQ(L"after", payloads[2]);
  // The marker comes after the big call has ended, so the page's script waited for AppLogin to
  // return.
  EXPECT_EQ((std::vector<std::string>{"json", "big:start", "big:end", "after"}), order);
  EXPECT_EQ(2u, callsSeenInside) << "the page went on before AppLogin returned";
}

TEST_F(BrowserE2E, AHugeArgumentFailsThatCallOnlyAndTheBridgeStays) {
  // From a frame of another origin, as a hostile advertisement would: a
  // call and a read each far larger than one channel frame may be.
  server.AddPage("/huge-frame.html",
                 "<script>var e = window.external, r = [], huge = " + kOverAFrameScript + ";"
                 "try { e.AppLogin(huge); r.push('call passed'); } catch (x) { r.push('call threw: ' + x.message); }"
                 "try { r.push('read ' + typeof e[huge]); } catch (x) { r.push('read threw: ' + x.message); }"
                 "e.AppLogin('frame|' + r.join('|') + '|' + e.piqnwg + '|' + typeof e.AppLogin);</script>");
  server.AddPage("/huge.html", "<iframe src='" + server.OtherOriginUrl("/huge-frame.html") +
                               "' onload='window.external.AppLogin(\"page|\" + window.external.piqnwg)'></iframe>");
  // Both oversized operations throw in the frame with the shell's message. The frame's later call,
  // its property read and the page's own call still work.
  const std::vector<std::wstring> expected = {
      L"frame|call threw: window.external: the arguments are too large to pass to the shell|"
      L"read threw: window.external: the property name is too long to pass to the shell|Xfspry|function",
      L"page|Xfspry"};
  Open();
  // Loading twice shows that the bridge survives into a fresh document after the failures.
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load == 1 ? "first load" : "reloaded");
    external.ClearCalls();
    Load("/huge.html");
    ASSERT_TRUE(RunUntil([&] { return external.calls.size() >= 2; }));
    RunFor(300);  // a call that should not have reached the shell would show up now
    EXPECT_EQ(expected, external.Payloads());
  }
}

TEST_F(BrowserE2E, ArgumentsScriptCannotConvertNeverReachTheShell) {
  // Without 'unsafe-eval' too: converting is the shell's doing, not the
  // page's.
  server.AddPage("/convert.html",
                 "<meta http-equiv='Content-Security-Policy' content=\"script-src 'unsafe-inline'\">"
                 "<script>var e = window.external, r = [];"
                 "function attempt(name, call) {"
                 "  try { call(); r.push(name + ':passed'); }"
                 "  catch (x) { r.push(name + ':' + (x instanceof TypeError ? 'TypeError' : String(x))); } }"
                 "attempt('symbol', function () { e.AppLogin(Symbol('s')); });"
                 "attempt('toString', function () { e.AppLogin({ toString: function () { throw 'boom'; } }); });"
                 "attempt('proxy', function () { e.AppLogin(new Proxy({}, { get: function () { throw 'trap'; } })); });"
                 "attempt('second argument', function () { e.AppLogin('first', Symbol('s')); });"
                 "e.AppLogin(r.join(','));"
                 "e.AppLogin('a\\ud800b\\udc00c\\ud83d\\ude00d\\u0000e\\udbff');"
                 "e.AppLogin({ toString: function () { return 'object\\ud800'; } });"
                 "e.AppLogin(10n);"
                 "</script>");
  Open();
  Load("/convert.html");
  ASSERT_TRUE(RunUntil([&] { return external.calls.size() >= 4; }));
  RunFor(300);  // a call that should not have reached the shell would show up now
  const std::vector<std::wstring> expected = {
      L"symbol:TypeError,toString:boom,proxy:trap,second argument:TypeError",
      std::wstring(L"a\uFFFDb\uFFFDc\U0001F600d\0e\uFFFD", 10), L"object\uFFFD", L"10"};
  std::vector<std::wstring> got = external.Payloads();
  // More than four payloads would mean that a call whose arguments failed still got through.
  ASSERT_EQ(expected.size(), got.size()) << "a call whose arguments did not convert reached the shell";
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(expected[i] == got[i]) << i;
}

TEST_F(BrowserE2E, APageWhoseElementListIsTooLargeStillCompletes) {
  // One link address larger than a channel frame: the completion comes,
  // without the list.
  server.AddPage("/long-link.html",
                 "<a id='l'>x</a><script>document.getElementById('l').href = "
                 "'http://127.0.0.1/' + " + kOverAFrameScript + ";</script>");
  Open();
  Load("/long-link.html");
  IHTMLDocument2* document = view->Document();
  ASSERT_NE(nullptr, document);
  IHTMLElementCollection* all = nullptr;
  ASSERT_EQ(S_OK, document->get_all(&all));
  long length = -1;
  all->get_length(&length);
  EXPECT_EQ(0, length);
  all->Release();
  document->Release();
}

// The ends of the shell's channel connections in this process: Unix
// sockets accepted on a socket in a private channel directory.
std::vector<int> ChannelConnections() {
  std::vector<int> fds;
  // Scans descriptors 3 to 1023; a descriptor that is not a socket fails getsockname and is
  // skipped.
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_un name{};
    socklen_t length = sizeof name;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) != 0 || name.sun_family != AF_UNIX) continue;
    // Listening sockets are skipped: only the accepted ends inside the channel directory are
    // wanted.
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening) continue;
    if (std::strstr(name.sun_path, "/quorin-browser-")) fds.push_back(fd);
  }
  return fds;
}

// Reads what this process and its children write to stderr meanwhile.
class StderrCapture {
 public:
  // Flushes first so that earlier output stays on the real stderr, then points descriptor 2 at a
  // temporary file; processes started after this inherit it.
  StderrCapture() {
    std::fflush(stderr);
    m_file = std::tmpfile();
    m_saved = ::dup(2);
    ::dup2(::fileno(m_file), 2);
  }
  // Descriptor 2 is restored before the file closes, so later output goes to the real stderr
  // again.
  ~StderrCapture() {
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    std::fclose(m_file);
  }
  std::string Text() {
    std::fflush(stderr);
    std::string text;
    std::rewind(m_file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) text.append(buffer, n);
    // Descriptor 2 shares m_file's file offset, so the offset goes back to the end; without this,
    // later writes would overwrite the text already captured.
    std::fseek(m_file, 0, SEEK_END);
    return text;
  }

 private:
  FILE* m_file;
  int m_saved;
};

TEST_F(BrowserE2E, AChannelLostAnywayIsMadeAgainForTheNextDocument) {
  // Each page reports once, so the second payload shows that a new channel carried the call.
  server.AddPage("/before.html", "<script>window.external.AppLogin('before|' + window.external.piqnwg);</script>");
  server.AddPage("/after.html", "<script>window.external.AppLogin('after|' + window.external.piqnwg);</script>");
  StderrCapture errors;  // the web process writes here too: it started under it
  Open();
  Load("/before.html");
  ASSERT_TRUE(RunUntil([&] { return external.calls.size() == 1; }));
  std::vector<int> connections = ChannelConnections();
  ASSERT_FALSE(connections.empty());
  // shutdown, not close: the connections die while the descriptors stay with the code that owns
  // them.
  for (int fd : connections) ::shutdown(fd, SHUT_RDWR);
  Load("/after.html");
  ASSERT_TRUE(RunUntil([&] { return external.calls.size() == 2; }));
  EXPECT_EQ((std::vector<std::wstring>{L"before|Xfspry", L"after|Xfspry"}), external.Payloads());
  const std::string said = errors.Text();
  // The web process writes this notice on its stderr when it makes the channel again.
  EXPECT_NE(std::string::npos, said.find("the channel to the shell was lost; it is made again")) << said;
}

TEST_F(BrowserE2E, RightClickShowsNoMenuWhenTheHostSaysSo) {
  // With S_OK the host takes the context menu and none appears; with S_FALSE the browser shows its
  // own. The host hears the kind of target either way: anchor over the link, default over the
  // plain text.
  server.AddPage("/menu.html",
                 "<body style='margin:0'><a href='/x.html' style='position:absolute;left:10px;top:10px;width:100px;"
                 "height:30px;display:block'>link</a><p style='position:absolute;left:10px;top:100px'>plain text</p>"
                 "</body>");
  struct Case {
    HRESULT answer;
    bool menuShown;
  };
  for (Case c : {Case{S_OK, false}, Case{S_FALSE, true}}) {
    SCOPED_TRACE(c.answer);
    host.contextMenus.clear();
    host.contextMenuAnswer = c.answer;
    Open();
    Load("/menu.html");
    // (40,20) lies inside the link's box of 10..110 × 10..40; later, (30,110) lies on the
    // paragraph.
    Xdotool("mousemove 40 20 click 3");
    ASSERT_TRUE(RunUntil([&] { return host.contextMenus.size() == 1; }));
    EXPECT_EQ(CONTEXT_MENU_ANCHOR, host.contextMenus[0]);
    if (c.menuShown) {
      EXPECT_TRUE(RunUntil([] { return VisiblePopups() > 0; }, 5000));
      // Escape closes the menu, so the next case starts with none showing.
      Xdotool("key Escape");
      RunUntil([] { return VisiblePopups() == 0; }, 5000);
    } else {
      RunFor(500);
      EXPECT_EQ(0, VisiblePopups());
      Xdotool("mousemove 30 110 click 3");
      ASSERT_TRUE(RunUntil([&] { return host.contextMenus.size() == 2; }));
      EXPECT_EQ(CONTEXT_MENU_DEFAULT, host.contextMenus[1]);
      RunFor(500);
      EXPECT_EQ(0, VisiblePopups());
    }
    // The view is closed and the events cleared, so the next case opens a fresh browser under the
    // new answer.
    CloseView();
    events.events.clear();
  }
}

// Pixels of the window's right and bottom edges that are not the page's
// green: scroll bars, if any.
int EdgePixelsOffGreen(GdkPixbuf* shot, int edge) {
  int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  int off = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Counts only the band `edge` pixels wide along the right and bottom; for a 400 × 300 shot
      // and edge 16, that means x ≥ 384 or y ≥ 284.
      if (x < width - edge && y < height - edge) continue;
      const guchar* p = pixels + y * stride + x * channels;
      // A pixel counts as green when red and blue are under 16 and green is over 240.
      if (!(p[0] < 16 && p[1] > 240 && p[2] < 16)) ++off;
    }
  return off;
}

TEST_F(BrowserE2E, PageLargerThanTheViewShowsNoScrollBarsYetScrollsByKeys) {
  // The 3000-pixel page is larger than the 400 × 300 view in both directions, so bars would appear
  // unless the host turns scrolling off.
  server.AddPage("/large.html",
                 "<body style='margin:0;background:#00ff00'><div style='width:3000px;height:3000px'></div></body>");
  struct Case {
    DWORD flags;
    HRESULT keyAnswer;  // what the host answers TranslateAccelerator
    bool barsExpected;
    const char* shot;
  };
  // Three cases: scroll bars off, scroll bars on as the comparison, and bars off with the host
  // taking the keys.
  for (Case c : {Case{DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO, S_FALSE, false, "e2e-browser-no-scroll-bars.png"},
                 Case{DOCHOSTUIFLAG_NO3DBORDER, S_FALSE, true, "e2e-browser-scroll-bars.png"},
                 Case{DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO, S_OK, false, nullptr}}) {
    SCOPED_TRACE(c.shot ? c.shot : "host takes the keys");
    host.flags = c.flags;
    host.acceleratorAnswer = c.keyAnswer;
    host.keys.clear();
    Open(400, 300);
    Load("/large.html");
    // Wait until the page is on screen.
    GdkPixbuf* shot = nullptr;
    // Takes a new shot until the centre pixel (200,150) is green, releasing each earlier shot.
    ASSERT_TRUE(RunUntil([&] {
      if (shot) g_object_unref(shot);
      shot = view->Screenshot();
      const guchar* center = gdk_pixbuf_get_pixels(shot) + 150 * gdk_pixbuf_get_rowstride(shot) +
                             200 * gdk_pixbuf_get_n_channels(shot);
      return center[0] < 16 && center[1] > 240 && center[2] < 16;
    }, 15000));
    // Only the first two cases save their picture, into the build directory.
    if (c.shot) gdk_pixbuf_save(shot, (std::string(QUORIN_BINARY_DIR) + "/" + c.shot).c_str(), "png", nullptr, nullptr);
    // The picture, and the layout: scroll bars take their width from the page.
    const std::string layoutWidth = view->Evaluate("document.documentElement.clientWidth");
    if (c.barsExpected) {
      EXPECT_GT(EdgePixelsOffGreen(shot, 16), 0) << "the comparison case shows no scroll bars: the check proves nothing";
      // Classic scroll bars take their width from the layout: clientWidth is under 400 with them
      // and exactly 400 without.
      EXPECT_LT(std::atoi(layoutWidth.c_str()), 400);
    } else {
      EXPECT_EQ(0, EdgePixelsOffGreen(shot, 16));
      EXPECT_EQ("400", layoutWidth);
    }
    g_object_unref(shot);

    if (!c.barsExpected) {
      // The host sees each key first; the page scrolls unless it took it.
      Xdotool("mousemove 200 150 click 1");
      RunFor(200);
      // The click first gives the page focus, so the End key goes to the view.
      Xdotool("key End");
      ASSERT_TRUE(RunUntil([&] {
        // 0x23 is the Windows virtual-key code of End.
        for (WPARAM k : host.keys)
          if (k == 0x23) return true;
        return false;
      }, 10000));
      // S_FALSE leaves the key to the page, which scrolls; with S_OK the host took it, so scrollY
      // is still 0 after a second.
      if (c.keyAnswer == S_FALSE) {
        EXPECT_TRUE(RunUntil([&] { return std::atoi(view->Evaluate("window.scrollY").c_str()) > 0; }, 10000));
      } else {
        RunFor(1000);
        EXPECT_EQ("0", view->Evaluate("window.scrollY"));
      }
    }
    CloseView();
    events.events.clear();
  }
}

TEST_F(BrowserE2E, NavigationsAndCompletionsOfAPageWithAFrameArriveInOrder) {
  // The outer page holds a link, an anchor with no address and a frame, which gives one nested
  // document and two kinds of anchor.
  server.AddPage("/inner.html", "<p>inner</p>");
  server.AddPage("/outer.html",
                 "<!DOCTYPE html><html><head><title>t</title></head><body><a href='/x.html'>x</a><a>no address</a>"
                 "<iframe src='/inner.html'></iframe></body></html>");
  Open();
  IHTMLDocument2* none = view->Document();
  // There is no document before the first navigation.
  EXPECT_EQ(nullptr, none) << "a document before any page";
  Load("/outer.html");
  RunFor(300);  // anything late would show up now

  const std::wstring outer = Wide(server.Url("/outer.html")), inner = Wide(server.Url("/inner.html"));
  std::vector<RecordingSink::Event> seen;
  for (const auto& e : events.events)
    if (e.id == 250 || e.id == 252 || e.id == 259) seen.push_back(e);
  // The page's two navigation events come before the frame's, and completions arrive inside out:
  // the frame's 259 comes before the page's.
  EXPECT_EQ((std::vector<std::wstring>{L"250:" + outer, L"252:" + outer, L"250:" + inner, L"252:" + inner,
                                       L"259:" + inner, L"259:" + outer}),
            Describe(seen));
  for (const auto& e : seen) EXPECT_EQ(VT_BSTR, e.urlType);
  ASSERT_EQ(6u, seen.size());
  // The page's events carry the browser itself as the frame. The frame's two later events carry
  // one other object, together with the frame's address.
  EXPECT_EQ(Browser(), seen[1].frame);
  EXPECT_EQ(Browser(), seen[5].frame);
  EXPECT_NE(Browser(), seen[3].frame);
  EXPECT_EQ(seen[3].frame, seen[4].frame);
  EXPECT_EQ(inner, seen[4].frameUrl);

  // The top-level document: all elements in order, links with addresses.
  IHTMLDocument2* document = view->Document();
  ASSERT_NE(nullptr, document);
  BSTR url = nullptr;
  document->get_URL(&url);
  EXPECT_EQ(outer, std::wstring(url));
  SysFreeString(url);
  IHTMLElementCollection* all = nullptr;
  ASSERT_EQ(S_OK, document->get_all(&all));
  long length = 0;
  all->get_length(&length);
  std::vector<std::wstring> tags, hrefs;
  for (long i = 0; i < length; ++i) {
    VARIANT position, index;
    VariantInit(&position);
    VariantInit(&index);
    // Positions go as VT_UINT here and as VT_I4 in the link test; both find their elements.
    position.vt = VT_UINT;
    position.uintVal = static_cast<UINT>(i);
    IDispatch* item = nullptr;
    ASSERT_EQ(S_OK, all->item(position, index, &item));
    ASSERT_NE(nullptr, item);
    IHTMLElement* element = nullptr;
    item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element));
    BSTR tag = nullptr;
    element->get_tagName(&tag);
    tags.push_back(tag);
    SysFreeString(tag);
    element->Release();
    IHTMLAnchorElement* anchor = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IHTMLAnchorElement, reinterpret_cast<void**>(&anchor)))) {
      BSTR href = nullptr;
      anchor->get_href(&href);
      hrefs.push_back(href);
      SysFreeString(href);
      anchor->Release();
    }
    item->Release();
  }
  all->Release();
  document->Release();
  // Elements come in document order from HTML down, and the frame's own elements are not among
  // them.
  EXPECT_EQ((std::vector<std::wstring>{L"HTML", L"HEAD", L"TITLE", L"BODY", L"A", L"A", L"IFRAME"}), tags);
  // The anchor with no address still answers, with an empty href, rather than being skipped.
  EXPECT_EQ((std::vector<std::wstring>{Wide(server.Url("/x.html")), L""}), hrefs);
}

TEST_F(BrowserE2E, CancelledNavigationDoesNotHappen) {
  server.AddPage("/start.html", "<p>start</p>");
  server.AddPage("/blocked.html", "<p>blocked</p>");
  // The sink cancels any navigation to /blocked.html. Its first event still arrives with that
  // address, no later event names it, and the page text stays 'start'.
  events.cancel = [](const std::wstring& url) { return url.find(L"/blocked.html") != std::wstring::npos; };
  Open();
  Load("/start.html");
  ASSERT_EQ(S_OK, view->Navigate(server.Url("/blocked.html")));
  ASSERT_TRUE(RunUntil([&] { return events.Of(250).size() == 2; }));
  // A second's wait lets any event that should not come show up.
  RunFor(1000);
  EXPECT_EQ(Wide(server.Url("/blocked.html")), events.Of(250).back().url);
  for (const auto& e : events.events) {
    if (e.id != 250) {
      EXPECT_EQ(std::wstring::npos, e.url.find(L"/blocked.html")) << e.id;
    }
  }
  EXPECT_EQ("start", view->Evaluate("document.body.textContent"));
}

TEST_F(BrowserE2E, AFailedLoadStillCompletesUnderItsAddress) {
  // A loopback port nobody listens on (taken and given back).
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding port 0 lets the system pick a free loopback port; the socket is then closed, so
  // nothing listens there when the browser connects.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(probe);
  const std::string dead = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/login.html";

  Open();
  ASSERT_EQ(S_OK, view->Navigate(dead));
  // The browser shows its error page; the shell hears of the address as of
  // any page, so it can show the browser and judge the address.
  ASSERT_TRUE(RunUntil([&] { return HasTopLevelCompletion(events, Browser(), Wide(dead)); }));
  // The failed load still gives the same three events as a page, each under the dead address.
  EXPECT_EQ((std::vector<std::wstring>{L"250:" + Wide(dead), L"252:" + Wide(dead), L"259:" + Wide(dead)}),
            Describe(events.events));
}

TEST_F(BrowserE2E, ClickOnAHookedLinkReachesTheSinkAndStillNavigates) {
  server.AddPage("/next.html", "<p>next</p>");
  server.AddPage("/links.html",
                 "<body style='margin:0'><a id='l' href='/next.html' style='position:absolute;left:20px;top:20px;"
                 "width:120px;height:40px;display:block;background:#ccc'>next</a></body>");
  const std::wstring next = Wide(server.Url("/next.html"));
  // Each pass runs twice, once with the click sink connected and once connected then disconnected.
  // The click navigates either way, and the sink hears it, before the navigation's events, only
  // while it is connected.
  for (bool unadvise : {false, true}) {
    SCOPED_TRACE(unadvise ? "unadvised" : "advised");
    RecordingSink linkSink;
    std::vector<std::string> order;
    linkSink.after = [&](const RecordingSink::Event&) { order.push_back("click"); };
    events.after = [&](const RecordingSink::Event& e) {
      if (e.url == next) order.push_back(std::to_string(e.id));
    };
    Open();
    Load("/links.html");

    IHTMLDocument2* document = view->Document();
    ASSERT_NE(nullptr, document);
    IHTMLElementCollection* all = nullptr;
    document->get_all(&all);
    long length = 0;
    all->get_length(&length);
    IHTMLAnchorElement* link = nullptr;
    // Stops at the first anchor in the collection, which here is the only one.
    for (long i = 0; i < length && !link; ++i) {
      VARIANT position, index;
      VariantInit(&position);
      VariantInit(&index);
      position.vt = VT_I4;
      position.lVal = i;
      IDispatch* item = nullptr;
      all->item(position, index, &item);
      if (item && FAILED(item->QueryInterface(IID_IHTMLAnchorElement, reinterpret_cast<void**>(&link)))) link = nullptr;
      if (item) item->Release();
    }
    all->Release();
    document->Release();
    ASSERT_NE(nullptr, link);

    // The sink lives on the stack, so this reference stands in for its owner; the connection's
    // AddRef and Release never bring the count to zero.
    linkSink.AddRef();  // the sink's owner holds it
    DWORD cookie = 0;
    ASSERT_TRUE(AfxConnectionAdvise(link, DIID_HTMLElementEvents2, &linkSink, FALSE, &cookie));
    EXPECT_NE(0u, cookie);
    if (unadvise) {
      EXPECT_TRUE(AfxConnectionUnadvise(link, DIID_HTMLElementEvents2, &linkSink, FALSE, cookie));
    }

    // (60,40) lies inside the link's box of 20..140 × 20..60.
    Xdotool("mousemove 60 40 click 1");
    ASSERT_TRUE(RunUntil([&] { return HasTopLevelCompletion(events, Browser(), next); }));
    if (unadvise) {
      EXPECT_TRUE(linkSink.events.empty());
      EXPECT_EQ((std::vector<std::string>{"250", "252", "259"}), order);
    } else {
      ASSERT_EQ(1u, linkSink.events.size());
      EXPECT_EQ(DISPID_HTMLELEMENTEVENTS2_ONCLICK, linkSink.events[0].id);
      EXPECT_EQ(L"click", linkSink.events[0].eventType);
      EXPECT_EQ((std::vector<std::string>{"click", "250", "252", "259"}), order);
      EXPECT_TRUE(AfxConnectionUnadvise(link, DIID_HTMLElementEvents2, &linkSink, FALSE, cookie));
    }
    link->Release();
    CloseView();
    // One reference left, the owner's, shows that every reference the connection took was given
    // back.
    EXPECT_EQ(1, linkSink.refs) << "connections must give their sink references back";
    events.events.clear();
    // events.after captures this pass's order, which ends with the loop body, so it is cleared
    // before the next pass.
    events.after = nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Classic scroll bars: always drawn while they exist, where overlay ones
  // fade out after a moment, so a picture shows whether there are any.
  setenv("GTK_OVERLAY_SCROLLING", "0", 1);
  // The variable is set before gtk_init, so GTK reads it when it starts.
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
