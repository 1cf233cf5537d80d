// Starting a Windows program through wine with exactly the command line the
// shell composed. wine would join a Unix argv again with quoting of its own
// (blank runs collapse, tabs become spaces, quotes vanish), so wine runs
// our Windows-side starter, quorin-wine-start.exe, which starts the program
// with CreateProcessW and the whole line, handed over in the environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/system/process.h"

constexpr const char* kWineStarterFileName = "quorin-wine-start.exe";
constexpr const char* kWinePrepareFileName = "quorin-wine-prepare";
// The command line for the starter, in the form StartLineVariables gives.
constexpr const char* kWineStartLineVariable = "QUORIN_WINE_START_LINE";
// The longest command line, in UTF-16 units, that a program started through
// wine receives whole (32,767 with the terminating NUL): wine drops the
// end of a longer one, so the launcher would read a cut line.
constexpr size_t kMaxWineCommandLine = 32766;
// The longest value a program under wine reads whole from one environment
// variable is 32,767 characters (a longer one arrives cut, its length
// modulo 32,768); the line travels in pieces well below that.
constexpr size_t kStartLinePiece = 30000;
// How long a start through wine waits for the starter's exit, which says
// whether the launcher started: it ends the wait as soon as it comes, within
// a second from a running wine, within several from a cold one. A later
// answer (a starter that hangs) is not waited for.
constexpr int kWineStarterAnswerMs = 15000;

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

// The environment variables that carry the line to the starter: its
// encoded form (EncodeStartLine) with that form's length and ':' before
// it, cut into pieces of at most kStartLinePiece characters, the first in
// QUORIN_WINE_START_LINE, the next in QUORIN_WINE_START_LINE_2, _3, ...
// The length lets the starter tell a whole line from a cut one.
std::vector<std::pair<std::string, std::string>> StartLineVariables(const std::string& line);

// The wine prefix a start uses: WINEPREFIX, else ~/.wine.
std::string WinePrefixDirectory();

// Turns start (program, argv and environment of a native start of
// programPath from commandLine) into the start through wine. A fresh prefix
// is first created without the Mono and Gecko install prompts, unless the
// user set WINEDLLOVERRIDES, through quorin-wine-prepare. Outside that
// first run the start waits up to kWineStarterAnswerMs for the starter's
// answer. Answers 0, or an errno after one log line that says what is
// missing or wrong (E2BIG: the line is longer than kMaxWineCommandLine).
int PrepareWineStart(const std::string& programPath, const std::string& commandLine, ProcessStart& start);
