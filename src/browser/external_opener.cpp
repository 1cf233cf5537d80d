#include "browser/external_opener.h"

#include <gio/gio.h>

#include "framework/core/log.h"

namespace {

// The page chose the address: no control characters reach the terminal.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

bool IsWebAddress(const std::string& uri) {
  char* scheme = g_uri_parse_scheme(uri.c_str());
  bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  g_free(scheme);
  return web;
}

void OpenInDefaultBrowser(const std::string& uri) {
  if (!IsWebAddress(uri)) {
    LogMessage(LogDomain::kBrowser,
               "a page asked to open \"%s\" in a new window; only http and https addresses are opened",
               Printable(uri).c_str());
    return;
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    LogWarning(LogDomain::kBrowser, "the default browser could not open %s: %s", Printable(uri).c_str(),
               error ? error->message : "unknown error");
    g_clear_error(&error);
  }
}
