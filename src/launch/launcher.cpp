/*
 * Works out where the launcher is fetched from and where it lies, checks a copy already there
 * against the optional SHA-256 pin, downloads it when it is missing or does not match, and starts
 * it. StartGameWith drives this path: LauncherReady judges the file, LauncherDirectory picks the
 * folder, RunWatchedDownload runs FetchLauncher beside the GUI loop, and RunLauncherIn executes
 * the file and posts the quit request. The only state kept between calls is a function-local flag
 * in StartGameWith.
 */
#include "launch/launcher.h"

#include <errno.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/core/log.h"
#include "framework/system/hosts.h"
#include "launch/app_directory.h"
#include "launch/download_watch.h"
#include "launch/launcher_download.h"
#include "launch/launcher_folder.h"
#include "launch/launcher_pin.h"
#include "framework/windows/message_box.h"
#include "framework/windows/messages.h"
#include "framework/system/module_path.h"
#include "framework/system/process.h"
#include "framework/system/user_directories.h"
#include "framework/core/runtime.h"
#include "framework/core/text.h"

#ifndef QUORIN_DEFAULT_DOWNLOAD_URL
#define QUORIN_DEFAULT_DOWNLOAD_URL ""
#endif

std::string LauncherDownloadUrl() {
  const char* configured = std::getenv("QUORIN_DOWNLOAD_URL");
  // An empty variable counts as unset, so the build-time address or the composed default takes
  // over.
  if (configured && *configured) return configured;
  if (*QUORIN_DEFAULT_DOWNLOAD_URL) return QUORIN_DEFAULT_DOWNLOAD_URL;
  return "http://" + DownloadHost() + kLauncherObjectPath;
}

std::string DownloadUrlConfigurationError() {
  const std::string url = LauncherDownloadUrl();
  size_t schemeEnd = url.find("://");
  std::string scheme = schemeEnd == std::string::npos ? "" : url.substr(0, schemeEnd);
  bool valid = scheme == "http" || scheme == "https";
  if (valid) {
    size_t hostStart = schemeEnd + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    valid = IsValidHostPort(url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart)) &&
            std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  }
  if (valid) return {};
  return "QUORIN_DOWNLOAD_URL is not an http:// or https:// address with a valid host: \"" + url + "\"";
}

LaunchSettings DefaultLaunchSettings() {
  LaunchSettings settings;
  settings.appDirectory = GetAppDirectoryPath();
  settings.appDirectoryWritable = DirectoryWritable(settings.appDirectory);
  settings.playerDirectory = CurrentUserDirectories().data;
  settings.downloadUrl = LauncherDownloadUrl();
  settings.pin = LauncherPin();
  // An unset QUORIN_CA_FILE leaves extraCaFile empty, meaning no bundle besides the system's.
  const char* caFile = std::getenv("QUORIN_CA_FILE");
  settings.extraCaFile = caFile ? caFile : "";
  return settings;
}

std::string LauncherPathIn(const std::string& appDirectory) {
  return appDirectory + "/" + NarrowText(kLauncherFileName);
}

std::string LauncherCommandLine(const std::string& appDirectory, const wchar_t* args) {
  // args is appended straight after the closing quote, so any arguments in it must begin with
  // their own separating space.
  return "\"" + LauncherPathIn(appDirectory) + "\"" + CW2A(args).str();
}

void RunLauncherIn(const std::string& appDirectory, const wchar_t* args) {
  std::string commandLine = LauncherCommandLine(appDirectory, args);
  // A result of 31 or less counts as a failed start.
  if (WinExecFile(LauncherPathIn(appDirectory), commandLine.c_str(), SW_SHOW) <= 31)
    MessageBoxW(nullptr, L"启动游戏失败，请重新启动！", L"【启动失败】", MB_OK);
  else
    LowerOwnPriority();  // the shell only quits from here on: the launcher goes first
  // Posted on both paths, so the shell exits after every start attempt, whether it worked or not.
  PostQuitMessage(kShellExitCode);
}

namespace {

// Present and, with a pin, matching it.
bool LauncherReady(const std::string& launcherPath, const std::string& pin) {
  if (!PathFileExistsA(launcherPath.c_str())) return false;
  if (pin.empty()) return true;
  // FileSha256 returns an empty string for a file it cannot read or that is not a regular file;
  // that never equals a non-empty pin, so such a file is fetched again.
  std::string sum = FileSha256(launcherPath);
  if (sum == pin) return true;
  LogMessage(LogDomain::kLaunch, "the launcher's SHA-256 %s does not match the pin %s; fetching it again",
             sum.c_str(), pin.c_str());
  return false;
}

}  // namespace

void StartGameWith(const std::string& args, const LaunchSettings& settings) {
  // The download runs the GUI loop, where the page can log in again: that
  // login would fetch the launcher a second time and start it twice. The
  // download under way starts it once it is there.
  static bool downloading = false;
  if (downloading) {
    LogMessage(LogDomain::kLaunch, "a login while the launcher is downloading starts nothing more");
    return;
  }
  // Readiness is first judged beside the program; it decides whether LauncherDirectory may leave a
  // read-only app directory for the player's folder.
  bool ready = LauncherReady(LauncherPathIn(settings.appDirectory), settings.pin);
  const std::string directory =
      LauncherDirectory(settings.appDirectory, settings.appDirectoryWritable, ready, settings.playerDirectory);
  if (directory != settings.appDirectory) {
    // A failure here shows as the download's file error, which names the folder.
    if (!MakePrivateDirectory(directory))
      LogWarning(LogDomain::kLaunch, "cannot make the folder %s: %s", directory.c_str(), std::strerror(errno));
    // Checked again in the chosen folder, since a launcher missing beside the program may already
    // lie in the player's folder from an earlier fetch.
    ready = LauncherReady(LauncherPathIn(directory), settings.pin);
  }
  const std::string launcherPath = LauncherPathIn(directory);
  if (!ready) {
    LogDebug(LogDomain::kLaunch, "%s is fetched from %s", launcherPath.c_str(), settings.downloadUrl.c_str());
    // The job captures settings and launcherPath by reference; these stay valid because
    // RunWatchedDownload returns only once the job is over.
    DownloadJob job = [&](DownloadProgress& progress, const std::atomic<bool>& cancel) {
      DownloadOptions options;
      options.pin = settings.pin;
      options.extraCaFile = settings.extraCaFile;
      options.firstRetryPauseMs = settings.firstRetryPauseMs;
      options.progress = &progress;
      options.cancel = &cancel;
      options.transfer = settings.transfer;
      return FetchLauncher(launcherPath, settings.downloadUrl, settings.limits, options);
    };
    // The flag covers the whole wait, so a nested call from the GUI loop returns early; an
    // unfetched result returns before any start.
    downloading = true;
    const bool fetched = RunWatchedDownload(job, CurrentDownloadView(), kLauncherFileName);
    downloading = false;
    if (!fetched) return;
  }
  LogDebug(LogDomain::kLaunch, "%s starts", launcherPath.c_str());
  RunLauncherIn(directory, CA2W(args.c_str()));
}
