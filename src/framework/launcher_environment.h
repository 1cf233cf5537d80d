// The environment a started program gets: the one the user started the
// shell with, not the shell's own work-arounds. Whatever the shell (or a
// library inside it) set for itself since it started is undone: a variable
// it added is dropped, a variable whose value it changed gets the user's
// value back. Variables removed while the shell ran stay removed (GTK, for
// one, drops its start-up notification id so that children do not inherit
// it).
#pragma once

#include <string>
#include <vector>

// "NAME=value" entries of current, with every change made since initial
// undone as described above. Entries without '=' are kept as they are.
std::vector<std::string> FilterLauncherEnvironment(const std::vector<std::string>& initial,
                                                   const std::vector<std::string>& current);

// The same for this process: initial is the environment it was executed
// with (/proc/self/environ), current is environ. When the initial
// environment cannot be read, current is answered unchanged.
std::vector<std::string> LauncherEnvironment();
