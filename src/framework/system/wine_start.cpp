/*
 * Turns a native start of a Windows launcher into a start through wine. PrepareWineStart checks
 * that wine and both helpers exist, maps the absolute path to a Z: name and rebuilds the command
 * line around it. It then checks the line's UTF-16 length and places it in the environment,
 * percent-encoded in numbered pieces for the starter. Finally it chooses between running the
 * starter directly and going through the prepare helper when the prefix is new.
 */
#include "framework/system/wine_start.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/core/log.h"
#include "framework/system/helper_directory.h"
#include "framework/core/text.h"

namespace {

// True when text is well-formed UTF-8: widening, which turns anything
// else into U+FFFD, then gives the same bytes back.
bool IsUtf8(const std::string& text) { return NarrowText(WidenText(text)) == text; }

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// The text after the program a command line begins with (see
// CommandLineProgram): after its closing quote, or after its first word.
std::string LaunchText(const std::string& commandLine, const std::string& program) {
  // A quoted program ends at the next quote: "\"a b.exe\" -x" gives " -x", its leading space kept
  // so it can follow the new quoted path directly. Without a closing quote nothing follows.
  if (!commandLine.empty() && commandLine[0] == '"') {
    size_t close = commandLine.find('"', 1);
    return close == std::string::npos ? std::string() : commandLine.substr(close + 1);
  }
  return commandLine.substr(program.size());
}

// The length of UTF-8 text in UTF-16 units: two for a code point beyond
// U+FFFF, one for any other.
size_t Utf16Length(const std::string& text) {
  size_t units = 0;
  // A wide character above 0xFFFF counts as a surrogate pair: "aé" plus U+1F600 gives 1 + 1 + 2 =
  // 4 units.
  for (wchar_t c : WidenText(text)) units += static_cast<uint32_t>(c) > 0xffff ? 2 : 1;
  return units;
}

}  // namespace

std::string WineWindowsPath(const std::string& unixPath, bool utf8Locale) {
  if (unixPath.empty() || unixPath[0] != '/') return std::string();
  std::string windowsPath = "Z:";
  bool ascii = true;
  for (char c : unixPath) {
    auto byte = static_cast<unsigned char>(c);
    // Any control byte or character Windows forbids in names rejects the whole path;
    // "/home/a/x.exe" gives "Z:\home\a\x.exe".
    if (byte < 0x20 || byte == 0x7f || std::strchr("\"*:<>?\\|", c)) return std::string();
    ascii = ascii && byte < 0x80;
    windowsPath += c == '/' ? '\\' : c;
  }
  // Bytes at or above 0x80 are kept only when the locale is UTF-8 and the path itself is valid
  // UTF-8.
  if (!ascii && !(utf8Locale && IsUtf8(unixPath))) return std::string();
  return windowsPath;
}

bool NamesUtf8Locale(const char* lcAll, const char* lcCtype, const char* lang) {
  // The codeset is the text between the first '.' and any '@': "de_DE.UTF-8@euro" gives "utf-8";
  // "C" has none.
  const char* name = IsSet(lcAll) ? lcAll : IsSet(lcCtype) ? lcCtype : IsSet(lang) ? lang : "C";
  std::string codeset;
  if (const char* dot = std::strchr(name, '.')) codeset.assign(dot + 1, std::strcspn(dot + 1, "@"));
  for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == "utf-8" || codeset == "utf8";
}

std::string EncodeStartLine(const std::string& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    // '%' is encoded as well, so the starter can undo the encoding without ambiguity: "a%b"
    // becomes "a%25b", a tab becomes "%09".
    if (byte >= 0x20 && byte < 0x7f && c != '%') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xf];
    }
  }
  return encoded;
}

