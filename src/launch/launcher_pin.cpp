#include "launch/launcher_pin.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#ifndef QUORIN_DEFAULT_LAUNCHER_SHA256
#define QUORIN_DEFAULT_LAUNCHER_SHA256 ""
#endif

std::string LauncherPin() {
  const char* configured = std::getenv("QUORIN_LAUNCHER_SHA256");
  std::string pin = configured ? configured : QUORIN_DEFAULT_LAUNCHER_SHA256;
  size_t begin = pin.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  pin = pin.substr(begin, pin.find_last_not_of(" \t\r\n") - begin + 1);
  std::transform(pin.begin(), pin.end(), pin.begin(), [](unsigned char c) { return std::tolower(c); });
  return pin;
}

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  Sha256 sum;
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0) sum.Add(buffer.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return {};
  return sum.Hex();
}
