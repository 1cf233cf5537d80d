/*
 * Watches GLib's fatal messages for WebKit's report that a helper died before sending its pid,
 * logs what that means and, with WebKit's sandbox on, records that the sandbox fails so the next
 * start runs without it.
 */
#include "browser/helper_start_watch.h"

#include <glib.h>

#include <cstring>

#include "browser/web_sandbox.h"
#include "framework/core/log.h"

namespace {

void OnFatalMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (SaysHelperDiedAtStart(message)) {
    const bool sandboxed = WebSandbox().enabled;
    if (sandboxed) RememberWebSandboxFails();
    LogWarning(LogDomain::kBrowser, "a process of the browser died as it started, and WebKit ends the shell with it; %s",
               sandboxed ? "the next start runs the page without WebKit's sandbox"
                         : "the page ran without WebKit's sandbox, so the cause lies elsewhere");
  }
  // Every message is passed on, so it is still printed as it would be without this handler.
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

bool SaysHelperDiedAtStart(const char* message) {
  // WebKit's words: a pid that never came over the socket it is read from.
  return message && (std::strncmp(message, "readPIDFromPeer:", 16) == 0 ||
                     std::strcmp(message, "Failed to read pid from child process") == 0);
}

void WatchForHelperDeathAtStart() {
  static bool installed = false;
  // A second call does nothing, so this function installs the handler at most once.
  if (installed) return;
  installed = true;
  g_log_set_handler(nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                    &OnFatalMessage, nullptr);
}
