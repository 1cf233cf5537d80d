// Where the browser keeps what a login page remembers between runs:
// cookies and local storage under $XDG_DATA_HOME/quorin-login (default
// ~/.local/share/quorin-login), the page cache under
// $XDG_CACHE_HOME/quorin-login (default ~/.cache/quorin-login). Both are
// private to the user (0700).
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "framework/system/user_directories.h"

using BrowserStorageDirectories = UserDirectories;

// The directories for an environment read through getenv (a relative or
// empty XDG variable is ignored, as the XDG rules say). home is used when
// HOME is unset; empty data/cache when there is no home at all.
inline BrowserStorageDirectories BrowserStorageDirectoriesFor(const std::function<const char*(const char*)>& getenv,
                                                              const std::string& home) {
  return UserDirectoriesFor(getenv, home);
}

// Takes the lock that makes one shell at a time the user of dir's stores;
// false when another process holds it. The lock lasts as long as the process.
bool LockStorageDirectory(const std::string& dir);

// The process's website data manager (a new reference each call): on this
// user's directories, with cookies kept in a database there. WebKit's
// stores are not made to be shared by two running shells, so only the
// first shell to start keeps them; a second one, and one whose
// directories cannot be made, gets an ephemeral manager (nothing kept,
// nothing touched) and says so in the log.
WebKitWebsiteDataManager* BrowserDataManager();
