#include "browser/web_sandbox.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>

#include "framework/core/log.h"

namespace {

// bwrap's message is one or a few lines; the report is one.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

WebSandboxDecision DecideWebSandbox(const std::function<const char*(const char*)>& getenv,
                                    const std::function<bool(const char*)>& executable,
                                    const std::function<std::string()>& trial) {
  WebSandboxDecision decision;
  const char* setting = getenv("QUORIN_WEB_SANDBOX");
  if (setting && std::strcmp(setting, "0") == 0) {
    decision.why = "QUORIN_WEB_SANDBOX=0 turns it off";
    return decision;
  }
  for (const char* program : {kBubblewrapPath, kDBusProxyPath}) {
    if (!executable(program)) {
      decision.why = std::string(program) + " is not installed";
      return decision;
    }
  }
  std::string failure = trial();
  if (!failure.empty()) {
    decision.why = "bwrap cannot make the sandbox here: " + OneLine(failure);
    return decision;
  }
  decision.enabled = true;
  return decision;
}

std::string TryBubblewrap() {
  const char* argv[] = {kBubblewrapPath, "--die-with-parent", "--unshare-pid", "--unshare-uts", "--unshare-net",
                        "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "true", nullptr};
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                                G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                           &error);
  if (!process) {
    std::string why = error ? error->message : "it did not start";
    g_clear_error(&error);
    return why;
  }
  char* err = nullptr;
  std::string why;
  if (!g_subprocess_communicate_utf8(process, nullptr, nullptr, nullptr, &err, &error)) {
    why = error ? error->message : "it could not be waited for";
    g_clear_error(&error);
  } else if (!g_subprocess_get_if_exited(process) || g_subprocess_get_exit_status(process) != 0) {
    why = err && *err ? err : "it failed without a message";
  }
  g_free(err);
  g_object_unref(process);
  return why;
}

namespace {

WebSandboxDecision DecideForThisProcess() {
  WebSandboxDecision made = DecideWebSandbox([](const char* name) { return std::getenv(name); },
                                             [](const char* path) { return ::access(path, X_OK) == 0; },
                                             &TryBubblewrap);
  if (!made.enabled) LogMessage(LogDomain::kBrowser, "the page runs without WebKit's sandbox: %s", made.why.c_str());
  return made;
}

std::shared_future<WebSandboxDecision>& PendingDecision() {
  static std::shared_future<WebSandboxDecision> pending;
  return pending;
}

void StartDeciding() {
  static std::once_flag once;
  std::call_once(once, [] { PendingDecision() = std::async(std::launch::async, &DecideForThisProcess).share(); });
}

}  // namespace

void DecideWebSandboxInBackground() { StartDeciding(); }

const WebSandboxDecision& WebSandbox() {
  StartDeciding();
  return PendingDecision().get();
}
