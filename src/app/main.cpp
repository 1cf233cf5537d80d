// quorin-login: the login shell on the desktop.
#include <errno.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/login_app.h"
#include "framework/core/app.h"
#include "framework/core/log.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/system/hosts.h"
#include "launch/launcher.h"
#include "launch/launcher_pin.h"
#include "res/app_resources.h"
#include "browser/browser_module.h"
#include "browser/webkit_environment.h"
#include "framework/automation/occ.h"
#include "framework/system/single_instance.h"
#include "framework/system/user_directories.h"
#include "framework/windows/window.h"
#include "mainwnd/login_dlg.h"
#include "panel/web_browser2.h"

namespace {

// Restores the main window if it is minimised and gives it the keyboard;
// its panel comes up with it.
void BringMainWindowForward() {
  CWinApp* app = AfxGetApp();
  HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (!main || !IsWindow(main)) return;
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  SetForegroundWindow(main);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLineAction action = ParseCommandLine(argc, argv);
  if (action.kind == CommandLineAction::kExit) {
    std::fputs(action.out.c_str(), stdout);
    std::fputs(action.err.c_str(), stderr);
    return action.exitCode;
  }
  // stdout carries only the answers above; every log line, debug ones
  // too, goes to stderr.
  g_log_writer_default_set_use_stderr(TRUE);
  // A host that is not host[:port] (or a download address without one, or
  // a launcher pin that is no SHA-256) would change the requested address
  // or fail silently at login time: refuse it before anything starts.
  std::string hostError = HostConfigurationError();
  if (hostError.empty()) hostError = DownloadUrlConfigurationError();
  if (hostError.empty()) hostError = LauncherPinConfigurationError();
  if (!hostError.empty()) {
    std::fprintf(stderr, "quorin-login: %s\n", hostError.c_str());
    return 2;
  }
  // A desktop starts programs in the home folder: started from its entry,
  // the shell works in the player's folder, so log.txt and the launcher's
  // working directory land there instead.
  if (action.desktop) {
    const std::string folder = CurrentUserDirectories().data;
    if (!EnterPrivateDirectory(folder))
      LogWarning(LogDomain::kApp, "cannot work in the folder %s (%s); log.txt goes to the current directory",
                 folder.empty() ? "(no home directory)" : folder.c_str(), std::strerror(errno));
  }
  // A second start on the same display brings the running shell forward.
  std::optional<SingleInstance> instance;
  const char* display = std::getenv("DISPLAY");
  std::string instanceDir = SingleInstance::DefaultDirectory();
  if (display && *display && !instanceDir.empty()) {
    instance.emplace(instanceDir, SingleInstance::DisplayKey(display));
    if (!instance->ClaimFirst(&BringMainWindowForward)) {
      if (!instance->AskRunningToShow(5000))
        std::fprintf(stderr, "quorin-login: already running on display %s, but it did not answer\n", display);
      return 0;
    }
  }

  PrepareWebKitEnvironment();  // before any thread reads the environment
  RegisterApplicationResources();
  if (!GtkBackend::Install("quorin-login", &CLoginDlg::PrepareAhead)) {
    std::fprintf(stderr, "quorin-login: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  // WebKit is loaded once the windows are on screen; a stand-in takes its
  // place until then.
  AfxRegisterControlFactory(CWebBrowser2::GetClsid(), &CreateDeferredBrowser);
  // The application object lives in a library: name it so it is linked in.
  if (AfxGetApp() != &theApp) return 1;
  return AfxWinMain();
}
