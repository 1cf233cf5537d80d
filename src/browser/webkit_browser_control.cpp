#include "browser/webkit_browser_control.h"

#include <cstring>
#include <memory>

#include "browser/browser_storage.h"
#include "browser/channel_protocol.h"
#include "browser/extension_events.h"
#include "browser/external_dispatch.h"
#include "browser/external_opener.h"
#include "browser/extra_ca.h"
#include "browser/helper_start_watch.h"
#include "browser/offline_page.h"
#include "browser/web_extension_directory.h"
#include "browser/web_sandbox.h"
#include "browser/webkit_environment.h"
#include "framework/core/log.h"
#include "framework/gtk/gtk_keys.h"
#include "framework/windows/messages.h"
#include "framework/windows/native_widget.h"
#include "framework/core/text.h"

namespace {

// Hides the page's own scroll bars; the page still scrolls (keys, wheel).
constexpr const char* kNoScrollBarsCss =
    ":root { scrollbar-width: none !important; }\n"
    "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }\n";

std::wstring Wide(const char* text) { return text ? WidenText(std::string(text)) : std::wstring(); }

bool IsOfflinePageAddress(const char* uri) {
  return uri && g_str_has_prefix(uri, kOfflinePageScheme) && uri[std::strlen(kOfflinePageScheme)] == ':';
}

// Once per run: the page's window.external needs the extension in the web
// process; the code-callback login does not.
void ReportScriptLoginsUnavailable(const char* why) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  LogWarning(LogDomain::kBrowser,
             "logins by page script (window.external) are unavailable: %s; code-callback logins still work", why);
}

const char* TerminationText(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "it used too much memory";
    default: return "it was ended";
  }
}

channel::Frame Reply(const char* op, std::vector<channel::Value> args = {}) {
  channel::Frame reply;
  reply.op = op;
  reply.args = std::move(args);
  return reply;
}

}  // namespace

WebKitBrowserControl::WebKitBrowserControl(IUnknown* clientSite, HWND host)
    : BrowserControl(clientSite), m_host(host), m_server(this), m_schedule(this, [this] { LoadAgain(); }) {}

bool WebKitBrowserControl::Init() {
  if (!m_server.Start()) ReportScriptLoginsUnavailable("the private channel to the page's process could not be made");

  // Cookies and local storage outlive the run, so "remember me" works.
  WebKitWebsiteDataManager* data = BrowserDataManager();
  // A certificate error fails the load, sub-frames and resources included.
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  m_context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WatchForHelperDeathAtStart();
  if (WebSandbox().enabled) {
    // Beyond what WebKit itself grants, the page's process reaches only
    // our extension and the channel's private directory, both read-only
    // (connecting to a socket needs no write access).
    webkit_web_context_set_sandbox_enabled(m_context, TRUE);
    std::string extension = WebExtensionDirectory();
    const std::string& socket = m_server.SocketPath();
    if (!extension.empty()) webkit_web_context_add_path_to_sandbox(m_context, extension.c_str(), TRUE);
    if (!socket.empty())
      webkit_web_context_add_path_to_sandbox(m_context, socket.substr(0, socket.rfind('/')).c_str(), TRUE);
  }
  // The offline page is the browser's own; pages on the web cannot load it.
  webkit_web_context_register_uri_scheme(m_context, kOfflinePageScheme, &WebKitBrowserControl::OnOfflinePageRequest,
                                         this, nullptr);
  webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(m_context),
                                                       kOfflinePageScheme);
  // One page per browser: no processes kept for back/forward, so the web
  // process ends with the view.
  webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(m_context, "initialize-web-extensions", G_CALLBACK(&WebKitBrowserControl::OnInitializeWebExtensions),
                   this);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (HostFlags() & DOCHOSTUIFLAG_SCROLL_NO) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kNoScrollBarsCss, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
  }
  // The view draws no border of its own, which is what DOCHOSTUIFLAG_NO3DBORDER asks.
  WebKitSettings* settings = webkit_settings_new_with_settings("enable-javascript", TRUE, "enable-developer-extras", FALSE,
                                                               nullptr);
  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager", content,
                                        "settings", settings, nullptr));
  g_object_ref_sink(m_view);
  g_object_unref(content);
  g_object_unref(settings);

  g_signal_connect(m_view, "decide-policy", G_CALLBACK(&WebKitBrowserControl::OnDecidePolicy), this);
  g_signal_connect(m_view, "context-menu", G_CALLBACK(&WebKitBrowserControl::OnContextMenu), this);
  g_signal_connect(m_view, "key-press-event", G_CALLBACK(&WebKitBrowserControl::OnKeyPress), this);
  g_signal_connect(m_view, "button-press-event", G_CALLBACK(&WebKitBrowserControl::OnButtonPress), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(&WebKitBrowserControl::OnLoadChanged), this);
  g_signal_connect(m_view, "load-failed", G_CALLBACK(&WebKitBrowserControl::OnLoadFailed), this);
  g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(&WebKitBrowserControl::OnLoadFailedWithTlsErrors),
                   this);
  g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(&WebKitBrowserControl::OnWebProcessTerminated), this);
  g_signal_connect(m_view, "create", G_CALLBACK(&WebKitBrowserControl::OnCreate), this);

  m_network = G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()));
  m_networkAvailable = g_network_monitor_get_network_available(m_network);
  g_signal_connect(m_network, "network-changed", G_CALLBACK(&WebKitBrowserControl::OnNetworkChanged), this);

  gtk_widget_show(GTK_WIDGET(m_view));
  if (m_host) AttachNativeWidget(m_host, GTK_WIDGET(m_view));
  return true;
}

