// The WebKitGTK browser is built as a module of its own, installed beside
// the web extension (and found the same way, see
// web_extension_directory.h), so that WebKit and all it depends on are
// loaded once the shell's windows are on screen rather than before main().
#pragma once

#include "browser/browser_control.h"

// Not *.so: WebKit loads every *.so of the extension directory into its
// web processes.
constexpr const char* kBrowserModuleFileName = "quorin-browser.module";
// The module's one entry: CreateWebKitBrowserControl.
constexpr const char* kBrowserModuleEntry = "quorin_create_browser";
using BrowserModuleEntry = BrowserControl* (*)(IUnknown* clientSite, HWND host);

// Loads the module (the first time) and makes a browser with it. When the
// module cannot be loaded, logs a warning once and answers null.
BrowserControl* CreateBrowserFromModule(IUnknown* clientSite, HWND host);

// What the shell's control-site factory answers for a browser: a stand-in
// (DeferredBrowser) at once, which makes the real browser from the module
// after the windows have shown their first frame.
HostedControl CreateDeferredBrowser(IUnknown* clientSite, HWND host);
