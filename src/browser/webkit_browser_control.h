// The browser component on WebKitGTK. The view lives in the shell
// process; the page runs in WebKit's web process, where our extension
// gives script window.external and reports frames, documents and link
// clicks over the private channel (ExtensionServer). Top-level and frame
// navigations are offered to BeforeNavigate2 from WebKit's navigation
// policy; NavigateComplete2 and DocumentComplete come from the extension,
// so all of a page's events arrive in the order the web process saw them.
// Without the extension they come from WebKit's own load signals, for the
// top-level page only.
//
// On a bad day: a top-level load that gets no answer shows the browser's
// own offline page (offline_page.h) and is retried by itself
// (reload_schedule.h); a web process that ends is replaced and the page
// loaded again. The offline page stands for the failed navigation: when it
// is on screen, that navigation completes under the failed address (so the
// browser shows and the address is judged as any other), with no document
// behind it (nothing is hooked); the page's own address reaches nobody,
// and its window.external answers nothing. Pages that ask for a new window
// get the user's default browser instead (external_opener.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/browser_control.h"
#include "browser/extension_server.h"
#include "browser/external_opener.h"
#include "browser/load_failure.h"
#include "browser/reload_schedule.h"

#include <webkit2/webkit2.h>

class WebKitBrowserControl final : public BrowserControl,
                                   private ExtensionServer::Delegate,
                                   private ReloadSchedule::Clock {
 public:
  // Use CreateWebKitBrowserControl.
  WebKitBrowserControl(IUnknown* clientSite, HWND host);
  bool Init();

  void Navigate(const std::wstring& url) override;

  // The view. Without a host window the caller places it in a container
  // of its own (tests do).
  GtkWidget* Widget() const;
  WebKitWebView* View() const { return m_view; }
  // The web processes connected to this browser now.
  std::vector<int> WebProcessIds() const { return m_server.PeerProcessIds(); }

 private:
  ~WebKitBrowserControl() override;

  channel::Frame OnExtensionRequest(const channel::Frame& request) override;
  void OnExtensionEvent(const channel::Frame& event) override;
  void OnNavigated(const channel::Frame& event);
  void OnLoaded(const channel::Frame& event);
  ComPtr<IDispatch> FrameObject(bool topLevel, int64_t frameId, const std::wstring& url);
  bool ShowingOfflinePage() const;
  void ShowOfflinePage(LoadFailure why, int64_t retryInMs);
  void LoadAgain();
  void OnCommitted();
  void OnFinished();

  // ReloadSchedule::Clock, on the GLib main loop.
  int64_t NowMs() override;
  void SetTimer(int64_t delayMs) override;
  void StopTimer() override;
  static gboolean OnScheduleTimer(gpointer self);

  static void OnInitializeWebExtensions(WebKitWebContext* context, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                                gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean StartPendingLoad(gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error, gpointer self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                                            GTlsCertificateFlags errors, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void OnOfflinePageRequest(WebKitURISchemeRequest* request, gpointer self);
  static void OnNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self);

  HWND m_host;
  ExtensionServer m_server;
  WebKitWebContext* m_context = nullptr;
  WebKitWebView* m_view = nullptr;
  std::map<int64_t, ComPtr<BrowserFrame>> m_frames;  // frames of the current page
  std::string m_pendingUrl;  // asked for, not yet handed to WebKit
  guint m_loadSource = 0;

  std::string m_homeUrl;   // the page the shell asked for
  std::string m_retryUrl;  // what the offline page's retry loads
  std::string m_failedUrl;  // the failed navigation the offline page stands for
  std::string m_offlineHtml;
  bool m_offlineRequested = false;  // our own load of the offline page is under way
  bool m_processEnded = false;      // until the next load starts
  bool m_pageWithoutExtension = false;  // the committed page's events come from WebKit
  ReloadSchedule m_schedule;
  guint m_scheduleSource = 0;
  GNetworkMonitor* m_network = nullptr;
  bool m_networkAvailable = true;
  bool m_pageProcessRan = false;  // a page's process has sent an event
  std::set<std::string> m_allowedCertificates;  // host + PEM allowed for the extra CA
  ExternalOpenLimit m_openLimit;  // what the page may send to the default browser
};
