// The application-wide launch entry points. They keep the launch-argument
// text in the application object (app_state.h) and keep the launcher in
// the running shell's own directory (or the player's folder in its place,
// launcher_folder.h) with the configured download host. Without an
// application object there is no text to keep, and they do nothing.
#pragma once

#include <string>

// Stores text (narrowed to UTF-8) as the launch-argument text.
void SetLaunchArgs(const wchar_t* text);
// Makes sure the launcher is there, fetching it when missing, then runs it
// with the stored text. A failed download starts nothing and posts nothing.
void StartGame();
// Starts the launcher with args from the folder LauncherDirectory picks,
// reports a failed start, posts the quit request (kShellExitCode).
void RunLauncher(const wchar_t* args);