WebKitBrowserControl::~WebKitBrowserControl() {
  if (m_loadSource) g_source_remove(m_loadSource);
  if (m_scheduleSource) g_source_remove(m_scheduleSource);
  if (m_network) {
    g_signal_handlers_disconnect_by_data(m_network, this);
    g_object_unref(m_network);
  }
  m_frames.clear();
  if (m_view) {
    g_signal_handlers_disconnect_by_data(m_view, this);
    if (m_host) AttachNativeWidget(m_host, nullptr);
    gtk_widget_destroy(GTK_WIDGET(m_view));
    g_object_unref(m_view);
  }
  if (m_context) {
    g_signal_handlers_disconnect_by_data(m_context, this);
    g_object_unref(m_context);
  }
}

GtkWidget* WebKitBrowserControl::Widget() const { return GTK_WIDGET(m_view); }

// The load starts from the main loop, never inside the caller (which may be
// one of WebKit's own handlers), and ahead of the view's first drawing: it
// starts the web process, the longest step before the page shows. This
// browser is made only once the windows are on screen.
void WebKitBrowserControl::Navigate(const std::wstring& url) {
  if (!m_view) return;
  m_pendingUrl = NarrowText(url);
  m_homeUrl = m_retryUrl = m_pendingUrl;
  if (!m_loadSource)
    m_loadSource = g_idle_add_full(G_PRIORITY_DEFAULT, &WebKitBrowserControl::StartPendingLoad, this, nullptr);
}

gboolean WebKitBrowserControl::StartPendingLoad(gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  control->m_loadSource = 0;
  if (control->m_view) webkit_web_view_load_uri(control->m_view, control->m_pendingUrl.c_str());
  return G_SOURCE_REMOVE;
}

