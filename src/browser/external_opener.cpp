/*
 * Decides whether an address a page wants in a new window goes to the default browser.
 * OpenInDefaultBrowser first checks the scheme with IsWebAddress, then asks ExternalOpenLimit for
 * a verdict, and only then launches through GIO. AddressForLog shapes the address for every log
 * line on the way.
 */
#include "browser/external_opener.h"

#include <gio/gio.h>

#include "framework/core/log.h"

bool IsWebAddress(const std::string& uri) {
  // g_uri_parse_scheme returns null when there is no valid scheme, such as for a relative path,
  // and that counts as not web.
  char* scheme = g_uri_parse_scheme(uri.c_str());
  bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  g_free(scheme);
  return web;
}

ExternalOpenLimit::Verdict ExternalOpenLimit::Ask(int64_t nowMs) {
  // For example, after an open at 5000 ms, an ask at 5400 is refused and reported, one at 5700 is
  // refused silently, and one at 6000 opens. A gesture allows exactly one open.
  if (m_gesture || !m_opened || nowMs - m_lastOpenMs >= kSpacingMs) {
    m_gesture = false;
    m_opened = true;
    m_lastOpenMs = nowMs;
    m_reported = false;
    return Verdict::kOpen;
  }
  if (m_reported) return Verdict::kRefuse;
  m_reported = true;
  return Verdict::kRefuseAndReport;
}

// The page chose the address: no control characters reach the terminal,
// and a huge one does not flood it.
std::string AddressForLog(const std::string& uri) {
  std::string out = uri;
  if (out.size() > kLoggedAddressBytes) {
    size_t cut = kLoggedAddressBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "… (" + std::to_string(uri.size()) + " bytes)";
  }
  // Only bytes below 0x20 and DEL are replaced. Bytes of 0x80 and above are kept, so UTF-8 text
  // and the inserted ellipsis survive.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

void OpenInDefaultBrowser(const std::string& uri, ExternalOpenLimit& limit) {
  if (!IsWebAddress(uri)) {
    LogMessage(LogDomain::kBrowser,
               "a page asked to open \"%s\" in a new window; only http and https addresses are opened",
               AddressForLog(uri).c_str());
    return;
  }
  // Monotonic microseconds are turned into milliseconds, so clock changes do not move the spacing.
  switch (limit.Ask(g_get_monotonic_time() / 1000)) {
    case ExternalOpenLimit::Verdict::kOpen:
      break;
    case ExternalOpenLimit::Verdict::kRefuseAndReport:
      LogMessage(LogDomain::kBrowser,
                 "a page asked for more new windows at once; \"%s\" and the others within a second are not opened",
                 AddressForLog(uri).c_str());
      return;
    case ExternalOpenLimit::Verdict::kRefuse:
      return;
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    LogWarning(LogDomain::kBrowser, "the default browser could not open %s: %s", AddressForLog(uri).c_str(),
               error ? error->message : "unknown error");
    g_clear_error(&error);
  }
}
