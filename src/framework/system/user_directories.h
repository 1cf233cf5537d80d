// The shell's own folders below the user's XDG base directories:
// $XDG_DATA_HOME/quorin-login (default ~/.local/share/quorin-login) for
// what it keeps for the player, $XDG_CACHE_HOME/quorin-login (default
// ~/.cache/quorin-login) for caches. Both are private to the user (0700).
#pragma once

#include <functional>
#include <string>

struct UserDirectories {
  std::string data;
  std::string cache;
};

// The folders for an environment read through getenv: a relative or empty
// XDG variable is ignored, as the XDG rules say; passwdHome stands in when
// HOME is unset. Empty when there is no home at all.
UserDirectories UserDirectoriesFor(const std::function<const char*(const char*)>& getenv,
                                   const std::string& passwdHome);

// This process's folders: its environment and the password database.
UserDirectories CurrentUserDirectories();

// Creates dir and any missing parent with mode 0700, and makes dir itself
// 0700 when it already existed. Answers false (errno set) when that failed.
bool MakePrivateDirectory(const std::string& dir);

// MakePrivateDirectory, then makes dir the current directory. Answers
// false (errno set) when either failed; the current directory then stays.
bool EnterPrivateDirectory(const std::string& dir);