void WebKitBrowserControl::OnInitializeWebExtensions(WebKitWebContext* context, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  if (control->m_server.SocketPath().empty()) return;
  std::string directory = WebExtensionDirectory();
  if (directory.empty()) {
    std::string why = std::string("the web-process extension ") + kWebExtensionFileName + " was not found";
    ReportScriptLoginsUnavailable(why.c_str());
    return;
  }
  const std::string& socket = control->m_server.SocketPath();
  const std::string named = WebKitExtensionDirectory(directory, socket.substr(0, socket.rfind('/')) + "/extension");
  if (named.empty()) {
    std::string why = "the folder of the web-process extension, " + directory +
                      ", has a name that is not UTF-8 and no other could be made for it";
    ReportScriptLoginsUnavailable(why.c_str());
    return;
  }
  webkit_web_context_set_web_extensions_directory(context, named.c_str());
  // Byte strings: the socket's path is the file system's, whatever its encoding.
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(^ay^ay)", socket.c_str(), control->m_server.Token().c_str()));
}

gboolean WebKitBrowserControl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* control = static_cast<WebKitBrowserControl*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The page stays; the address goes to the user's browser.
    OpenInDefaultBrowser(uri ? uri : "", control->m_openLimit);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (IsOfflinePageAddress(uri)) {
    // The browser's own page is no navigation of the page's: nobody is
    // asked, and only the browser itself may go there.
    if (!control->m_offlineRequested) webkit_policy_decision_ignore(decision);
    return control->m_offlineRequested ? FALSE : TRUE;
  }
  std::wstring url = Wide(uri);
  std::wstring target = Wide(webkit_navigation_action_get_frame_name(action));
  ComPtr<WebKitBrowserControl> keepAlive(control);
  // What the web process sent before it asked for this navigation (the
  // completion of the document that starts it, say) comes first.
  control->m_server.Drain();
  // WebKit does not tell which frame a navigation is for before it starts,
  // so the event names the browser itself.
  bool cancelled = control->FireBeforeNavigate2(control, url, target);
  if (cancelled) webkit_policy_decision_ignore(decision);
  return cancelled ? TRUE : FALSE;
}

gboolean WebKitBrowserControl::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event,
                                             WebKitHitTestResult* hit, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  IDocHostUIHandler* host = control->HostHandler();
  if (!host) return FALSE;
  DWORD what = CONTEXT_MENU_DEFAULT;
  if (hit && webkit_hit_test_result_context_is_link(hit))
    what = CONTEXT_MENU_ANCHOR;
  else if (hit && webkit_hit_test_result_context_is_image(hit))
    what = CONTEXT_MENU_IMAGE;
  else if (hit && webkit_hit_test_result_context_is_editable(hit))
    what = CONTEXT_MENU_CONTROL;
  else if (hit && webkit_hit_test_result_context_is_selection(hit))
    what = CONTEXT_MENU_TEXTSELECT;
  POINT at{0, 0};
  gdouble x = 0, y = 0;
  if (event && gdk_event_get_root_coords(event, &x, &y)) at = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  // S_OK: the host showed its own menu (or none); anything else: ours.
  return host->ShowContextMenu(what, &at, nullptr, nullptr) == S_OK ? TRUE : FALSE;
}

gboolean WebKitBrowserControl::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  control->m_openLimit.OnUserGesture();
  IDocHostUIHandler* host = control->HostHandler();
  WPARAM key = event ? VirtualKeyFromKeyval(event->keyval) : 0;
  if (!host || !key) return FALSE;
  MSG message{control->m_host, WM_KEYDOWN, key, (event->state & GDK_MOD1_MASK) ? (1 << 29) : 0, event->time, {0, 0}};
  // S_OK: the host took the key; S_FALSE (or anything else): the page gets it.
  return host->TranslateAccelerator(&message, nullptr, 0) == S_OK ? TRUE : FALSE;
}

// Seen before the page gets the press: what the click opens counts as its
// one new window.
gboolean WebKitBrowserControl::OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self) {
  static_cast<WebKitBrowserControl*>(self)->m_openLimit.OnUserGesture();
  return FALSE;
}

