// The game launcher: where it lies, where it is fetched from, and how it is
// started. The functions here take everything they use as arguments; the
// application-wide entry points are in game_start.h.
#pragma once

#include <string>

#include "framework/system/http_client.h"
#include "launch/launcher_download.h"

constexpr const wchar_t* kLauncherFileName = L"tavrek_launch.exe";
constexpr const char* kLauncherObjectPath = "/velmar2/quorin_web/tavrek_launch.exe";
// The exit code of every quit the shell asks for itself: after each start
// attempt of the launcher, and after a confirmed close.
constexpr int kShellExitCode = 16;

// Paths here are file-system bytes, taken as they are: a directory whose
// name is not UTF-8 still names the right place.
struct LaunchSettings {
  std::string appDirectory;   // the launcher lies here, as a rule (launcher_folder.h)
  bool appDirectoryWritable = true;
  std::string playerDirectory;  // in its place when appDirectory is not writable; "" for none
  std::string downloadUrl;    // fetched from here when it is missing
  std::string pin;            // its expected SHA-256 (lower-case hex), "" for none
  std::string extraCaFile;    // a CA bundle trusted besides the system's, "" for none
  HttpLimits limits;
  int firstRetryPauseMs = 500;
  HttpTransfer transfer;      // null: HttpGet
};

// QUORIN_DOWNLOAD_URL from the environment, else the build-time address,
// else "http://" + the download host + the launcher's object path.
std::string LauncherDownloadUrl();
// Empty when the configured download address is an http or https URL with
// a valid host[:port]; otherwise one line (without its newline) naming the
// variable.
std::string DownloadUrlConfigurationError();
// The running shell's settings: its own directory and whether the player
// may write there, the player's folder ($XDG_DATA_HOME/quorin-login), the
// configured address, pin (QUORIN_LAUNCHER_SHA256) and CA bundle
// (QUORIN_CA_FILE).
LaunchSettings DefaultLaunchSettings();

// appDirectory + "/" + "tavrek_launch.exe".
std::string LauncherPathIn(const std::string& appDirectory);

// The narrow command line: the quoted launcher path, then args unchanged.
std::string LauncherCommandLine(const std::string& appDirectory, const wchar_t* args);

// Starts the launcher in appDirectory with args; shows the start-failure
// box when it could not be started; posts the quit request (kShellExitCode) either way.
// Once the launcher is started the shell runs on at the lowest priority.
// The program executed is the launcher path itself, whatever the command
// line's text would name (a quote in the directory name cannot pick
// another program).
void RunLauncherIn(const std::string& appDirectory, const wchar_t* args);

// Makes sure the launcher is there (fetching it when missing, or when a pin
// is set and the file present does not match it), then runs it with args.
// "There" is the folder LauncherDirectory picks; the player's folder is
// made (0700) when it is picked.
// The download runs beside the GUI loop and shows in the current download
// view; this returns only when it is over. A failed download starts
// nothing and posts nothing; one cut short by a confirmed close starts
// nothing either (the close has posted its quit). A call made while a
// download of an earlier one runs (the page's loop goes on meanwhile)
// returns at once: the earlier call starts the launcher.
void StartGameWith(const std::string& args, const LaunchSettings& settings);
