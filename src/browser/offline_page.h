// The browser's own page for a login server it cannot reach (or a login
// page whose process keeps ending): the window's colours (dark blue, gold),
// Chinese text like the rest of the shell, the reason in one line and a
// retry button that loads retryUrl again.
#pragma once

#include <string>

#include "browser/load_failure.h"

// The address the page is shown under. It is the browser's own: no
// navigation event names it, and pages on the web cannot link to it.
constexpr const char* kOfflinePageScheme = "quorin-shell";
constexpr const char* kOfflinePageAddress = "quorin-shell:offline";

// The page's HTML. retryInSeconds > 0 says when the shell tries again by
// itself; 0 leaves retrying to the button.
std::string OfflinePageHtml(LoadFailure why, const std::string& retryUrl, int retryInSeconds);

// Text made safe for an HTML attribute or element.
std::string HtmlEscape(const std::string& text);