std::vector<std::pair<std::string, std::string>> StartLineVariables(const std::string& line) {
  const std::string encoded = EncodeStartLine(line);
  std::vector<std::pair<std::string, std::string>> variables;
  size_t at = 0;
  // do/while, so an empty line still yields one variable, "0:". A 70000-character encoded line
  // gives the base name with "70000:" and 30000 characters, then _2 with 30000 and _3 with 10000.
  do {
    const std::string piece = encoded.substr(at, kStartLinePiece);
    if (variables.empty())
      variables.push_back({kWineStartLineVariable, std::to_string(encoded.size()) + ":" + piece});
    else
      variables.push_back({std::string(kWineStartLineVariable) + "_" + std::to_string(variables.size() + 1), piece});
    at += piece.size();
  } while (at < encoded.size());
  return variables;
}

std::string WinePrefixDirectory() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (IsSet(prefix)) return prefix;
  const char* home = std::getenv("HOME");
  if (!IsSet(home)) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : "";
  }
  return std::string(home) + "/.wine";
}

int PrepareWineStart(const std::string& programPath, const std::string& commandLine, ProcessStart& start) {
  const std::string wine = FindOnPath("wine");
  if (wine.empty()) {
    LogWarning(LogDomain::kFramework,
               "the launcher is a Windows program and needs wine: install the package "
               "\"wine\" (on Debian and Ubuntu: apt install wine)");
    return ENOENT;
  }
  const std::string starter = HelperFilePath(kWineStarterFileName);
  const std::string prepare = HelperFilePath(kWinePrepareFileName);
  if (starter.empty() || prepare.empty()) {
    LogWarning(LogDomain::kFramework, "%s is not installed: this build cannot start Windows launchers",
               starter.empty() ? kWineStarterFileName : kWinePrepareFileName);
    return ENOENT;
  }
  // WineWindowsPath rejects relative paths, so a relative program path is first joined to the
  // current directory.
  std::string absolute = programPath;
  if (!absolute.empty() && absolute[0] != '/') {
    char cwd[PATH_MAX];
    absolute = (getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string()) + "/" + absolute;
  }
  const std::string windowsPath =
      WineWindowsPath(absolute, NamesUtf8Locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  if (windowsPath.empty()) {
    LogWarning(LogDomain::kFramework,
               "wine has no Windows name for the launcher's path %s (it holds characters "
               "Windows names cannot, or text other than ASCII outside a UTF-8 locale)",
               programPath.c_str());
    return ENOENT;
  }

  // Only the program is replaced, by its quoted Windows name; the arguments keep their exact text,
  // quotes and blanks included.
  const std::string line = "\"" + windowsPath + "\"" + LaunchText(commandLine, CommandLineProgram(commandLine));
  const size_t units = Utf16Length(line);
  if (units > kMaxWineCommandLine) {
    LogWarning(LogDomain::kFramework,
               "the launcher's command line is %zu UTF-16 units long; a Windows program receives at most %zu "
               "whole, so it is not started",
               units, kMaxWineCommandLine);
    return E2BIG;
  }
  for (auto& variable : start.environment)
    if (variable.first == kCommandLineVariable) variable.second = line;  // the line the program receives
  for (auto& variable : StartLineVariables(line)) start.environment.push_back(std::move(variable));

  // wine writes .update-timestamp as it begins to set a prefix up.
  struct stat info;
  const bool freshPrefix = ::stat((WinePrefixDirectory() + "/.update-timestamp").c_str(), &info) != 0;
  // The prepare helper runs only when the prefix lacks .update-timestamp and WINEDLLOVERRIDES is
  // unset; it is handed wine and the starter to run in turn.
  if (freshPrefix && !IsSet(std::getenv("WINEDLLOVERRIDES"))) {
    start.program = prepare;
    start.argv = {prepare, wine, starter};
  } else {
    start.program = wine;
    start.argv = {wine, starter};
  }
  // Making a prefix takes tens of seconds: the shell does not wait for the
  // starter's answer behind it.
  if (!freshPrefix) start.answerWaitMs = kWineStarterAnswerMs;
  return 0;
}
