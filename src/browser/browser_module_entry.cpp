// The entry of the browser module (browser_module.h). Everything else the
// module needs beyond WebKit comes from the executable, which exports its
// symbols, so there is one copy of the shell's state.
#include "browser/browser_module.h"

extern "C" __attribute__((visibility("default"))) BrowserControl* quorin_create_browser(IUnknown* clientSite,
                                                                                       HWND host) {
  return CreateWebKitBrowserControl(clientSite, host);
}
