// Which failed loads get the offline page, and the built-in page's text.
#include "browser/load_failure.h"
#include "browser/offline_page.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace {

// One row per error: its GLib domain and code, and the LoadFailure it must map to.
struct Case {
  GQuark domain;
  int code;
  LoadFailure expected;
};

// Cancellations, unknown protocols, policy interruptions and download errors map to kNone, so they
// get no offline page. An error domain not listed here still counts as a network failure.
TEST(LoadFailure, OnlyLoadsWithoutAnAnswerCount) {
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::kRefused},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, LoadFailure::kDropped},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::kTimedOut},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::kUnreachable},
      {G_IO_ERROR, G_IO_ERROR_FAILED, LoadFailure::kNetwork},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, LoadFailure::kNone},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::kNameUnknown},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::kTls},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::kNetwork},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, LoadFailure::kNone},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, LoadFailure::kNone},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, LoadFailure::kNone},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, LoadFailure::kNone},
      {g_quark_from_static_string("soup-session-error-quark"), 0, LoadFailure::kNetwork},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyLoadFailure(c.domain, c.code), c.expected) << g_quark_to_string(c.domain) << " " << c.code;
}

// The retry address is HTML-escaped inside href, so the raw quote and script tag never appear. The
// third argument, 6, shows as the retry countdown in seconds.
TEST(OfflinePage, CarriesTheReasonAndAnEscapedRetryAddress) {
  std::string html = OfflinePageHtml(LoadFailure::kRefused, "http://h/a?x=1&y=\"><script>", 6);
  EXPECT_NE(html.find("<h1>无法连接登录服务器</h1>"), std::string::npos);
  EXPECT_NE(html.find("服务器拒绝了连接"), std::string::npos);
  EXPECT_NE(html.find("href=\"http://h/a?x=1&amp;y=&quot;&gt;&lt;script&gt;\""), std::string::npos);
  EXPECT_EQ(html.find("\"><script>"), std::string::npos);
  EXPECT_NE(html.find(">6</span> 秒后自动重试"), std::string::npos);

  // With kPageCrashes and zero seconds, the page has its own heading and no automatic-retry text.
  std::string crashes = OfflinePageHtml(LoadFailure::kPageCrashes, "http://h/", 0);
  EXPECT_NE(crashes.find("<h1>登录页面无法显示</h1>"), std::string::npos);
  EXPECT_EQ(crashes.find("自动重试"), std::string::npos);  // retrying is the player's call
}

}  // namespace
