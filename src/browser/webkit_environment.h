// Environment WebKitGTK reads when it starts. Call before the first
// browser is made, ideally first thing in main() before any thread runs.
#pragma once

#include <string>

void PrepareWebKitEnvironment();

// The Wayland display as its name in the runtime folder, where it is a
// whole path to a socket right in that folder; else as it is.
std::string WaylandDisplayInRuntimeDirectory(const std::string& display, const std::string& runtimeDir);
