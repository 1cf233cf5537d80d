// Entry point of the web-process extension: WebKit loads this module into
// each web process of the shell's browser and hands it the channel's
// socket path and token (as byte strings).
#include <webkit2/webkit-web-extension.h>

#include "extension/frame_watch.h"
#include "extension/shell_link.h"
#include "framework/core/log.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* userData) {
  GVariant* data = const_cast<GVariant*>(userData);
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(ayay)"))) {
    LogWarning(LogDomain::kExtension, "started without a channel");
    return;
  }
  // Byte strings, so that a socket path in any encoding arrives as it is.
  const char* socketPath = nullptr;
  const char* token = nullptr;
  g_variant_get(data, "(^&ay^&ay)", &socketPath, &token);
  if (!shell_link::Connect(socketPath, token)) {
    LogWarning(LogDomain::kExtension, "the shell is not reachable");
    return;
  }
  LogDebug(LogDomain::kExtension, "connected to the shell");
  WatchFrames(extension);
}
