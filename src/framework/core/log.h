// Diagnostics of the shell and its web-process extension, through GLib's
// structured log. Each subsystem writes to its own domain ("quorin-browser"
// and so on), so G_MESSAGES_DEBUG=quorin-browser shows the browser's debug
// lines and nothing else's; warnings and messages are always printed (on
// stderr, with GLib's default writer).
//
// What the user reads as the program's answer to its command line (usage,
// --help, a configuration refused at start-up) is not a diagnostic and is
// printed plainly instead.
#pragma once

enum class LogDomain { kFramework, kBrowser, kExtension, kLaunch, kMainWnd, kControls, kPanel, kApp };

// The GLib log domain, the name G_MESSAGES_DEBUG takes.
const char* LogDomainName(LogDomain domain);

#define QUORIN_LOG_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))

// A condition the program cannot go on after: the line is logged and the
// process ends (GLib's error level).
[[noreturn]] void LogError(LogDomain domain, const char* format, ...) QUORIN_LOG_FORMAT(2, 3);
// Something outside the program went wrong (a missing file or program, a
// peer that broke the protocol, a crash elsewhere); the program goes on.
void LogWarning(LogDomain domain, const char* format, ...) QUORIN_LOG_FORMAT(2, 3);
// An event worth a line every time: a refusal of input, a choice the
// environment forced.
void LogMessage(LogDomain domain, const char* format, ...) QUORIN_LOG_FORMAT(2, 3);
// Shown only when G_MESSAGES_DEBUG names the domain (or is "all").
void LogDebug(LogDomain domain, const char* format, ...) QUORIN_LOG_FORMAT(2, 3);
