// Why a top-level load got no answer from the server, in the terms the
// built-in offline page shows, or that the failure is none of those (a
// cancelled or replaced load, a download, an address WebKit cannot load),
// which the page is left to.
#pragma once

#include <glib.h>

#include <string>

enum class LoadFailure {
  kNone,         // not a failure to reach the server
  kRefused,      // connection refused
  kDropped,      // connection reset or closed before an answer
  kNameUnknown,  // host name not resolved
  kTimedOut,
  kUnreachable,  // no route to the host or network
  kTls,          // the secure connection failed
  kNetwork,      // another network failure without an answer
  kPageCrashes,  // the page's process keeps ending
};

LoadFailure ClassifyLoadFailure(GQuark domain, int code);

// One short line for the player, in the shell's language.
std::string LoadFailureText(LoadFailure failure);
