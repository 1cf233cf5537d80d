#include "browser/browser_module.h"

#include <dlfcn.h>

#include <string>

#include "browser/deferred_browser.h"
#include "browser/web_extension_directory.h"
#include "browser/web_sandbox.h"
#include "framework/windows/backend.h"
#include "framework/core/log.h"

namespace {

// The module stays loaded for the life of the process (WebKit cannot be
// unloaded); a failure is remembered so that it is reported once.
BrowserModuleEntry ModuleEntry() {
  static bool tried = false;
  static BrowserModuleEntry entry = nullptr;
  if (tried) return entry;
  tried = true;
  std::string directory = WebExtensionDirectory(kBrowserModuleFileName);
  if (directory.empty()) {
    LogWarning(LogDomain::kBrowser, "%s was not found; the login page is unavailable", kBrowserModuleFileName);
    return nullptr;
  }
  std::string path = directory + "/" + kBrowserModuleFileName;
  // Lazy: binding all of WebKit's symbols up front would cost more than
  // the load itself.
  void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module) entry = reinterpret_cast<BrowserModuleEntry>(::dlsym(module, kBrowserModuleEntry));
  if (entry) {
    LogDebug(LogDomain::kBrowser, "the browser was loaded from %s", path.c_str());
  } else {
    const char* why = ::dlerror();
    LogWarning(LogDomain::kBrowser, "cannot load the browser (%s); the login page is unavailable",
               why ? why : path.c_str());
  }
  return entry;
}

}  // namespace

BrowserControl* CreateBrowserFromModule(IUnknown* clientSite, HWND host) {
  BrowserModuleEntry entry = ModuleEntry();
  return entry ? entry(clientSite, host) : nullptr;
}

HostedControl CreateDeferredBrowser(IUnknown* clientSite, HWND host) {
  ComPtr<DeferredBrowser> browser = MakeCom<DeferredBrowser>(clientSite, host, &CreateBrowserFromModule);
  CurrentBackend()->AfterFirstFrame([browser] {
    DecideWebSandboxInBackground();
    browser->Load();
  });
  // The site takes over the creator's reference.
  return HostBrowserControl(browser.Detach());
}
