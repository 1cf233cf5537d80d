// Whether the page's process runs in WebKit's sandbox (bubblewrap with a
// D-Bus proxy). It does unless QUORIN_WEB_SANDBOX is "0" or the sandbox
// cannot start here (no user namespaces in a container, bwrap missing):
// WebKit itself would only see its web process die, so the sandbox is
// tried once with the namespaces and mounts WebKit asks for before it is
// enabled; a sandbox that worked holds for the rest of the boot while
// nothing it depends on changes (TrialOrMemo), and so does one in which
// the page's process died as it started (RememberWebSandboxFails).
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
  std::string memoKey;  // when enabled: what a sandbox that works is remembered under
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

// A sandbox that worked is remembered in the file at memoPath under key
// (the boot, the bwrap installed, this process's namespaces, filters and
// user, the kernel's user-namespace settings), so that later starts under
// the same key need not try bwrap first: the trial costs tens of
// milliseconds of the page's start. The memo is taken away as it is read
// and written again (WriteTrialMemo) only once a sandboxed page's process
// has run: a start that dies of a sandbox bwrap could not make after all
// (WebKit then ends the whole process) leaves none. Where that death was
// seen, the memo says instead that the sandbox fails under key (works
// false); that one stays, and later starts under key run unsandboxed.
// Answers "" when the memo held key as working, the reason when it held
// key as failing, else what trial answers. An empty path or key reads
// nothing.
std::string TrialOrMemo(const std::string& memoPath, const std::string& key,
                        const std::function<std::string()>& trial);
void WriteTrialMemo(const std::string& memoPath, const std::string& key, bool works = true);

// A sandboxed page's process has run: remembers, for this user, that the
// sandbox works under this process's key. Does nothing when the page runs
// unsandboxed.
void RememberWebSandboxWorks();

// A sandboxed page's process died as it started, which WebKit answers by
// ending the whole shell: remembers, for this user, that the sandbox fails
// under this process's key, so that later starts under it run the page
// unsandboxed (saying why) instead of ending the same way. Does nothing
// when the page runs unsandboxed.
void RememberWebSandboxFails();

// Begins the decision on a thread of its own, so that the trial's run of
// bwrap (tens of milliseconds) overlaps the loading of the browser.
void DecideWebSandboxInBackground();

// Runs bwrap as WebKit would for its web process, in short: new mount,
// pid, uts and network namespaces, a read-only root, fresh /dev, /proc and
// /tmp. Empty when it worked, else bwrap's own message (or why it could
// not run).
std::string TryBubblewrap();
