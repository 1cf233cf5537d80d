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

std::optional<SingleInstance> g_instance;

// Restores the main window if it is minimised and gives it the keyboard;
// its panel comes up with it. The activation token the later start
// brought lets a Wayland compositor that prevents focus stealing do so.
void BringMainWindowForward() {
  CWinApp* app = AfxGetApp();
  HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (!main || !IsWindow(main)) return;
  if (auto* gtk = dynamic_cast<GtkBackend*>(CurrentBackend()); gtk && g_instance)
    gtk->UseActivationToken(g_instance->ActivationToken());
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  SetForegroundWindow(main);
}

// The display the shell shows on, which a later start shares with the
// first: the Wayland one where it runs natively there, else the X one.
std::string SessionDisplay() {
  const char* backend = std::getenv("GDK_BACKEND");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  const bool x11Forced = backend && std::strncmp(backend, "x11", 3) == 0;
  if (wayland && *wayland && !x11Forced) return wayland;
  return x11 ? x11 : "";
}

// What the desktop gave this start to activate its window with.
std::string DesktopActivationToken() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
    if (const char* token = std::getenv(name); token && *token) return token;
  return "";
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
  const std::string display = SessionDisplay();
  std::string instanceDir = SingleInstance::DefaultDirectory();
  if (!display.empty() && !instanceDir.empty()) {
    g_instance.emplace(instanceDir, SingleInstance::DisplayKey(display));
    if (!g_instance->ClaimFirst(&BringMainWindowForward)) {
      if (!g_instance->AskRunningToShow(5000, DesktopActivationToken()))
        std::fprintf(stderr, "quorin-login: already running on display %s, but it did not answer\n", display.c_str());
      return 0;
    }
  }

  PrepareWebKitEnvironment();  // before any thread reads the environment
  RegisterApplicationResources();
  if (!GtkBackend::Install("quorin-login", &CLoginDlg::PrepareAhead)) {
    std::fprintf(stderr, "quorin-login: cannot open a display (is WAYLAND_DISPLAY or DISPLAY set?)\n");
    return 1;
  }
  // WebKit is loaded once the windows are on screen; a stand-in takes its
  // place until then.
  AfxRegisterControlFactory(CWebBrowser2::GetClsid(), &CreateDeferredBrowser);
  // The application object lives in a library: name it so it is linked in.
  if (AfxGetApp() != &theApp) return 1;
  const int status = AfxWinMain();
  g_instance.reset();  // while the main loop it watches on is still there
  return status;
}