channel::Frame WebKitBrowserControl::OnExtensionRequest(const channel::Frame& request) {
  if (ShowingOfflinePage()) {
    // The offline page has no window.external of its own.
    if (request.op == channel::kGet) return Reply(channel::kReplyUndefined);
    if (request.op == channel::kClick) return Reply(channel::kReplyDone);
    return Reply(channel::kReplyError, {channel::Value::String("no window.external on this page")});
  }
  ComPtr<WebKitBrowserControl> keepAlive(this);  // what the request leads to may make the site let go of us
  channel::Frame reply = Reply(channel::kReplyError, {channel::Value::String("malformed request")});
  std::string text;
  int64_t number = 0;
  if (request.op == channel::kGet && TakeString(request, 0, &text)) {
    ExternalProperty property = ReadExternalProperty(HostHandler(), WidenText(text));
    if (property.kind == ExternalProperty::Kind::kValue)
      reply = Reply(channel::kReplyValue, {property.value});
    else if (property.kind == ExternalProperty::Kind::kMethod)
      reply = Reply(channel::kReplyMethod, {channel::Value::Int(property.dispid)});
    else
      reply = Reply(channel::kReplyUndefined);
  } else if (request.op == channel::kCall && TakeInt(request, 0, &number)) {
    std::vector<channel::Value> args(request.args.begin() + 1, request.args.end());
    ExternalCallResult result = CallExternalMethod(HostHandler(), static_cast<DISPID>(number), args);
    reply = result.ok ? Reply(channel::kReplyValue, {result.value})
                      : Reply(channel::kReplyError, {channel::Value::String(result.error)});
  } else if (request.op == channel::kClick && TakeString(request, 0, &text) && TakeInt(request, 1, &number)) {
    ComPtr<HtmlDocument> document(CurrentDocument());
    if (document && document->Serial() == text) document->DispatchClick(static_cast<uint64_t>(number));
    reply = Reply(channel::kReplyDone);
  } else if (request.op != channel::kGet && request.op != channel::kCall && request.op != channel::kClick) {
    reply = Reply(channel::kReplyError, {channel::Value::String("unknown request " + request.op)});
  }
  return reply;
}

void WebKitBrowserControl::OnExtensionEvent(const channel::Frame& event) {
  ComPtr<WebKitBrowserControl> keepAlive(this);
  // The first word from a page's process: it runs, in the sandbox if there
  // is one, which later starts may then take as given.
  if (!m_pageProcessRan) {
    m_pageProcessRan = true;
    RememberWebSandboxWorks();
  }
  if (event.op == channel::kNavigated)
    OnNavigated(event);
  else if (event.op == channel::kLoaded)
    OnLoaded(event);
}

ComPtr<IDispatch> WebKitBrowserControl::FrameObject(bool topLevel, int64_t frameId, const std::wstring& url) {
  if (topLevel) return ComPtr<IDispatch>(this);
  ComPtr<BrowserFrame>& frame = m_frames[frameId];
  if (frame)
    frame->SetUrl(url);
  else
    frame = MakeCom<BrowserFrame>(url);
  return frame;
}

void WebKitBrowserControl::OnNavigated(const channel::Frame& event) {
  DocumentEvent e;
  if (!ParseDocumentEvent(event, &e)) return;
  const bool topLevel = e.topLevel;
  const std::string& serial = e.serial;
  if (IsOfflinePageAddress(e.url.c_str())) return;  // its completion comes from WebKit (OnCommitted)
  std::wstring address = WidenText(e.url);
  if (topLevel) {
    // A new page: its frames start afresh.
    m_frames.clear();
    SetCurrentDocument(MakeCom<HtmlDocument>(address, serial));
  } else if (!CurrentDocument() || CurrentDocument()->Serial() != serial) {
    return;  // a frame of a page that is gone
  }
  FireNavigateComplete2(FrameObject(topLevel, e.frameId, address).Get(), address);
}

