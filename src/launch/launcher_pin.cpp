/*
 * Reads the launcher's SHA-256 pin from the environment or the build default, normalises and
 * validates its form, and hashes a file on disk so it can be compared with the pin.
 */
#include "launch/launcher_pin.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "framework/system/hosts.h"

#ifndef QUORIN_DEFAULT_LAUNCHER_SHA256
#define QUORIN_DEFAULT_LAUNCHER_SHA256 ""
#endif

std::string LauncherPin() {
  const char* configured = std::getenv("QUORIN_LAUNCHER_SHA256");
  // A set variable wins even when it is empty or blank, which yields no pin rather than the build
  // default.
  std::string pin = configured ? configured : QUORIN_DEFAULT_LAUNCHER_SHA256;
  size_t begin = pin.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  // Surrounding blanks and line ends are trimmed and letters lower-cased, so " ABC\n" becomes
  // "abc" and matches lower-case hex.
  pin = pin.substr(begin, pin.find_last_not_of(" \t\r\n") - begin + 1);
  std::transform(pin.begin(), pin.end(), pin.begin(), [](unsigned char c) { return std::tolower(c); });
  return pin;
}

std::string LauncherPinConfigurationError() {
  const std::string pin = LauncherPin();
  // An empty pin is valid and means no check; any other pin must be exactly 64 hex digits after
  // trimming.
  if (pin.empty() || (pin.size() == 64 && std::all_of(pin.begin(), pin.end(), [](unsigned char c) {
                        return std::isxdigit(c) != 0;
                      })))
    return {};
  const char* configured = std::getenv("QUORIN_LAUNCHER_SHA256");
  // The raw configured value is shown, not the normalised one.
  return std::string("QUORIN_LAUNCHER_SHA256 is not a SHA-256 (64 hex digits): '") +
         ShownConfigurationValue(configured ? configured : QUORIN_DEFAULT_LAUNCHER_SHA256) + "'";
}

std::string FileSha256(const std::string& path) {
  // Opened without blocking, and only a regular file is read: a FIFO put
  // at the launcher's path would otherwise hold the window until a writer
  // came, a device would never end.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  Sha256 sum;
  std::vector<char> buffer(1 << 20);
  ssize_t n;
  // EINTR repeats the read; any other error leaves n negative, so a file that was only partly read
  // never yields a sum.
  while ((n = read(fd, buffer.data(), buffer.size())) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    sum.Add(buffer.data(), static_cast<size_t>(n));
  }
  close(fd);
  return n == 0 ? sum.Hex() : std::string();
}
