// quorin-login: the login shell on the desktop.
#include <cstdio>

#include "app/command_line.h"
#include "app/login_app.h"
#include "framework/app.h"
#include "framework/gtk_backend.h"
#include "res/app_resources.h"
#include "browser/browser_control.h"
#include "browser/webkit_environment.h"
#include "framework/occ.h"
#include "panel/web_browser2.h"

int main(int argc, char** argv) {
  CommandLineAction action = ParseCommandLine(argc, argv);
  if (action.kind == CommandLineAction::kExit) {
    std::fputs(action.out.c_str(), stdout);
    std::fputs(action.err.c_str(), stderr);
    return action.exitCode;
  }
  PrepareWebKitEnvironment();  // before any thread reads the environment
  if (!GtkBackend::Install("quorin-login")) {
    std::fprintf(stderr, "quorin-login: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  RegisterApplicationResources();
  AfxRegisterControlFactory(CWebBrowser2::GetClsid(), [](IUnknown* clientSite, HWND host) {
    return HostBrowserControl(CreateWebKitBrowserControl(clientSite, host));
  });
  // The application object lives in a library: name it so it is linked in.
  if (AfxGetApp() != &theApp) return 1;
  return AfxWinMain();
}