void WebKitBrowserControl::OnLoaded(const channel::Frame& event) {
  DocumentEvent e;
  std::string elements;
  if (!ParseDocumentEvent(event, &e)) return;
  HtmlDocument* document = CurrentDocument();
  if (!document || document->Serial() != e.serial) return;  // of a page that is gone
  std::vector<ElementInfo> list;
  if (TakeString(event, 4, &elements) && ParseElements(elements, &list)) document->SetElements(list);
  std::wstring address = WidenText(e.url);
  FireDocumentComplete(FrameObject(e.topLevel, e.frameId, address).Get(), address);
}

bool WebKitBrowserControl::ShowingOfflinePage() const {
  return m_view && IsOfflinePageAddress(webkit_web_view_get_uri(m_view));
}

void WebKitBrowserControl::ShowOfflinePage(LoadFailure why, int64_t retryInMs) {
  int seconds = retryInMs > 0 ? static_cast<int>((retryInMs + 999) / 1000) : 0;
  m_offlineHtml = OfflinePageHtml(why, m_retryUrl, seconds);
  m_offlineRequested = true;
  webkit_web_view_load_uri(m_view, kOfflinePageAddress);
}

void WebKitBrowserControl::LoadAgain() {
  if (m_view) webkit_web_view_load_uri(m_view, (m_retryUrl.empty() ? m_homeUrl : m_retryUrl).c_str());
}

void WebKitBrowserControl::OnOfflinePageRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  const std::string& html = control->m_offlineHtml;
  if (html.empty() || std::strcmp(webkit_uri_scheme_request_get_uri(request), kOfflinePageAddress) != 0) {
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "no such page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(html.data(), html.size()), html.size(), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html.size()), "text/html");
  g_object_unref(stream);
}

void WebKitBrowserControl::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  ComPtr<WebKitBrowserControl> control(static_cast<WebKitBrowserControl*>(self));
  if (event == WEBKIT_LOAD_STARTED)
    control->m_processEnded = false;
  else if (event == WEBKIT_LOAD_COMMITTED)
    control->OnCommitted();
  else if (event == WEBKIT_LOAD_FINISHED)
    control->OnFinished();
}

void WebKitBrowserControl::OnCommitted() {
  const char* uri = webkit_web_view_get_uri(m_view);
  if (IsOfflinePageAddress(uri)) {
    m_offlineRequested = false;
    m_pageWithoutExtension = false;
    m_frames.clear();
    SetCurrentDocument(nullptr);
    // The failed navigation completes under its own address, as any page
    // does, so the browser shows and the address is judged as before; the
    // offline page is no document of the shell's, so nothing on it is
    // hooked. Shown for another reason (the page's process keeps ending),
    // it completes under its own address, which is no code callback.
    std::wstring failed = WidenText(m_failedUrl);
    m_failedUrl.clear();
    if (failed.empty()) {
      FireNavigateComplete2(this, Wide(kOfflinePageAddress));
    } else {
      FireNavigateComplete2(this, failed);
      FireDocumentComplete(this, failed);
    }
    return;
  }
  m_schedule.OnPageAnswered();
  // The extension says hello as its web process starts, before any page
  // loads: with nobody connected now, this page's events are WebKit's.
  m_server.Drain();
  m_pageWithoutExtension = m_server.PeerProcessIds().empty();
  if (!m_pageWithoutExtension) return;
  ReportScriptLoginsUnavailable("the web-process extension did not connect (it could not be loaded or could not reach the shell)");
  m_frames.clear();
  std::wstring address = Wide(uri);
  SetCurrentDocument(MakeCom<HtmlDocument>(address, std::string()));
  FireNavigateComplete2(this, address);
}

void WebKitBrowserControl::OnFinished() {
  if (!m_pageWithoutExtension) return;
  m_pageWithoutExtension = false;
  const char* uri = webkit_web_view_get_uri(m_view);
  if (!IsOfflinePageAddress(uri)) FireDocumentComplete(this, Wide(uri));
}

