// Starting a Windows program through wine with exactly the command line the
// shell composed. wine would join a Unix argv again with quoting of its own
// (blank runs collapse, tabs become spaces, quotes vanish), so wine runs
// our Windows-side starter, quorin-wine-start.exe, which starts the program
// with CreateProcessW and the whole line, handed over in the environment.
#pragma once

#include <string>

#include "framework/system/process.h"

constexpr const char* kWineStarterFileName = "quorin-wine-start.exe";
constexpr const char* kWinePrepareFileName = "quorin-wine-prepare";
// The command line for the starter, in the form EncodeStartLine gives.
constexpr const char* kWineStartLineVariable = "QUORIN_WINE_START_LINE";

// The Windows name wine gives the file at an absolute Unix path: "Z:" and
// the path with '/' as '\'. wine decodes Unix names with the locale's code
// page, so a path with bytes outside ASCII has that name only when it is
// UTF-8 and the locale is a UTF-8 one. Empty when wine has no such name:
// a relative path, one that cannot be decoded so, or one holding a
// character Windows names cannot hold (control characters, " * : < > ? \ |).
std::string WineWindowsPath(const std::string& unixPath, bool utf8Locale);

// True when the locale that LC_ALL, LC_CTYPE and LANG (the first set and
// non-empty) name uses UTF-8; nulls stand for unset variables.
bool NamesUtf8Locale(const char* lcAll, const char* lcCtype, const char* lang);

// The line as it travels to the starter: every byte outside printable ASCII,
// and '%', as %XX. wine decodes the Unix environment with the locale's code
// page, which keeps only ASCII intact everywhere.
std::string EncodeStartLine(const std::string& line);

// The wine prefix a start uses: WINEPREFIX, else ~/.wine.
std::string WinePrefixDirectory();

// Turns start (program, argv and environment of a native start of
// programPath from commandLine) into the start through wine. A fresh prefix
// is first created without the Mono and Gecko install prompts, unless the
// user set WINEDLLOVERRIDES, through quorin-wine-prepare. Answers 0, or an
// errno after one log line that says what is missing.
int PrepareWineStart(const std::string& programPath, const std::string& commandLine, ProcessStart& start);
