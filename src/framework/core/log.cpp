/*
 * Formats each diagnostic with GLib and hands it on as a structured record carrying a journal
 * priority, the subsystem's domain name and the text. The four public calls differ only in level;
 * each opens its own argument list and passes it to Write once. Whether a line appears is left to
 * GLib's writer, except that unwanted debug lines are dropped before formatting.
 */
#include "framework/core/log.h"

#include <glib.h>

#include <cstdarg>
#include <cstdlib>

namespace {

// The journal priority of each level, as GLib's own logging macros give it.
const char* Priority(GLogLevelFlags level) {
  switch (level) {
    case G_LOG_LEVEL_ERROR: return "3";
    case G_LOG_LEVEL_WARNING: return "4";
    case G_LOG_LEVEL_MESSAGE: return "5";
    default: return "7";
  }
}

void Write(GLogLevelFlags level, LogDomain domain, const char* format, va_list args) {
  const char* name = LogDomainName(domain);
  // Debug lines nobody asked for are not even formatted.
  if (level == G_LOG_LEVEL_DEBUG && g_log_writer_default_would_drop(level, name)) return;
  // The formatted text is owned here and freed once the record has been handed over; each field's
  // length of -1 marks a NUL-terminated value.
  char* text = g_strdup_vprintf(format, args);
  const GLogField fields[] = {
      {"PRIORITY", Priority(level), -1},
      {"GLIB_DOMAIN", name, -1},
      {"MESSAGE", text, -1},
  };
  g_log_structured_array(level, fields, G_N_ELEMENTS(fields));
  g_free(text);
}

}  // namespace

const char* LogDomainName(LogDomain domain) {
  switch (domain) {
    case LogDomain::kFramework: return "quorin-framework";
    case LogDomain::kBrowser: return "quorin-browser";
    case LogDomain::kExtension: return "quorin-extension";
    case LogDomain::kLaunch: return "quorin-launch";
    case LogDomain::kMainWnd: return "quorin-mainwnd";
    case LogDomain::kControls: return "quorin-controls";
    case LogDomain::kPanel: return "quorin-panel";
    case LogDomain::kApp: return "quorin-app";
  }
  // Reached only by a value outside the enumeration, since each enumerator has its own case.
  return "quorin";
}

void LogError(LogDomain domain, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(G_LOG_LEVEL_ERROR, domain, format, args);
  va_end(args);
  std::abort();  // not reached: GLib ends the process at this level
}

void LogWarning(LogDomain domain, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(G_LOG_LEVEL_WARNING, domain, format, args);
  va_end(args);
}

void LogMessage(LogDomain domain, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(G_LOG_LEVEL_MESSAGE, domain, format, args);
  va_end(args);
}

void LogDebug(LogDomain domain, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(G_LOG_LEVEL_DEBUG, domain, format, args);
  va_end(args);
}
