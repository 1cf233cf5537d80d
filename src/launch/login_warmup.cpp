/*
 * Runs the login's own steps once on a fixed sample and discards every result, so the first real
 * login finds that code already run; WarmLoginPathSoon asks the current backend to run it after
 * the first frame.
 */
#include "launch/login_warmup.h"

#include "framework/core/text.h"
#include "framework/system/launcher_environment.h"
#include "framework/system/module_path.h"
#include "framework/windows/backend.h"
#include "launch/launcher.h"
#include "launch/login_result.h"

void WarmLoginPath() {
  // Every member of both kinds a page may send: a string and an integer.
  static const char kSample[] = R"({"uid":"0","token":"t","server_id":1,"other":"o","sign":"s"})";
  if (std::optional<LoginFields> fields = ParseLoginPayload(kSample)) {
    (void)NarrowText(AuthenticationPart(*fields).str());
    const std::string args = CW2A(LaunchArgumentText(*fields)).str();
    (void)LauncherCommandLine(".", CA2W(args.c_str()));
  }
  const LaunchSettings settings = DefaultLaunchSettings();
  (void)PathFileExistsA(LauncherPathIn(settings.appDirectory).c_str());
  (void)LauncherEnvironment();
}

void WarmLoginPathSoon() {
  // Set before the backend is asked, so a run with no backend never warms and no later call
  // schedules a second time.
  static bool scheduled = false;
  if (scheduled) return;
  scheduled = true;
  if (Backend* backend = CurrentBackend()) backend->AfterFirstFrame(&WarmLoginPath);
}
