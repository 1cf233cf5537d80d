// The environment a started program gets: the user's, not the shell's own
// work-arounds. Every variable the shell sets for itself goes through
// SetShellOwnVariable, which leaves a variable the user set alone; what it
// did set is left out of the started programs' environment.
#pragma once

#include <set>
#include <string>
#include <vector>

// Sets name to value for this process when the user has not set it, and
// notes it as the shell's own. A variable the user set is kept as it is.
void SetShellOwnVariable(const char* name, const char* value);

// "NAME=value" entries of current without the variables named in own.
std::vector<std::string> FilterLauncherEnvironment(const std::vector<std::string>& current,
                                                   const std::set<std::string>& own);

// This process's environment without the shell's own variables.
std::vector<std::string> LauncherEnvironment();
