// Folders only this user can reach. A runtime directory shared with other
// users (a 1777 folder named by a careless or hostile environment) would
// let them answer for the shell's lock, socket or memo, so it is used only
// when it is private.
#pragma once

#include <string>

// True when path is absolute and names a directory itself (not a link)
// that belongs to this process's user and grants nothing to group or others.
bool IsPrivateDirectory(const char* path);

// $XDG_RUNTIME_DIR when it is set and a private directory; else empty.
std::string PrivateRuntimeDirectory();