gboolean WebKitBrowserControl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                            gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  // The load the ended process left behind; the reload answers for it.
  if (control->m_processEnded || IsOfflinePageAddress(uri) || !error) return FALSE;
  LoadFailure why = ClassifyLoadFailure(error->domain, error->code);
  if (why == LoadFailure::kNone) return FALSE;
  LogMessage(LogDomain::kBrowser, "%s got no answer: %s", uri ? uri : "the page", error->message);
  control->m_failedUrl = uri ? uri : "";
  control->m_retryUrl = uri && IsWebAddress(uri) ? uri : control->m_homeUrl;
  control->ShowOfflinePage(why, control->m_schedule.OnLoadFailed());
  return TRUE;
}

gboolean WebKitBrowserControl::OnLoadFailedWithTlsErrors(WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                                                         GTlsCertificateFlags, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  std::string host;
  if (!SignedForAddress(ExtraCaDatabase(), certificate, uri, &host)) return FALSE;  // load-failed follows
  gchar* pem = nullptr;
  g_object_get(certificate, "certificate-pem", &pem, nullptr);
  std::string key = host + "\n" + (pem ? pem : "");
  g_free(pem);
  // Allowed once already and still failing: WebKit objects to more than
  // the signature, so the load fails.
  if (!control->m_allowedCertificates.insert(key).second) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(control->m_context, certificate, host.c_str());
  // Loaded again once WebKit has finished with the failed load.
  control->m_pendingUrl = uri;
  if (!control->m_loadSource)
    control->m_loadSource = g_idle_add_full(G_PRIORITY_LOW, &WebKitBrowserControl::StartPendingLoad, control, nullptr);
  return TRUE;
}

void WebKitBrowserControl::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                  gpointer self) {
  ComPtr<WebKitBrowserControl> control(static_cast<WebKitBrowserControl*>(self));
  control->m_processEnded = true;
  control->m_pageWithoutExtension = false;
  control->m_frames.clear();
  control->SetCurrentDocument(nullptr);
  control->m_retryUrl = control->m_homeUrl;
  control->m_failedUrl.clear();
  bool reload = control->m_schedule.OnProcessEnded();
  LogWarning(LogDomain::kBrowser, "the page's process ended (%s); %s", TerminationText(reason),
             reload ? "the login page is loaded again" : "it keeps ending, so the offline page is shown");
  if (!reload) control->ShowOfflinePage(LoadFailure::kPageCrashes, 0);
}

GtkWidget* WebKitBrowserControl::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  OpenInDefaultBrowser(uri ? uri : "", static_cast<WebKitBrowserControl*>(self)->m_openLimit);
  return nullptr;  // no new view: the login page stays
}

void WebKitBrowserControl::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  bool back = available && !control->m_networkAvailable;
  control->m_networkAvailable = available;
  if (back) control->m_schedule.OnNetworkBack();
}

int64_t WebKitBrowserControl::NowMs() { return g_get_monotonic_time() / 1000; }

void WebKitBrowserControl::SetTimer(int64_t delayMs) {
  StopTimer();
  m_scheduleSource = g_timeout_add(static_cast<guint>(delayMs), &WebKitBrowserControl::OnScheduleTimer, this);
}

void WebKitBrowserControl::StopTimer() {
  if (m_scheduleSource) g_source_remove(m_scheduleSource);
  m_scheduleSource = 0;
}

gboolean WebKitBrowserControl::OnScheduleTimer(gpointer self) {
  auto* control = static_cast<WebKitBrowserControl*>(self);
  control->m_scheduleSource = 0;
  ComPtr<WebKitBrowserControl> keepAlive(control);
  control->m_schedule.OnTimer();
  return G_SOURCE_REMOVE;
}

BrowserControl* CreateWebKitBrowserControl(IUnknown* clientSite, HWND host) {
  PrepareWebKitEnvironment();
  ComPtr<WebKitBrowserControl> control = MakeCom<WebKitBrowserControl>(clientSite, host);
  return control->Init() ? control.Detach() : nullptr;
}
