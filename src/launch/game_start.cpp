/*
 * Binds the launch entry points to the application object: the launch text from a login is stored
 * there and read back when the launcher is fetched if needed and started with the default
 * settings.
 */
#include "launch/game_start.h"

#include "launch/app_state.h"
#include "launch/launcher.h"
#include "launch/launcher_folder.h"
#include "launch/login_result.h"
#include "framework/core/text.h"
#include "framework/system/module_path.h"

void SetLaunchArgs(const wchar_t* text) {
  if (AppState* state = CurrentAppState()) state->LaunchArgs() = CW2A(text).str();
}

void StartGame() {
  if (AppState* state = CurrentAppState()) StartGameWith(state->LaunchArgs(), DefaultLaunchSettings());
}

void RunLauncher(const wchar_t* args) {
  const LaunchSettings settings = DefaultLaunchSettings();
  // beside is true when a launcher file already lies in the shell's own directory, so
  // LauncherDirectory keeps it there even when that directory is not writable.
  const bool beside = PathFileExistsA(LauncherPathIn(settings.appDirectory).c_str());
  RunLauncherIn(LauncherDirectory(settings.appDirectory, settings.appDirectoryWritable, beside, settings.playerDirectory),
                args);
}

void ProcessLoginResult(const CString& payload, const std::function<void()>& clearLinkHooks) {
  // The lambda stores the payload's launch text before StartGame reads it back, so the two calls
  // must stay in this order.
  ProcessLoginResultWith(
      payload,
      [](const CString& launchArgs) {
        SetLaunchArgs(launchArgs);
        StartGame();
      },
      clearLinkHooks);
}
