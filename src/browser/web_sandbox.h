// Whether the page's process runs in WebKit's sandbox (bubblewrap with a
// D-Bus proxy). It does unless QUORIN_WEB_SANDBOX is "0" or the sandbox
// cannot start here (no user namespaces in a container, bwrap missing):
// WebKit itself would only see its web process die, so the sandbox is
// tried once with the namespaces and mounts WebKit asks for before it is
// enabled; a trial that worked holds for the rest of the boot while
// nothing it depends on changes (RememberedTrial).
#pragma once

#include <functional>
#include <string>

// The programs WebKit runs for its sandbox; their paths are fixed when
// WebKit is built.
constexpr const char* kBubblewrapPath = "/usr/bin/bwrap";
constexpr const char* kDBusProxyPath = "/usr/bin/xdg-dbus-proxy";

struct WebSandboxDecision {
  bool enabled = false;
  std::string why;  // when not enabled: the reason, one line
};

// The decision for a given environment and trial: the trial runs bwrap and
// answers an empty text when it worked, else what went wrong.
WebSandboxDecision DecideWebSandbox(const std::function<const char*(const char*)>& getenv,
                                    const std::function<bool(const char*)>& executable,
                                    const std::function<std::string()>& trial);

// The decision for this process, made once; a page running without the
// sandbox is reported once in the log. Waits for a decision begun in the
// background.
const WebSandboxDecision& WebSandbox();

// A trial that worked is remembered in the file at memoPath, under key
// (the boot, the bwrap installed, this process's namespaces, filters and
// user, the kernel's user-namespace settings), so that later starts under
// the same key need not run it again: it costs tens of milliseconds of the
// page's start. Otherwise runs trial, remembers a success and forgets
// on a failure. An empty path or key remembers nothing. A remembered trial
// can only turn the sandbox on, never off.
std::string RememberedTrial(const std::string& memoPath, const std::string& key,
                            const std::function<std::string()>& trial);

// Forgets this user's remembered trial. For when the sandboxed page's
// process ended before it ever ran a page, as it does when bwrap cannot
// make the sandbox after all: the next start tries again.
void ForgetWebSandboxTrial();

// Begins the decision on a thread of its own, so that the trial's run of
// bwrap (tens of milliseconds) overlaps the loading of the browser.
void DecideWebSandboxInBackground();

// Runs bwrap as WebKit would for its web process, in short: new mount,
// pid, uts and network namespaces, a read-only root, fresh /dev, /proc and
// /tmp. Empty when it worked, else bwrap's own message (or why it could
// not run).
std::string TryBubblewrap();
