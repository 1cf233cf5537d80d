/*
 * Records which variables the shell set for itself and gives started programs this process's
 * environment without them. SetShellOwnVariable fills the set that LauncherEnvironment later
 * filters by.
 */
#include "framework/system/launcher_environment.h"

#include <cstdlib>

extern char** environ;

namespace {

// Set before any thread starts (first thing in main), read afterwards.
std::set<std::string>& ShellOwnVariables() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

void SetShellOwnVariable(const char* name, const char* value) {
  if (std::getenv(name)) return;
  if (::setenv(name, value, 0) == 0) ShellOwnVariables().insert(name);
}

std::vector<std::string> FilterLauncherEnvironment(const std::vector<std::string>& current,
                                                   const std::set<std::string>& own) {
  std::vector<std::string> out;
  out.reserve(current.size());
  for (const std::string& entry : current)
    if (!own.count(entry.substr(0, entry.find('=')))) out.push_back(entry);
  return out;
}

std::vector<std::string> LauncherEnvironment() {
  std::vector<std::string> current;
  for (char** e = environ; e && *e; ++e) current.emplace_back(*e);
  return FilterLauncherEnvironment(current, ShellOwnVariables());
}
