/*
 * Splits the NUL-separated block of /proc/self/environ into entries and passes them, with the
 * entries of environ, to FilterLauncherEnvironment, which maps names to the user's original
 * entries.
 */
#include "framework/launcher_environment.h"

#include <fstream>
#include <iterator>
#include <map>

extern char** environ;

namespace {

// An entry with no '=' yields its whole text as the name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The environment block the kernel gave at exec; setenv() never writes
// into it, so it still holds the user's variables.
bool ReadInitialEnvironment(std::vector<std::string>* out) {
  std::ifstream file("/proc/self/environ", std::ios::binary);
  if (!file) return false;
  std::string block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A read error gives up on the whole block, and the caller then keeps the current environment.
  if (file.bad()) return false;
  size_t start = 0;
  while (start < block.size()) {
    size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    // Empty pieces, from two NULs in a row or a trailing NUL, are skipped.
    if (end > start) out->push_back(block.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace

std::vector<std::string> FilterLauncherEnvironment(const std::vector<std::string>& initial,
                                                   const std::vector<std::string>& current) {
  std::map<std::string, const std::string*> user;
  for (const std::string& entry : initial)
    if (entry.find('=') != std::string::npos) user.emplace(NameOf(entry), &entry);
  std::vector<std::string> out;
  out.reserve(current.size());
  // Output follows the order of current, so added variables vanish and changed ones revert in
  // place.
  for (const std::string& entry : current) {
    if (entry.find('=') == std::string::npos) {
      out.push_back(entry);
      continue;
    }
    auto found = user.find(NameOf(entry));
    if (found == user.end()) continue;  // the shell's own
    out.push_back(*found->second);      // the user's value, whatever the shell made of it
  }
  return out;
}

std::vector<std::string> LauncherEnvironment() {
  std::vector<std::string> current;
  // environ may be null, and then current stays empty.
  for (char** e = environ; e && *e; ++e) current.emplace_back(*e);
  std::vector<std::string> initial;
  if (!ReadInitialEnvironment(&initial)) return current;
  return FilterLauncherEnvironment(initial, current);
}
