#include "launch/launcher.h"

#include "hosts.h"
#include "launch/app_directory.h"
#include "launch/launcher_download.h"
#include "message_box.h"
#include "messages.h"
#include "module_path.h"
#include "process.h"
#include "runtime.h"
#include "text.h"

std::string LauncherDownloadUrl() { return "http://" + DownloadHost() + kLauncherObjectPath; }

LaunchSettings DefaultLaunchSettings() {
  LaunchSettings settings;
  settings.appDirectory = GetAppDirectoryPath();
  settings.downloadUrl = LauncherDownloadUrl();
  return settings;
}

std::string LauncherPathIn(const std::string& appDirectory) {
  return appDirectory + "/" + NarrowText(kLauncherFileName);
}

std::string LauncherCommandLine(const std::string& appDirectory, const wchar_t* args) {
  return "\"" + LauncherPathIn(appDirectory) + "\"" + CW2A(args).str();
}

void RunLauncherIn(const std::string& appDirectory, const wchar_t* args) {
  std::string commandLine = LauncherCommandLine(appDirectory, args);
  if (WinExecFile(LauncherPathIn(appDirectory), commandLine.c_str(), SW_SHOW) <= 31)
    MessageBoxW(nullptr, L"启动游戏失败，请重新启动！", L"【启动失败】", MB_OK);
  PostQuitMessage(kLaunchQuitCode);
}

void StartGameWith(const std::string& args, const LaunchSettings& settings) {
  std::string launcherPath = LauncherPathIn(settings.appDirectory);
  if (!PathFileExistsA(launcherPath.c_str()) && !DownloadLauncher(launcherPath, settings.downloadUrl, settings.limits))
    return;
  RunLauncherIn(settings.appDirectory, CA2W(args.c_str()));
}
